// The wizard in the user's language: the locale picks the catalog, a C or English locale shows the
// program's own texts unchanged, and Qt's standard buttons follow. The windows are read in the
// language this run's environment names (SKETRA_TEST_LANGUAGE: de, fr or en); the locale's
// precedence is read from the real program's --help, one process for each environment.

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTreeWidget>
#include <QtTest>

#include "accessiblenames.h"
#include "sendtodevice.h"
#include "translations.h"
#include "treefindbar.h"
#include "wizardfixture.h"

namespace {

// The texts one run expects for one language. The directors, dryRun and failed fields hold only
// the start of a longer text, which the test checks with startsWith.
struct Expected {
    QString question; // step 0's first label
    QString next;
    QString cancel;       // Qt's own button
    QString networksName; // an accessible name
    QString count;        // the find bar's count of 1234 of 5000
    QString directors;    // the start of the exit question with two directors: a plural form
    QString sendTitle;    // Send to Device's title for webpage.html
    QString dryRun;       // the start of its status after a dry run to one unreachable device
    QString failed;       // the start of that device's result
};

// "de" and "fr" get their own sets. Any other value, "en" included, falls through to the English
// set at the end.
Expected expectedFor(const QString& language) {
    if (language == QLatin1String("de"))
        return {QStringLiteral("Wo befinden sich die Ziel-NVs?"),
                QStringLiteral("&Weiter >"),
                QStringLiteral("Abbrechen"),
                QStringLiteral("Netzwerke"),
                QStringLiteral("1.234 von 5.000"),
                QStringLiteral("2 Directors verwenden dieses Plug-in."),
                QStringLiteral("An Gerät senden - webpage.html"),
                QStringLiteral("Probelauf: nichts wurde gesendet. 0 von 1 Gerät würden"),
                QStringLiteral("fehlgeschlagen: ")};
    if (language == QLatin1String("fr")) {
        // The French count is built with a French QLocale's formatting of 1234 and 5000 rather
        // than typed out, so its digit grouping matches what the locale formats.
        const QLocale french(QLocale::French, QLocale::France);
        return {QStringLiteral("Où se trouvent les NV cibles ?"),
                QStringLiteral("&Suivant >"),
                QStringLiteral("Annuler"),
                QStringLiteral("Réseaux"),
                QStringLiteral("%1 sur %2").arg(french.toString(1234), french.toString(5000)),
                QStringLiteral("2 directors utilisent ce plug-in."),
                QStringLiteral("Envoyer à l'appareil - webpage.html"),
                QStringLiteral("Essai à blanc : rien n'a été envoyé. 0 sur 1 appareil recevraient"),
                QStringLiteral("échec : ")};
    }
    return {QStringLiteral("Where are the target NVs located?"),
            QStringLiteral("&Next >"),
            QStringLiteral("Cancel"),
            QStringLiteral("Networks"),
            QStringLiteral("1234 of 5000"),
            QStringLiteral("There are 2 directors using this plug-in.  Exiting"),
            QStringLiteral("Send to Device - webpage.html"),
            QStringLiteral("Dry run: nothing was sent. 0 of 1 device would get the page"),
            QStringLiteral("failed: ")};
}

// These are removed from every child's environment before a row's settings are added. The child
// then sees only what the row sets, whatever the shell running the tests had.
const char* const localeVariables[] = {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};

// Runs the built program with --help and returns its standard output. On a timeout, crash or
// nonzero exit it returns a marker text holding the standard error, so the failure shows up in the
// comparison with its cause.
QByteArray helpUnder(const QStringList& settings) {
    QProcess sketra;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : localeVariables)
        environment.remove(QLatin1String(name));
    // Each setting splits at its first '='. For example, "LANGUAGE=fr:de" gives the name LANGUAGE
    // and the value "fr:de".
    for (const QString& setting : settings)
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    sketra.setProcessEnvironment(environment);
    sketra.start(QStringLiteral(SKETRA_BIN_DIR "/sketra"), {QStringLiteral("--help")});
    // Allows up to 60 seconds for the child to finish before the run counts as failed.
    if (!sketra.waitForFinished(60000) || sketra.exitStatus() != QProcess::NormalExit ||
        sketra.exitCode() != 0)
        return "(sketra --help failed: " + sketra.readAllStandardError() + ')';
    return sketra.readAllStandardOutput();
}

} // namespace

class TestWizardLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowsInTheLocaleLanguage();
    void helpFollowsTheLocale_data();
    void helpFollowsTheLocale();
};

// Loads the catalogs before any window is built, so every window below is made in the chosen
// language.
void TestWizardLanguage::initTestCase() {
    // As the program's main does, right after the application.
    const QString language = qEnvironmentVariable("SKETRA_TEST_LANGUAGE", QStringLiteral("en"));
    // The loader is expected to report the language it loaded: an empty string under "en",
    // otherwise the same code the environment names.
    QCOMPARE(toolio::loadTranslations(
                 {QStringLiteral("sketra"), QStringLiteral("sketra-tools"), QStringLiteral("qtbase")}),
             language == QLatin1String("en") ? QString() : language);
    accessiblenames::install();
    // Send to Device stores its device list. Test mode keeps that storage apart from the user's
    // own.
    QStandardPaths::setTestModeEnabled(true); // Send to Device remembers its devices
}

void TestWizardLanguage::windowsInTheLocaleLanguage() {
    const Expected expected = expectedFor(qEnvironmentVariable("SKETRA_TEST_LANGUAGE", QStringLiteral("en")));

    WizardFixture f;
    f.window->show();
    QCOMPARE(f.child<QLabel>("lblNVLocation")->text(), expected.question);
    QCOMPARE(f.child<QPushButton>("cmdNext")->text(), expected.next);
    QCOMPARE(f.child<QWidget>("lstNetworks")->accessibleName(), expected.networksName);
    // With two directors, Exit asks its question, and the fixture's hooks record the message. Only
    // its start is compared.
    f.state.directorCount = 2; // the box's default answer, No, keeps the program running
    f.window->cmdExit_Click();
    QVERIFY(!f.hooks.messages.empty());
    QVERIFY2(f.hooks.messages.back().text.startsWith(expected.directors),
             qPrintable(f.hooks.messages.back().text));

    // Cancel's text comes from Qt's own catalog, so this checks that the qtbase catalog loaded
    // too.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Sketra7"), QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), expected.cancel);

    TreeFindBar bar;
    // Passing 1233 is expected to show "1234 of 5000": the first argument is shown plus one.
    bar.showCount(1233, 5000, true);
    QCOMPARE(bar.findChild<QLabel*>(QStringLiteral("lblFindCount"))->text(), expected.count);

    // The dialog's texts made as the work goes: a port nobody listens on fails at once.
    QTcpServer closed;
    // Listening and then closing yields a local port that nothing accepts on. The dry run's
    // connection then fails at once instead of waiting.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // Clears the devices an earlier run saved, so the list holds only the one added below.
    QSettings(QCoreApplication::applicationName(), QString()).clear(); // no device of an earlier run
    SendToDevice send({QStringLiteral("webpage.html"), QByteArray("<HTML></HTML>"), {}, {}});
    QCOMPARE(send.windowTitle(), expected.sendTitle);
    send.findChild<QLineEdit*>(QStringLiteral("txtDevice"))
        ->setText(QStringLiteral("ftp://127.0.0.1:%1/web/").arg(port));
    send.cmdAddDevice_Click();
    // The spy is made before the dry run starts, so a workDone emitted quickly is still caught.
    QSignalSpy done(&send, &SendToDevice::workDone);
    send.cmdDryRun_Click();
    // Waits up to 30 seconds for the work to finish.
    QVERIFY(done.wait(30000));
    const QString status = send.findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
    QVERIFY2(status.startsWith(expected.dryRun), qPrintable(status));
    // Column 2 of the first result row holds that device's result text.
    const QTreeWidgetItem* row = send.findChild<QTreeWidget*>(QStringLiteral("lstResults"))->topLevelItem(0);
    QVERIFY(row);
    QVERIFY2(row->text(2).startsWith(expected.failed), qPrintable(row->text(2)));
}

// An empty firstLine means the whole help must equal the English help. Otherwise only the first
// line is compared. Together the rows set LANGUAGE ahead of LC_ALL, LC_ALL ahead of LC_MESSAGES,
// and LC_MESSAGES ahead of LANG. A C or POSIX locale, or a language without texts, gives English.
void TestWizardLanguage::helpFollowsTheLocale_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QByteArray>("firstLine"); // empty: the English text, byte for byte
    const QByteArray german = "Aufruf: sketra [SCHALTER]";
    const QByteArray french = "Usage : sketra [COMMUTATEUR]";
    QTest::newRow("nothing set") << QStringList() << QByteArray();
    QTest::newRow("C") << QStringList{QStringLiteral("LANG=C")} << QByteArray();
    QTest::newRow("C.UTF-8") << QStringList{QStringLiteral("LANG=C.UTF-8")} << QByteArray();
    // Under LANG=POSIX the German in LANGUAGE is expected to be ignored.
    QTest::newRow("POSIX ignores LANGUAGE")
        << QStringList{QStringLiteral("LANG=POSIX"), QStringLiteral("LANGUAGE=de")} << QByteArray();
    QTest::newRow("English") << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << QByteArray();
    QTest::newRow("no texts for the language")
        << QStringList{QStringLiteral("LANG=es_ES.UTF-8")} << QByteArray();
    QTest::newRow("German") << QStringList{QStringLiteral("LANG=de_DE.UTF-8")} << german;
    QTest::newRow("German of Austria") << QStringList{QStringLiteral("LANG=de_AT.UTF-8")} << german;
    QTest::newRow("French") << QStringList{QStringLiteral("LANG=fr_FR.UTF-8")} << french;
    QTest::newRow("LC_MESSAGES over LANG")
        << QStringList{QStringLiteral("LANG=en_US.UTF-8"), QStringLiteral("LC_MESSAGES=fr_FR.UTF-8")}
        << french;
    QTest::newRow("LC_ALL over LC_MESSAGES")
        << QStringList{QStringLiteral("LC_ALL=de_DE.UTF-8"), QStringLiteral("LC_MESSAGES=fr_FR.UTF-8")}
        << german;
    QTest::newRow("LANGUAGE first") << QStringList{QStringLiteral("LANG=de_DE.UTF-8"),
                                                   QStringLiteral("LANGUAGE=fr:de")}
                                    << french;
    // Spanish has no texts, so the list moves on to French instead of falling back to English.
    QTest::newRow("LANGUAGE past a language without texts")
        << QStringList{QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LANGUAGE=es:fr")} << french;
    // English first in the list wins over the German after it and over LANG.
    QTest::newRow("English first in LANGUAGE")
        << QStringList{QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LANGUAGE=en:de")} << QByteArray();
}

void TestWizardLanguage::helpFollowsTheLocale() {
    QFETCH(QStringList, settings);
    QFETCH(QByteArray, firstLine);
    // Built once for all rows, from an environment with no locale variable set. It is the
    // reference that every English row must equal.
    static const QByteArray english = helpUnder({});
    // Guards the reference itself. Without this check, a failing baseline would make every English
    // row compare equal to the same error text.
    QVERIFY2(english.startsWith("Usage: sketra [SWITCH]\n"), english.constData());
    const QByteArray help = helpUnder(settings);
    if (firstLine.isEmpty())
        QCOMPARE(help, english);
    else
        QCOMPARE(help.left(help.indexOf('\n')), firstLine);
}

// Makes the QApplication that the widgets need, then runs the slots in order.
QTEST_MAIN(TestWizardLanguage)
#include "tst_wizardlanguage.moc"
