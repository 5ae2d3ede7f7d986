// Start-up: the run a command line asks for, the program state it starts with, and the wizard's
// load on good and bad databases.

#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTcpServer>

#include "checktreeview.h"
#include "fhtmloutput.h"
#include "startup.h"
#include "testserver.h"
#include "wizardfixture.h"

// Tests how the program starts: which StartOutcome decideStart picks for a director flag and an
// argument text, how ProgramState reads its argument list, the state startProgram and fMain begin
// with, and what the real sketra binary does when run through QProcess. The in-process cases use a
// services::TestHooks, so a failed start shows up as recorded messages and exits plus a thrown
// services::ProcessExit. The subprocess cases strip display and bus variables and point the
// registry, service folder and database into a QTemporaryDir. The server cases use a
// testserver::Database and its admin connection to count, refuse and end the wizard's connections.
// The macro lets StartOutcome serve as a QTest data column.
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
    void realCommandLine_data();
    void realCommandLine();
    void noDisplayIsOneLine_data();
    void noDisplayIsOneLine();
    void serverArgumentHidesItsPassword();
    void failedServerOpeningSaysWhyOnStandardError_data();
    void failedServerOpeningSaysWhyOnStandardError();
    void lostServerDuringGenerationKeepsTheSelection();
};

// The rows pin the matching rules: case and surrounding spaces are ignored, the switch must be the
// whole text, and the director flag outranks any text.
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
    // Only spaces are trimmed, so a leading tab leaves the text unmatched and the default Wizard
    // outcome applies.
    QTest::newRow("tab is not a space") << false << QStringLiteral("\t/regplugin") << StartOutcome::Wizard;
    QTest::newRow("bus activation") << false << QStringLiteral(" /RegServer") << StartOutcome::RegisterServer;
    QTest::newRow("bus deactivation")
        << false << QStringLiteral("/unregserver") << StartOutcome::UnregisterServer;
    // The match is exact, not by prefix: an extra letter falls back to Wizard.
    QTest::newRow("other text") << false << QStringLiteral("/regservers") << StartOutcome::Wizard;
    QTest::newRow("director wins") << true << QStringLiteral("/regplugin") << StartOutcome::Director;
    QTest::newRow("help") << false << QStringLiteral("--help") << StartOutcome::Help;
    QTest::newRow("version, capitals and spaces")
        << false << QStringLiteral(" --VERSION ") << StartOutcome::Version;
    QTest::newRow("help and a word") << false << QStringLiteral("--help me") << StartOutcome::Wizard;
    // Qt's own options still count as argument text here, so the switch is no longer the whole
    // line.
    QTest::newRow("switch and Qt's options")
        << false << QStringLiteral("/regplugin -platform offscreen") << StartOutcome::Wizard;
}

// decideStart is called directly with the row's flag and text, with no ProgramState in between.
void TestStartup::decision() {
    QFETCH(bool, director);
    QFETCH(QString, arguments);
    QFETCH(StartOutcome, outcome);
    QCOMPARE(decideStart(director, arguments), outcome);
}

void TestStartup::argumentTextLeavesOutMarker() {
    // The first element is the program's name and is skipped; the rest are joined with single
    // spaces, so "/regplugin" and "now" give "/regplugin now".
    const ProgramState user({QStringLiteral("sketra"), QStringLiteral("/regplugin"), QStringLiteral("now")});
    QVERIFY(!user.startedByDirector());
    QCOMPARE(user.argumentText(), QStringLiteral("/regplugin now"));

    // The marker as an argument sets startedByDirector and is left out of argumentText, which is
    // then empty.
    const ProgramState bus({QStringLiteral("sketra"), QLatin1String(ProgramState::directorMarker)});
    QVERIFY(bus.startedByDirector());
    QCOMPARE(bus.argumentText(), QString());
    // The program's own name is no marker, whatever it is called.
    QVERIFY(!ProgramState({QLatin1String(ProgramState::directorMarker)}).startedByDirector());
}

void TestStartup::wizardStartsAtStepZero() {
    QTemporaryDir dir;
    // The database holds two networks, the first named "Plant", as the checks below expect.
    const QString database = makeWizardDatabase(dir);
    // The hooks exist before startProgram runs, so every message box and exit it reports lands in
    // their lists.
    services::TestHooks hooks;
    // "/regplugin now" is not a bare switch, so startProgram still brings up the wizard.
    ProgramState state({QStringLiteral("sketra"), QStringLiteral("/regplugin"), QStringLiteral("now")});
    QCOMPARE(state.wizardStep, 0);
    QCOMPARE(state.chosenNetworkIndex, 0);
    QCOMPARE(state.directorCount, 0);
    QVERIFY(!state.objectServer && !state.openNetwork && !state.openSystem);

    // startProgram hands back the window it created; the director case shows it returns null when
    // there is none.
    std::unique_ptr<fMain> window = startProgram(state, database);
    QVERIFY(window && window->isVisible());
    QCOMPARE(state.wizardStep, 0);
    QCOMPARE(window->currentPage(), 0);
    // At step 0 only Next is enabled.
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("cmdBack"))->isEnabled());
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("cmdNext"))->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("cmdFinish"))->isEnabled());
    auto* networks = window->findChild<QListWidget*>(QStringLiteral("lstNetworks"));
    QCOMPARE(networks->count(), 2);
    QVERIFY(networks->item(0)->isSelected());
    // Before step 1 is left, the network in use is the first of the list.
    QCOMPARE(window->currentNetworkName(), QStringLiteral("Plant"));
    // The status bar holds the result of opening the network list, and no box was raised.
    QCOMPARE(window->statusText(), QStringLiteral("Opening network list... Done."));
    QVERIFY(hooks.messages.empty());
}

void TestStartup::directorStartShowsNoWindow() {
    services::TestHooks hooks;
    ProgramState state({QStringLiteral("sketra"), QLatin1String(ProgramState::directorMarker)});
    // A path that does not exist yet gives no message and no exit, so a director start returns
    // before the database is opened.
    QVERIFY(!startProgram(state, QStringLiteral("/nonexistent/never-opened.db")));
    QVERIFY(hooks.messages.empty());
    QVERIFY(hooks.exits.empty());
}

void TestStartup::badDatabaseEndsBeforeAnyWindow_data() {
    QTest::addColumn<QByteArray>("content");
    // Three bad cases: no file at all, a file that is plain text, and a valid description with an
    // empty network list.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a database") << QByteArray("just some text\n");
    QTest::newRow("no networks") << QByteArray("{\"networks\": []}");
}

void TestStartup::badDatabaseEndsBeforeAnyWindow() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.db"));
    // Content starting with '{' is imported as a description; other non-empty content is written
    // raw; empty content leaves no file.
    if (content.startsWith('{')) {
        QVERIFY(objectserver::importDescription(path, content).ok);
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    services::TestHooks hooks;
    ProgramState state({QStringLiteral("sketra")});
    // The failure leaves startProgram as a thrown services::ProcessExit, with exactly one exit and
    // one error box recorded.
    QVERIFY_THROWS_EXCEPTION(services::ProcessExit, startProgram(state, path));
    QCOMPARE(hooks.exits.size(), size_t(1));
    QCOMPARE(hooks.messages.size(), size_t(1));
    QCOMPARE(hooks.messages.front().icon, services::Icon::Error);
    QCOMPARE(hooks.messages.front().title, QStringLiteral("Orvane Sketra Utility"));
    // No top-level widget may be visible, which proves the end came before any window was shown;
    // the failing widget's object name is printed.
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
}

void TestStartup::realCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("printed"); // empty: the wizard starts and stays
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << QByteArray("Usage: sketra [SWITCH]\n");
    QTest::newRow("version") << QStringList{QStringLiteral("--VERSION")}
                             << QByteArray("sketra (Orvane Sketra Utility) 7.0\n");
    // Qt takes "-platform offscreen" for itself, but the switch is no longer the whole command line.
    QTest::newRow("switch and Qt's options")
        << QStringList{QStringLiteral("/regplugin"), QStringLiteral("-platform"), QStringLiteral("offscreen")}
        << QByteArray();
}

// The real program, with a hive and a service folder of the case's own: what it prints, and that
// only a switch that is the whole command line registers.
void TestStartup::realCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, printed);
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no platform, display or session bus, help and version must print without them; the one
    // wizard case passes "-platform offscreen" for Qt to take.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QLatin1String(name));
    const QString hive = dir.filePath(QStringLiteral("registry.db"));
    // The registry hive and D-Bus service folder are both inside the temporary folder, so their
    // absence afterwards shows nothing was registered.
    environment.insert(QStringLiteral("ZERVO_REGISTRY"), hive);
    environment.insert(QStringLiteral("SKETRA_DBUS_SERVICE_DIR"), dir.filePath(QStringLiteral("services")));
    environment.insert(QStringLiteral("ZERVO_DATABASE"), makeWizardDatabase(dir));
    QProcess sketra;
    sketra.setProcessEnvironment(environment);
    sketra.start(QStringLiteral(SKETRA_BIN_DIR "/sketra"), arguments);
    QVERIFY(sketra.waitForStarted());
    if (printed.isEmpty()) {
        // A registration ends within moments; the wizard stays until it is closed.
        QVERIFY(!sketra.waitForFinished(3000));
        // The wizard is killed and reaped before the temporary folder is removed.
        sketra.kill();
        sketra.waitForFinished();
    } else {
        QVERIFY(sketra.waitForFinished(10000));
        QCOMPARE(sketra.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sketra.exitCode(), 0);
        const QByteArray out = sketra.readAllStandardOutput();
        // Only the start of standard output must match; further lines may follow.
        QVERIFY2(out.startsWith(printed), out.constData());
        QCOMPARE(sketra.readAllStandardError(), QByteArray());
    }
    QVERIFY(!QFile::exists(hive));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("services"))));
}

void TestStartup::noDisplayIsOneLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display"); // DISPLAY, or empty for none
    QTest::addColumn<QString>("expected");
    const QString none = QStringLiteral(
        "sketra: no display to show the wizard on: DISPLAY and WAYLAND_DISPLAY are not set "
        "(QT_QPA_PLATFORM=offscreen runs it without a screen)\n");
    QTest::newRow("wizard") << QStringList() << QString() << none;
    // Not a switch: it starts the wizard.
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << QString() << none;
    // The director marker without a display fails with the same line.
    QTest::newRow("started by the bus") << QStringList{QLatin1String(ProgramState::directorMarker)} << QString()
                                        << none;
    // DISPLAY is set to a name no server answers, so the message quotes that name instead.
    QTest::newRow("display nobody serves")
        << QStringList() << QStringLiteral(":197")
        << QStringLiteral("sketra: cannot open the display ':197' for the wizard "
                          "(QT_QPA_PLATFORM=offscreen runs it without a screen)\n");
}

// Without a display Qt would abort (status 134, "Reinstalling the application may fix this
// problem"): the real program says what is missing in one line and ends with status 1.
void TestStartup::noDisplayIsOneLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QLatin1String(name));
    // An empty display column leaves DISPLAY unset.
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("ZERVO_REGISTRY"), dir.filePath(QStringLiteral("registry.db")));
    environment.insert(QStringLiteral("ZERVO_DATABASE"), makeWizardDatabase(dir));
    QProcess sketra;
    sketra.setProcessEnvironment(environment);
    sketra.start(QStringLiteral(SKETRA_BIN_DIR "/sketra"), arguments);
    // The program must end by itself with a normal exit and status 1, not an abort.
    QVERIFY(sketra.waitForFinished(20000));
    QCOMPARE(sketra.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sketra.exitCode(), 1);
    // Standard error must be exactly the one expected line, nothing more.
    QCOMPARE(QString::fromLocal8Bit(sketra.readAllStandardError()), expected);
    QCOMPARE(sketra.readAllStandardOutput(), QByteArray());
}

// "--server" puts the real wizard on the site server, whatever the local database is; a password
// written into it is in none of the program's output and not in its process's command line.
void TestStartup::serverArgumentHidesItsPassword() {
    testserver::Database site;
    QVERIFY(
        objectserver::importDescription(site.server(), testData(QStringLiteral("app/data/wizard.json"))).ok);
    // site.sql is compared with an empty QString, the result these calls give on success.
    QCOMPARE(site.sql(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO secured; "
                                     "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO secured")),
             QString());
    const QString password = testserver::securedPassword();
    // The later checks look for the password as a substring, which would prove little for a very
    // short one.
    QVERIFY(password.size() >= 8);
    const QString conninfo = site.asRole(QStringLiteral("secured"), QStringLiteral("password=") + password);
    const QString connections =
        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' AND usename = 'secured'")
            .arg(site.name);
    // No connection of the role exists before the child starts, so a later nonzero count can only
    // come from it.
    QCOMPARE(site.sql(connections), QStringLiteral("0"));

    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "ZERVO_SERVER", "PGPASSFILE"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("ZERVO_REGISTRY"), dir.filePath(QStringLiteral("registry.db")));
    environment.insert(QStringLiteral("SKETRA_DBUS_SERVICE_DIR"), dir.filePath(QStringLiteral("services")));
    // A local database that cannot be opened: the wizard only comes up on the server.
    environment.insert(QStringLiteral("ZERVO_DATABASE"), dir.filePath(QStringLiteral("missing.db")));
    QProcess sketra;
    sketra.setProcessEnvironment(environment);
    sketra.start(QStringLiteral(SKETRA_BIN_DIR "/sketra"), {QStringLiteral("--server"), conninfo});
    QVERIFY(sketra.waitForStarted());
    // The guard kills and reaps the child on any early return from a failed check.
    const auto stopped = qScopeGuard([&] {
        sketra.kill();
        sketra.waitForFinished();
    });

    // The wizard's network list comes from the site database, as the password's role.
    QTRY_VERIFY_WITH_TIMEOUT(site.sql(connections).toInt() > 0, 20000);
    QCOMPARE(sketra.state(), QProcess::Running);
    // Linux keeps the process's arguments in /proc/<pid>/cmdline; the role must be visible and the
    // password replaced by asterisks.
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(sketra.processId()));
    QVERIFY(commandLine.open(QIODevice::ReadOnly));
    const QByteArray shown = commandLine.readAll();
    QVERIFY2(shown.contains("user=secured") && shown.contains("password=*"), shown.constData());
    QVERIFY2(!shown.contains(password.toUtf8()), shown.constData());

    // Killed and reaped here so that all of its output can be read; the guard runs again at scope
    // end.
    sketra.kill();
    sketra.waitForFinished();
    const QByteArray printed = sketra.readAllStandardOutput() + sketra.readAllStandardError();
    QVERIFY2(!printed.contains(password.toUtf8()), printed.constData());
}

void TestStartup::failedServerOpeningSaysWhyOnStandardError_data() {
    QTest::addColumn<QString>("role"); // empty: nobody listens on the port
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    QTest::newRow("wrong password") << "secured"
                                    << "Wr0ng'Secret" << "password authentication failed";
    QTest::newRow("no rights") << "outsider" << QString() << "permission denied";
    // Each password contains "Secret", so one check at the end covers every row; the no-rights row
    // has no password.
    QTest::newRow("server down") << QString() << "D0wnSecret" << "refused";
}

// The box may be on a screen nobody watches: the reason goes to standard error as well, naming the
// server (host, port, database) and never the password.
void TestStartup::failedServerOpeningSaysWhyOnStandardError() {
    QFETCH(QString, role);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    testserver::Database site;
    QVERIFY(
        objectserver::importDescription(site.server(), testData(QStringLiteral("app/data/wizard.json"))).ok);
    QString port = testserver::port();
    if (role.isEmpty()) {
        // Listening on a free local port and then destroying the server at the end of the block
        // leaves a port nobody listens on.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = QString::number(closed.serverPort());
    }
    // The role "zervo" is used when the row has none; a quote in the password is escaped, so
    // Wr0ng'Secret becomes password='Wr0ng\'Secret'.
    const QString conninfo =
        QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=%3%4")
            .arg(port, role.isEmpty() ? QStringLiteral("zervo") : role, site.name,
                 password.isEmpty() ? QString() : QStringLiteral(" password='%1'").arg(QString(password).replace(
                                                      QLatin1String("'"), QLatin1String("\\'"))));
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PGPASSFILE"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("ZERVO_REGISTRY"), dir.filePath(QStringLiteral("registry.db")));
    environment.insert(QStringLiteral("SKETRA_DBUS_SERVICE_DIR"), dir.filePath(QStringLiteral("services")));
    environment.insert(QStringLiteral("ZERVO_SERVER"), conninfo);
    QProcess sketra;
    sketra.setProcessEnvironment(environment);
    sketra.start(QStringLiteral(SKETRA_BIN_DIR "/sketra"), QStringList());
    QVERIFY(sketra.waitForStarted());
    const auto stopped = qScopeGuard([&] {
        sketra.kill();
        sketra.waitForFinished();
    });
    // The box stays up until someone closes it; the line is written before it shows.
    QByteArray printed;
    // Polls for up to 30 seconds, appending standard error each time, until the reason appears.
    QVERIFY(QTest::qWaitFor(
        [&] {
            printed += sketra.readAllStandardError();
            return printed.contains(reason.toUtf8());
        },
        30000));
    const qsizetype at = printed.indexOf(reason.toUtf8());
    // The line runs from after the last newline before the reason: in "a\nsketra: x refused", the
    // newline is at 1 and the line starts at 2; with no newline, -1 + 1 gives the whole buffer.
    const QByteArray line = printed.mid(printed.lastIndexOf('\n', at) + 1);
    QVERIFY2(line.startsWith("sketra: "), printed.constData());
    for (const QString& named : {QStringLiteral("127.0.0.1"), port, site.name})
        QVERIFY2(line.contains(named.toUtf8()), printed.constData());
    sketra.kill();
    sketra.waitForFinished();
    // The remaining output of both channels is added before checking that no password appears.
    printed += sketra.readAllStandardOutput() + sketra.readAllStandardError();
    QVERIFY2(!printed.contains("Secret"), printed.constData());
}

// The site server drops the wizard's connection before Next on the verified list: a routine event.
// The box gives the reason, the wizard stays on the list with the selection, and the next Next
// (the server answers again) generates the page.
void TestStartup::lostServerDuringGenerationKeepsTheSelection() {
    testserver::Database site;
    QVERIFY(
        objectserver::importDescription(site.server(), testData(QStringLiteral("app/data/wizard.json"))).ok);
    // The variable is set in this process, so the fMain below opens the site server; the guard
    // unsets it on every exit from the test.
    qputenv("ZERVO_SERVER", site.conninfo.toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("ZERVO_SERVER"); });
    services::TestHooks hooks;
    ProgramState state(QStringList{QStringLiteral("sketra")});
    fMain window(state);
    window.load();
    window.show();
    // Three Next clicks lead from the options page to the tree page, step 3.
    for (int step = 0; step < 3; ++step)
        window.cmdNext_Click();
    QCOMPARE(state.wizardStep, 3);
    auto* tree = window.findChild<CheckTreeView*>(QStringLiteral("tvwZervoNetwork"));
    int gateway = 0;
    // Nodes are numbered from 1 to nodeCount; the loop stops at the first node whose text is
    // "Gateway".
    for (int node = 1; node <= tree->nodeCount() && !gateway; ++node)
        gateway = tree->text(node) == QLatin1String("Gateway") ? node : 0;
    QVERIFY(gateway);
    tree->setChecked(gateway, true);
    // The tree reports the tick the way a user's click would, so the verified list takes it up.
    emit tree->nodeCheck(gateway);
    window.cmdNext_Click();
    QCOMPARE(state.wizardStep, 4);
    const QStringList selection = window.verifiedNVs();
    // Gateway's tick adds its two network variables.
    QCOMPARE(selection.size(), 2);
    QVERIFY(hooks.messages.empty());

    // The server goes away: the wizard's connection is ended and no new one is let in, until the
    // server is back.
    const QString admin = testserver::adminConninfo();
    // New connections are refused before the existing ones are ended, so the wizard cannot
    // reconnect in between.
    QCOMPARE(testserver::run(admin, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(site.name)),
             QString());
    const auto back = [&] {
        return testserver::run(admin, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(site.name));
    };
    // Connections are allowed again even if a check returns early.
    const auto backAtTheEnd = qScopeGuard([&] { back(); });
    // "t" means at least one backend was ended, so the wizard did hold a connection.
    QCOMPARE(testserver::run(admin, QStringLiteral("SELECT count(pg_terminate_backend(pid)) > 0 FROM "
                                                   "pg_stat_activity WHERE datname = '%1'")
                                        .arg(site.name)),
             QStringLiteral("t"));
    // Past the server's recheck, so the generation asks the server rather than its last answer.
    QTest::qWait(400);
    // Next on the verified list tries to generate the page and meets the lost connection.
    window.cmdNext_Click();
    QVERIFY(hooks.exits.empty());
    QCOMPARE(hooks.messages.size(), std::size_t(1));
    const services::MessageRecord& box = hooks.messages.front();
    QVERIFY2(box.text.startsWith(QLatin1String("The connection to ")) && box.text.contains(QLatin1String("was lost")),
             qPrintable(box.text));
    QVERIFY2(box.text.endsWith(QLatin1String("The page was not generated; the verified list is kept. Press Next "
                                             "to try again once the server is back.")),
             qPrintable(box.text));
    QCOMPARE(box.icon, services::Icon::Error);
    QCOMPARE(box.title, QStringLiteral("Orvane Sketra Utility"));
    // The wizard stays on step 4 with Next and Back usable and Finish off, the selection
    // unchanged.
    QCOMPARE(state.wizardStep, 4);
    QCOMPARE(window.currentPage(), 4);
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("cmdNext"))->isEnabled());
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("cmdBack"))->isEnabled());
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("cmdFinish"))->isEnabled());
    QCOMPARE(window.verifiedNVs(), selection);
    QCOMPARE(window.statusText(), QStringLiteral("Generating HTML for webpage... Unable to generate."));

    // An empty result means connections are allowed again.
    QCOMPARE(back(), QString());
    window.cmdNext_Click();
    // The retry raises no further box, reaches step 5, and the page holds nvoTemp from Gateway's
    // selection.
    QCOMPARE(hooks.messages.size(), std::size_t(1));
    QCOMPARE(state.wizardStep, 5);
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("cmdFinish"))->isEnabled());
    QVERIFY2(window.outputWindow().pageText().contains(QLatin1String("nvoTemp")),
             qPrintable(window.outputWindow().pageText().left(2000)));
}

// QTEST_MAIN creates the application and runs the slots; the moc output is included because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
