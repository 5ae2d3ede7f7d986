// Start-up: the run a command line asks for, the program state it starts with, and the wizard's
// load on good and bad databases.

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "startup.h"
#include "wizardfixture.h"

Q_DECLARE_METATYPE(StartOutcome)

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void decision_data();
    void decision();
    void argumentTextLeavesOutMarker();
    void wizardStartsAtStepZero();
    void directorStartShowsNoWindow();
    void badDatabaseEndsBeforeAnyWindow_data();
    void badDatabaseEndsBeforeAnyWindow();
};

void TestStartup::decision_data() {
    QTest::addColumn<bool>("director");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<StartOutcome>("outcome");
    QTest::newRow("no arguments") << false << QString() << StartOutcome::Wizard;
    QTest::newRow("register") << false << QStringLiteral("/regplugin") << StartOutcome::Register;
    QTest::newRow("capitals and spaces")
        << false << QStringLiteral("  /REGPLUGIN ") << StartOutcome::Register;
    QTest::newRow("deregister") << false << QStringLiteral("/DeRegPlugin") << StartOutcome::Deregister;
    QTest::newRow("switch and a word") << false << QStringLiteral("/regplugin now") << StartOutcome::Wizard;
    QTest::newRow("tab is not a space") << false << QStringLiteral("\t/regplugin") << StartOutcome::Wizard;
    QTest::newRow("bus activation") << false << QStringLiteral(" /RegServer") << StartOutcome::RegisterServer;
    QTest::newRow("bus deactivation") << false << QStringLiteral("/unregserver") << StartOutcome::UnregisterServer;
    QTest::newRow("other text") << false << QStringLiteral("/regservers") << StartOutcome::Wizard;
    QTest::newRow("director wins") << true << QStringLiteral("/regplugin") << StartOutcome::Director;
}

void TestStartup::decision() {
    QFETCH(bool, director);
    QFETCH(QString, arguments);
    QFETCH(StartOutcome, outcome);
    QCOMPARE(decideStart(director, arguments), outcome);
}

void TestStartup::argumentTextLeavesOutMarker() {
    const ProgramState user({QStringLiteral("sketra"), QStringLiteral("/regplugin"), QStringLiteral("now")});
    QVERIFY(!user.startedByDirector());
    QCOMPARE(user.argumentText(), QStringLiteral("/regplugin now"));

    const ProgramState bus({QStringLiteral("sketra"), QLatin1String(ProgramState::directorMarker)});
    QVERIFY(bus.startedByDirector());
    QCOMPARE(bus.argumentText(), QString());
    // The program's own name is no marker, whatever it is called.
    QVERIFY(!ProgramState({QLatin1String(ProgramState::directorMarker)}).startedByDirector());
}

void TestStartup::wizardStartsAtStepZero() {
    QTemporaryDir dir;
    const QString database = makeWizardDatabase(dir);
    services::TestHooks hooks;
    ProgramState state({QStringLiteral("sketra"), QStringLiteral("/regplugin"), QStringLiteral("now")});
    QCOMPARE(state.wizardStep, 0);
    QCOMPARE(state.chosenNetworkIndex, 0);
    QCOMPARE(state.directorCount, 0);
    QVERIFY(!state.objectServer && !state.openNetwork && !state.openSystem);

    std::unique_ptr<fMain> window = startProgram(state, database);
    QVERIFY(window && window->isVisible());
    QCOMPARE(state.wizardStep, 0);
    QCOMPARE(window->currentPage(), 0);
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("cmdBack"))->isEnabled());
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("cmdNext"))->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("cmdFinish"))->isEnabled());
    auto* networks = window->findChild<QListWidget*>(QStringLiteral("lstNetworks"));
    QCOMPARE(networks->count(), 2);
    QVERIFY(networks->item(0)->isSelected());
    // Before step 1 is left, the network in use is the first of the list.
    QCOMPARE(window->currentNetworkName(), QStringLiteral("Plant"));
    QCOMPARE(window->statusText(), QStringLiteral("Opening network list... Done."));
    QVERIFY(hooks.messages.empty());
}

void TestStartup::directorStartShowsNoWindow() {
    services::TestHooks hooks;
    ProgramState state({QStringLiteral("sketra"), QLatin1String(ProgramState::directorMarker)});
    QVERIFY(!startProgram(state, QStringLiteral("/nonexistent/never-opened.db")));
    QVERIFY(hooks.messages.empty());
    QVERIFY(hooks.exits.empty());
}

void TestStartup::badDatabaseEndsBeforeAnyWindow_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a database") << QByteArray("just some text\n");
    QTest::newRow("no networks") << QByteArray("{\"networks\": []}");
}

void TestStartup::badDatabaseEndsBeforeAnyWindow() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.db"));
    if (content.startsWith('{')) {
        QVERIFY(objectserver::importDescription(path, content).ok);
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    services::TestHooks hooks;
    ProgramState state({QStringLiteral("sketra")});
    QVERIFY_THROWS_EXCEPTION(services::ProcessExit, startProgram(state, path));
    QCOMPARE(hooks.exits.size(), size_t(1));
    QCOMPARE(hooks.messages.size(), size_t(1));
    QCOMPARE(hooks.messages.front().icon, services::Icon::Error);
    QCOMPARE(hooks.messages.front().title, QStringLiteral("Orvane Sketra Utility"));
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
