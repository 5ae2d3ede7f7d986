// The headless page tool, run as a separate process on the sample network, read from the file and
// from a site server: every case of the table runs on both stores, against the same golden files.

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <objectserver.h>

#include "fixturenetwork.h"
#include "testserver.h"

#include <csignal>
#include <functional>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

class TestSketraPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listsTreePaths_data();
    void listsTreePaths();
    void writesPages_data();
    void writesPages();
    void savesAsSaveAsDoes();
    void checksAPageAgainstEitherStore_data();
    void checksAPageAgainstEitherStore();
    void failuresWriteNothing_data();
    void failuresWriteNothing();
    void oneInputFieldForEachNv();
    void listedPathsReadBack_data();
    void listedPathsReadBack();
    void outputKeepsLinksAndModes();
    void failedOrEndedSaveLeavesNoTemporaryFile();
    void closedStandardInputIsSaid();

private:
    Run run(const QStringList& arguments, const QString& store = QStringLiteral("file"),
            const QByteArray& input = {}) const;
    QString longNamesDatabase(int length);
    // sketra-page through the shell, which first runs prelude (a limit, a closed descriptor).
    Run runInShell(const QString& prelude, const QStringList& arguments) const;
    void writeFile(const char* name, const QByteArray& bytes);
    // A row of a table whose first column is the store: "file" or "server".
    static QTestData& row(const QString& store, const char* name) {
        return QTest::newRow(qPrintable(store + QStringLiteral(": ") + QLatin1String(name))) << store;
    }
    const QStringList m_stores{QStringLiteral("file"), QStringLiteral("server")};

    QTemporaryDir m_dir;
    QString m_database;
    std::unique_ptr<testserver::Database> m_server;
};

void TestSketraPage::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_database = m_dir.filePath(QStringLiteral("sample.db"));
    QFile sample(QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray json = sample.readAll();
    const objectserver::ImportResult imported = objectserver::importDescription(m_database, json);
    QVERIFY2(imported.ok, qPrintable(imported.error));
    m_server = std::make_unique<testserver::Database>();
    const objectserver::ImportResult uploaded = objectserver::importDescription(m_server->server(), json);
    QVERIFY2(uploaded.ok, qPrintable(uploaded.error));

    QFile list(m_dir.filePath(QStringLiteral("nvs.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint\n\n"
               "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText\n");
    QFile more(m_dir.filePath(QStringLiteral("more.txt")));
    QVERIFY(more.open(QIODevice::WriteOnly));
    more.write("Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp\n");

    // A whole domain's list is larger than the 16 MiB a list was once read whole up to.
    QByteArray many;
    const QByteArray three[] = {"Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp\n",
                                "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText\n",
                                "Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint\n"};
    for (int line = 0; many.size() <= 17 * 1024 * 1024; ++line)
        many += three[line % 3];
    writeFile("many.txt", many);
    // A line is at most 1 MiB without its end, as --list-paths writes; the second line here is one
    // byte more.
    writeFile("long-line.txt", "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText\n" +
                                   QByteArray(1024 * 1024 + 1, 'x') + "\n");
    writeFile("at-bound.txt", QByteArray(1024 * 1024, 'x'));
}

void TestSketraPage::writeFile(const char* name, const QByteArray& bytes) {
    QFile file(m_dir.filePath(QLatin1String(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

Run TestSketraPage::run(const QStringList& arguments, const QString& store, const QByteArray& input) const {
    QProcess process;
    const QStringList database = store == QLatin1String("server")
                                     ? QStringList{QStringLiteral("--server"), m_server->conninfo}
                                     : QStringList{QStringLiteral("--database"), m_database};
    // A command's options come after its name.
    QStringList words = arguments;
    for (qsizetype i = 0; i < database.size(); ++i)
        words.insert(words.value(0) == QLatin1String("check") ? 1 + i : i, database.at(i));
    process.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"), words);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        qFatal("sketra-page did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

void TestSketraPage::listsTreePaths_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("golden");
    for (const QString& store : m_stores) {
        row(store, "elsewhere") << "elsewhere"
                                << "sample-paths-elsewhere.txt";
        row(store, "tavik") << "tavik"
                            << "sample-paths-tavik.txt";
    }
}

void TestSketraPage::listsTreePaths() {
    QFETCH(QString, store);
    QFETCH(QString, location);
    QFETCH(QString, golden);
    const Run r = run({"--network", "Harbour Office", "--list-paths", "--location", location}, store);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, webpageTestData(golden));
}

void TestSketraPage::checksAPageAgainstEitherStore_data() {
    QTest::addColumn<QString>("store");
    for (const QString& store : m_stores)
        row(store, "check");
}

// The golden page was made from this network: every tag is ok, and the report is the same whichever
// store the network is read from.
void TestSketraPage::checksAPageAgainstEitherStore() {
    QFETCH(QString, store);
    const QString page = QStringLiteral(SKETRA_SOURCE_DIR "/tests/webpage/data/sample-elsewhere-formatted.html");
    const Run r = run({"check", "--network", "Harbour Office", page}, store);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(" ok, 0 changed, 0 missing, 0 ambiguous"), r.out.constData());
    QCOMPARE(r.out, run({"check", "--network", "Harbour Office", page}, QStringLiteral("file")).out);
    if (store != QLatin1String("server"))
        return;
    // Without either option the server ZERVO_SERVER names is read.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZERVO_SERVER"), m_server->conninfo);
    environment.insert(QStringLiteral("ZERVO_DATABASE"), m_dir.filePath(QStringLiteral("missing.db")));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"), {"check", "--network", "Harbour Office", page});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), r.out);
}

void TestSketraPage::writesPages_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("golden");

    // Given out of order and twice: the page follows the verified list's order, once each.
    const QStringList nvs{"--nv", "Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp",
                          "--nv", "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText",
                          "--nv", "Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint",
                          "--nv", "Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp"};
    for (const QString& store : m_stores) {
        row(store, "elsewhere, formatted") << nvs << QByteArray() << "sample-elsewhere-formatted.html";
        row(store, "paths from a file")
            << QStringList{"--nv-file", m_dir.filePath("nvs.txt"), "--nv",
                           "Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp"}
            << QByteArray() << "sample-elsewhere-formatted.html";
        row(store, "paths from several files")
            << QStringList{"--nv-file", m_dir.filePath("nvs.txt"), "--nv-file", m_dir.filePath("more.txt")}
            << QByteArray() << "sample-elsewhere-formatted.html";
        row(store, "a file of many lines") << QStringList{"--nv-file", m_dir.filePath("many.txt")}
                                           << QByteArray() << "sample-elsewhere-formatted.html";
        // CR LF line ends, an empty line and a last line without its end, as a list from Windows has.
        row(store, "paths from standard input")
            << QStringList{"--nv-file", "-", "--nv-file", m_dir.filePath("more.txt")}
            << QByteArray("Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint\r\n\r\n"
                          "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText")
            << "sample-elsewhere-formatted.html";
        row(store, "elsewhere, raw") << (nvs + QStringList{"--kind", "raw"}) << QByteArray()
                                     << "sample-elsewhere-raw.html";
        row(store, "tavik, formatted")
            << QStringList{"--location", "tavik",
                           "--nv",       "Building\\Floor 2\\Tavik Display 2\\nvoCallButton",
                           "--nv",       "Building\\Floor 2\\Tavik Display 2\\nviTempDisplay"}
            << QByteArray() << "sample-tavik-formatted.html";
    }
}

void TestSketraPage::writesPages() {
    QFETCH(QString, store);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, golden);
    const Run r = run(QStringList{"--network", "Harbour Office"} + arguments, store, input);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, webpageTestData(golden));
}

void TestSketraPage::savesAsSaveAsDoes() {
    const QStringList page{"--network", "Harbour Office",
                           "--kind",    "raw",
                           "--nv",      "Building\\Web Gateway\\[All Network Variables]\\nvoBoilerEnable"};
    const Run shown = run(page);
    QCOMPARE(shown.exitCode, 0);

    const QString path = m_dir.filePath(QStringLiteral("floor.html"));
    const Run saved = run(page + QStringList{"--output", path});
    QCOMPARE(saved.exitCode, 0);
    QCOMPARE(saved.out, QByteArray());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray expected = shown.out;
    expected.replace("<FORM action=\"your_webpage_here.html\"", "<FORM action=\"floor.html\"");
    QVERIFY(expected != shown.out);
    QCOMPARE(file.readAll(), expected + "\r\n");
}

void TestSketraPage::failuresWriteNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown network") << QStringList{"--network", "Nowhere", "--nv", "A\\B\\C"} << 1
                                     << "no network named \"Nowhere\"";
    QTest::newRow("NV that cannot be reached")
        << QStringList{"--network", "Harbour Office", "--nv", "Building\\Web Gateway\\nvoNothing"} << 1
        << "Error in generateHTML().getNvInfo(): The collection holds no item named 'nvoNothing'. "
           "(#-2147220479)   Exiting...";
    // The Tavik tree lists a device's NVs without its Corlex objects: such a path cannot be reached.
    QTest::newRow("Tavik path on a device with objects")
        << QStringList{"--network", "Harbour Office", "--location",
                       "tavik",     "--nv",           "Building\\Web Gateway\\nvoBoilerEnable"}
        << 1 << "Error in generateHTML().getNvInfo(): The collection holds no item named 'nvoBoilerEnable'.";
    QTest::newRow("no NV given") << QStringList{"--network", "Harbour Office"} << 2 << "no NV path given";
    QTest::newRow("bad page kind") << QStringList{"--network", "Harbour Office", "--kind",
                                                  "fancy",     "--nv",           "A"}
                                   << 2 << "--kind must be raw or formatted";
    QTest::newRow("endless line")
        << QStringList{"--network", "Harbour Office", "--nv-file", "/dev/zero"} << 1
        << "line 1 of \"/dev/zero\" is longer than 1024 KiB, the most read for an NV path";
    QTest::newRow("line over the bound")
        << QStringList{"--network", "Harbour Office", "--nv-file", m_dir.filePath("long-line.txt")} << 1
        << "line 2 of \"" + m_dir.filePath("long-line.txt") + "\" is longer than 1024 KiB";
    // A file's name is shown as it is, never taken for a place for a value or for a terminal's command.
    QTest::newRow("name with a per cent sign")
        << QStringList{"--network", "Harbour Office", "--nv-file", m_dir.filePath("x%3y.txt")} << 1
        << "cannot read \"" + m_dir.filePath("x%3y.txt") + "\": No such file or directory";
    QTest::newRow("name with an escape sequence")
        << QStringList{"--network", "Harbour Office", "--nv-file", m_dir.filePath("red\x1b[31m\u202e.txt")} << 1
        << "cannot read \"" + m_dir.filePath("red\\x1B[31m\\u{202E}.txt") + "\": No such file or directory";
    // A line of the bound's length is read, and then fails as the path it is.
    QTest::newRow("line at the bound")
        << QStringList{"--network", "Harbour Office", "--nv-file", m_dir.filePath("at-bound.txt")} << 1
        << "Error in generateHTML().getNvInfo()";
    QTest::newRow("unknown option") << QStringList{"--network", "Harbour Office", "--nv", "A", "--colour"}
                                    << 2 << "Unknown option 'colour'";
}

void TestSketraPage::failuresWriteNothing() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const QString path = m_dir.filePath(QStringLiteral("never.html"));
    const Run r = run(arguments + QStringList{"--output", path});
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QCOMPARE(r.out, QByteArray());
    QVERIFY(!QFile::exists(path));
}

Run TestSketraPage::runInShell(const QString& prelude, const QStringList& arguments) const {
    QStringList words{QStringLiteral("-c"), prelude + QStringLiteral("; exec \"$0\" \"$@\""),
                      QStringLiteral(SKETRA_BIN_DIR "/sketra-page"), QStringLiteral("--database"), m_database};
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), words + arguments);
    if (!process.waitForFinished(60000))
        qFatal("sketra-page did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// The sample network with every subsystem's name lengthened by length characters of two UTF-8
// bytes each; empty when it cannot be made.
QString TestSketraPage::longNamesDatabase(int length) {
    const QString database = m_dir.filePath(QStringLiteral("long-names-%1.db").arg(length));
    if (QFile::exists(database))
        return database;
    QFile sample(QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json"));
    if (!sample.open(QIODevice::ReadOnly))
        return {};
    QJsonObject root = QJsonDocument::fromJson(sample.readAll()).object();
    // "Building\\Floor 1\\Conference Wing\\..." is three of them.
    const std::function<QJsonArray(QJsonArray)> lengthen = [&](QJsonArray subsystems) {
        for (qsizetype i = 0; i < subsystems.size(); ++i) {
            QJsonObject subsystem = subsystems[i].toObject();
            subsystem[QStringLiteral("name")] = QString(subsystem[QStringLiteral("name")].toString() + QString(length, u'\u00e9'));
            subsystem[QStringLiteral("subsystems")] = lengthen(subsystem[QStringLiteral("subsystems")].toArray());
            subsystems[i] = subsystem;
        }
        return subsystems;
    };
    QJsonArray networks = root[QStringLiteral("networks")].toArray();
    QJsonObject network = networks[0].toObject();
    network[QStringLiteral("subsystems")] = lengthen(network[QStringLiteral("subsystems")].toArray());
    networks[0] = network;
    root[QStringLiteral("networks")] = networks;
    const objectserver::ImportResult imported =
        objectserver::importDescription(database, QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!imported.ok) {
        qWarning("%s", qPrintable(imported.error));
        return {};
    }
    return database;
}

// Room Controller 101's nviSetpoint is listed twice (under its functional block and its list of
// all NVs) and the Lobby Controller's nviLampValue after it: each input field once, the later row
// shows the value. A page made so checks as it is; an older page with the field twice is warned
// about, and its update is the page made today.
void TestSketraPage::oneInputFieldForEachNv() {
    const QStringList nvs{"--network", "Harbour Office",
                          "--nv", "Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint",
                          "--nv", "Building\\Floor 1\\Room Controller 101\\[All Network Variables]\\nviSetpoint",
                          "--nv", "Building\\Lobby Controller\\nviLampValue"};
    const Run made = run(nvs);
    QCOMPARE(made.err, QByteArray());
    QCOMPARE(made.exitCode, 0);
    const QByteArray golden = webpageTestData(QStringLiteral("sample-repeated-nv-formatted.html"));
    QCOMPARE(made.out, golden);
    const Run raw = run(nvs + QStringList{"--kind", "raw"});
    QCOMPARE(raw.exitCode, 0);
    QCOMPARE(raw.out, webpageTestData(QStringLiteral("sample-repeated-nv-raw.html")));

    writeFile("repeated.html", golden);
    const Run checked = run({"check", "--network", "Harbour Office", m_dir.filePath("repeated.html")});
    QCOMPARE(checked.err, QByteArray());
    QCOMPARE(checked.exitCode, 0);
    QVERIFY2(checked.out.endsWith("repeated.html: 3 tags: 3 ok, 0 changed, 0 missing, 0 ambiguous\n"),
             checked.out.constData());

    QByteArray older = golden;
    const QByteArray shown = "<OrvaneWeb FUNC=ShowValue SYMBOL=NVE_AS:SN.DM:0.SU:1.NO:10.";
    QCOMPARE(older.count(shown), 1);
    older.replace(shown, "<OrvaneWeb FUNC=TextField TYPE=text SYMBOL=NVE_AS:SN.DM:0.SU:1.NO:10.");
    writeFile("older.html", older);
    const QString updated = m_dir.filePath(QStringLiteral("updated.html"));
    const Run warned = run({"check", "--network", "Harbour Office", "--update", updated, m_dir.filePath("older.html")});
    QCOMPARE(warned.exitCode, 1);
    const int first = 47; // the lines of the two tags of nviSetpoint
    const int later = 52;
    QVERIFY2(warned.err.startsWith(QByteArray("sketra-page: warning: \"older.html\": line " + QByteArray::number(later) +
                                              " repeats the input field NVE_AS:SN.DM:0.SU:1.NO:10.")),
             warned.err.constData());
    QVERIFY2(warned.err.endsWith(QByteArray(" of line " + QByteArray::number(first) +
                                            "; a browser sends both and the device keeps the last, so what is "
                                            "typed into the first is lost\n")),
             warned.err.constData());
    QCOMPARE(warned.err.count('\n'), 1);
    QVERIFY2(warned.out.contains("older.html: 3 tags: 2 ok, 1 changed, 0 missing, 0 ambiguous\n"),
             warned.out.constData());
    QVERIFY2(warned.out.contains(": 1 changed tag replaced\n"), warned.out.constData());
    QFile copy(updated);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), golden);

    // One tag is one tag, and a page's name is shown as it is.
    writeFile("a%1b.html", run({"--network", "Harbour Office", "--nv", "Building\\Lobby Controller\\nviLampValue"}).out);
    const Run single = run({"check", "--network", "Harbour Office", m_dir.filePath("a%1b.html")});
    QCOMPARE(single.exitCode, 0);
    QVERIFY2(single.out.endsWith("a%1b.html: 1 tag: 1 ok, 0 changed, 0 missing, 0 ambiguous\n"), single.out.constData());
}

// --list-paths writes no line that --nv-file refuses: names of many characters (two bytes each in
// UTF-8) go through the pipe, and a path longer than the bound both share is refused before a line
// is written.
void TestSketraPage::listedPathsReadBack_data() {
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("names of 12,000 characters") << 12000 << QString();
    QTest::newRow("paths past 1 MiB") << 200000
                                      << "the network holds an NV path of 1200091 bytes, longer than the 1024 KiB "
                                         "--nv-file reads; nothing was listed";
}

void TestSketraPage::listedPathsReadBack() {
    QFETCH(int, nameLength);
    QFETCH(QString, refusal);
    const QString database = longNamesDatabase(nameLength);
    QVERIFY(!database.isEmpty());

    QProcess list;
    QProcess page;
    list.setStandardOutputProcess(&page);
    list.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
               {"--database", database, "--network", "Harbour Office", "--list-paths"});
    page.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
               {"--database", database, "--network", "Harbour Office", "--nv-file", "-"});
    QVERIFY(list.waitForFinished(60000));
    QVERIFY(page.waitForFinished(60000));
    const QByteArray listErr = list.readAllStandardError();
    const QByteArray pageOut = page.readAllStandardOutput();
    if (refusal.isEmpty()) {
        QCOMPARE(listErr, QByteArray());
        QCOMPARE(list.exitCode(), 0);
        QCOMPARE(page.readAllStandardError(), QByteArray());
        QCOMPARE(page.exitCode(), 0);
        QCOMPARE(pageOut.count("<OrvaneWeb "), 90);
        const QByteArray longest = QString(nameLength, u'\u00e9').toLatin1();
        QVERIFY(pageOut.contains(QByteArray("Building" + longest + "\\")));
    } else {
        QCOMPARE(QString::fromUtf8(listErr), "sketra-page: " + refusal + "\n");
        QCOMPARE(list.exitCode(), 1);
        QCOMPARE(page.exitCode(), 2); // given no path
        QCOMPARE(pageOut, QByteArray());
    }
}

// --output writes through a link (also one whose target does not exist yet) and keeps the link,
// and keeps a file's mode.
void TestSketraPage::outputKeepsLinksAndModes() {
    const QStringList page{"--network", "Harbour Office", "--nv",
                           "Building\\Web Gateway\\[All Network Variables]\\nvoBoilerEnable"};
    const QByteArray shown = run(page).out;
    const auto expected = [&](const QByteArray& title) -> QByteArray {
        return QByteArray(shown).replace("your_webpage_here.html", title) + "\r\n";
    };
    const auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    };
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target.html"));
    const QString link = dir.filePath(QStringLiteral("link.html"));
    QVERIFY(QFile(target).open(QIODevice::WriteOnly));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("target.html"), link));
    const Run viaLink = run(page + QStringList{"--output", link});
    QCOMPARE(viaLink.err, QByteArray());
    QCOMPARE(viaLink.exitCode, 0);
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(contents(target), expected("link.html"));
    struct stat status = {};
    QVERIFY(::stat(QFile::encodeName(target).constData(), &status) == 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0600));

    const QString dangling = dir.filePath(QStringLiteral("dangling.html"));
    QVERIFY(QFile::link(QStringLiteral("made.html"), dangling));
    const Run viaDangling = run(page + QStringList{"--output", dangling});
    QCOMPARE(viaDangling.err, QByteArray());
    QCOMPARE(viaDangling.exitCode, 0);
    QVERIFY(QFileInfo(dangling).isSymLink());
    QCOMPARE(contents(dir.filePath(QStringLiteral("made.html"))), expected("dangling.html"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
             (QStringList{"dangling.html", "link.html", "made.html", "target.html"}));
}

// A save that fails half way (the file size limit: a refusal of the system's that root meets too)
// and one ended by SIGTERM while the temporary file is written leave the earlier file and nothing
// beside it.
void TestSketraPage::failedOrEndedSaveLeavesNoTemporaryFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page.html"));
    writeFile("earlier.txt", "earlier page");
    QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("earlier.txt")), path));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    const auto contents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    };

    // ulimit -f counts blocks of 512 bytes; the page is larger.
    const Run limited = runInShell(QStringLiteral("trap '' XFSZ; ulimit -f 1"),
                                   {"--network", "Harbour Office", "--nv-file", m_dir.filePath("many.txt"),
                                    "--nv-file", m_dir.filePath("nvs.txt"), "--output", path});
    QCOMPARE(limited.exitCode, 1);
    QVERIFY2(limited.err.contains("File too large"), limited.err.constData());
    QCOMPARE(contents(), QByteArray("earlier page"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), before);

    // Ended as soon as its temporary file appears: a page of every NV of a network of long names,
    // megabytes made as they are written, so the file is there for a while. Should the page be
    // done first, the run says nothing about the signal and is repeated.
    const QString database = longNamesDatabase(12000);
    QVERIFY(!database.isEmpty());
    QProcess lister;
    lister.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
                 {"--database", database, "--network", "Harbour Office", "--list-paths"});
    QVERIFY(lister.waitForFinished(60000));
    QCOMPARE(lister.exitCode(), 0);
    const QString everything = m_dir.filePath(QStringLiteral("long-paths.txt"));
    {
        QFile list(everything);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(lister.readAllStandardOutput());
    }
    bool ended = false;
    for (int attempt = 0; attempt < 5 && !ended; ++attempt) {
        const int watch = ::inotify_init1(IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE) >= 0);
        QProcess process;
        process.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
                      {"--database", database, "--network", "Harbour Office", "--nv-file", everything,
                       "--output", path});
        QVERIFY(process.waitForStarted());
        alignas(inotify_event) char events[4096];
        bool seen = false;
        while (!seen) {
            const ssize_t got = ::read(watch, events, sizeof events);
            QVERIFY(got > 0);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && QByteArray(event->name).startsWith("page.html."))
                    seen = true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(60000));
        ::close(watch);
        ended = process.exitStatus() == QProcess::CrashExit;
        if (ended) {
            QCOMPARE(contents(), QByteArray("earlier page"));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), before);
        } else {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("earlier.txt")), path));
        }
    }
    QVERIFY2(ended, "the page was always written before the signal came");
}

// A list from standard input when there is none: said so, and no other file read in its place.
void TestSketraPage::closedStandardInputIsSaid() {
    const Run closed = runInShell(QStringLiteral("exec 0<&-"), {"--network", "Harbour Office", "--nv-file", "-"});
    QCOMPARE(closed.exitCode, 1);
    QCOMPARE(closed.err, QByteArray("sketra-page: cannot read standard input: it is closed\n"));
    QCOMPARE(closed.out, QByteArray());
}

QTEST_GUILESS_MAIN(TestSketraPage)
#include "tst_sketrapage.moc"
