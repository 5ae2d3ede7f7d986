// The network database on a site server (a real PostgreSQL server the run starts): the same model
// as from the file, the tools on it, many workstations at once, and the server's faults.

#include "environmentguard.h"
#include "networkgenerator.h"
#include "objectserver.h"
#include "testdatabase.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace objectserver;

namespace {

// The command-line tool under test. The tests only ever run it as a child process, through
// runProgram or a QProcess of their own.
const QString netdb = QStringLiteral(SKETRA_BIN_DIR "/zervo-netdb");
const QString pageTool = QStringLiteral(SKETRA_BIN_DIR "/sketra-page");

// Every test that needs a populated store starts from this description. A missing file aborts the
// whole run with qFatal instead of failing one test.
QByteArray sampleJson() {
    QFile file(QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no sample network");
    return file.readAll();
}

// Outcome of one finished child process. `status` stays -1 when the child did not exit normally. A
// crash can therefore never pass for exit code 0, 1 or 2.
struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

// An empty environment leaves the child with the test's own environment. A non-empty one replaces
// it completely, which is why callers start from systemEnvironment() and insert into it. A child
// still running after 120 s ends the whole run.
Run runProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = {}) {
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        qFatal("%s did not finish", qPrintable(program));
    // Standard output stays raw bytes so it can be compared byte for byte. Standard error is
    // decoded as UTF-8 for the substring checks.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// The whole tree as the object model shows it, one line a node, properties held or not.
QString dump(ObjectServer& server, const QString& networkName) {
    // Each call opens the server itself, so a freshly constructed ObjectServer can be passed in.
    // Only the first system of the network is walked.
    server.open();
    Network network = server.networks().item(networkName);
    network.open();
    System system = network.systems().item(1);
    system.open();
    QStringList lines;
    // A getter that throws Error prints "-". Two stores must then agree on which properties are
    // unset, not only on the values that are set.
    auto value = [](auto&& read) {
        try {
            return QVariant(read()).toString();
        } catch (const Error&) {
            return QStringLiteral("-");
        }
    };
    // This is a std::function rather than a plain lambda because it calls itself for nested
    // subsystems. Each level adds one space of indent.
    std::function<void(const Subsystem&, int)> walk = [&](const Subsystem& s, int depth) {
        lines << QString(depth, QLatin1Char(' ')) + s.name();
        for (const Device& d : s.appDevices().items()) {
            // One line per device: "D name programId subnetId nodeId". An unset subnet or node
            // shows as "-".
            lines << QString(depth + 1, QLatin1Char(' ')) + QStringLiteral("D %1 %2 %3 %4")
                                                                .arg(d.name(), d.programId(),
                                                                     value([&] { return d.subnetId(); }),
                                                                     value([&] { return d.nodeId(); }));
            // One line per network variable: its name and ten properties joined by '|', indented
            // one step deeper than the device.
            const Interface i = d.interface();
            for (const NetworkVariable& nv : i.networkVariables().items())
                lines << QString(depth + 2, QLatin1Char(' ')) +
                             QStringList{nv.name(),
                                         value([&] { return nv.direction(); }),
                                         value([&] { return nv.selector(); }),
                                         value([&] { return nv.dsFormatType(); }),
                                         value([&] { return nv.serviceType(); }),
                                         value([&] { return nv.priority(); }),
                                         value([&] { return nv.authenticationFlag(); }),
                                         value([&] { return nv.syncFlag(); }),
                                         value([&] { return nv.index(); }),
                                         value([&] { return nv.snvtId(); }),
                                         value([&] { return nv.length(); })}
                                 .join(QLatin1Char('|'));
            // Objects come after the variables, as "O name:nv1,nv2", listing the variables they
            // group in the order the collection gives them.
            for (const CorlexObject& o : i.corlexObjects().items()) {
                QStringList names;
                for (const NetworkVariable& nv : o.networkVariables().items())
                    names << nv.name();
                lines << QString(depth + 2, QLatin1Char(' ')) + QStringLiteral("O ") + o.name() +
                             QLatin1Char(':') + names.join(QLatin1Char(','));
            }
        }
        for (const Subsystem& nested : s.subsystems().items())
            walk(nested, depth + 1);
    };
    // Collections are indexed from 1, with count() inclusive. Starting at 3 skips the first two
    // top-level subsystems. These are the "2" in the 2 + 4 that other tests expect for a network
    // generated with four subsystems.
    const Collection<Subsystem> top = system.subsystems();
    for (int i = 3; i <= top.count(); ++i)
        walk(top.item(i), 0);
    // Component applications are appended after the tree as "A name progId number", in collection
    // order.
    ComponentApps apps = system.componentApps();
    for (int i = 1; i <= apps.count(); ++i)
        lines << QStringLiteral("A %1 %2 %3")
                     .arg(apps.item(i).name(), apps.item(i).progId())
                     .arg(apps.item(i).number());
    return lines.join(QLatin1Char('\n'));
}

// Names the file accepts, as hostile to SQL and to COPY's text format as they come.
QByteArray hostileJson() {
    // Loaded from the test data tree. Each name in it is one the file import accepts.
    return testData(QStringLiteral("platform/objectserver/data/hostile-names.json"));
}

} // namespace

// The slots share no members. Each builds its own file and server databases, so they can run in
// any order.
class TestServerStore : public QObject {
    Q_OBJECT

private slots:
    // ---- the same network from the file and from the server ----

    void sameTreeFromBothStores_data() {
        // Each row runs sameTreeFromBothStores once with that description.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("sample") << sampleJson();
        QTest::newRow("hostile names") << hostileJson();
    }

    // The same description imported into a file and into the server must agree on three levels:
    // the network list, the JSON export of each network, and the object-model dump.
    void sameTreeFromBothStores() {
        QFETCH(QByteArray, json);
        TestDatabase file(json);
        testserver::Database db;
        const ImportResult imported = importDescription(db.server(), json);
        QVERIFY2(imported.ok, qPrintable(imported.error));
        // A QStringList comparison, so the order of the listed networks must match too.
        QCOMPARE(listNetworks(db.server()), listNetworks(file.path));
        for (const QString& name : listNetworks(file.path)) {
            QCOMPARE(exportNetwork(db.server(), name), exportNetwork(file.path, name));
            // A fresh pair of ObjectServers per network; dump() opens them.
            ObjectServer local(file.path);
            ObjectServer remote(db.server());
            const QString fromFile = dump(local, name);
            // Guards against both stores dumping almost nothing and still comparing equal. A dump
            // of fewer than four lines fails here.
            QVERIFY(fromFile.count(QLatin1Char('\n')) > 3);
            QCOMPARE(dump(remote, name), fromFile);
        }
        // And back: what the server exports, the file imports unchanged.
        TestDatabase again;
        // The round trip runs only for the first listed network. It checks that a server export
        // imports into an empty file and re-exports identically.
        const QString name = listNetworks(file.path).constFirst();
        again.import(exportNetwork(db.server(), name));
        QCOMPARE(exportNetwork(again.path, name), exportNetwork(file.path, name));
    }

    // The pages themselves are compared with the golden files from both stores in the page suite.
    void sketraPageFindsTheServerThroughTheEnvironment() {
        // The same sample goes into a file and into the server. sketra-page must print the same
        // path list from either.
        TestDatabase file(sampleJson());
        testserver::Database db;
        QVERIFY(importDescription(db.server(), sampleJson()).ok);
        const QStringList arguments{"--network", "Harbour Office", "--list-paths"};
        // The local run names the file with --database. The output must be non-trivial (over 100
        // bytes), so equality with the remote run means something.
        const Run local = runProgram(pageTool, QStringList{"--database", file.path} + arguments);
        QCOMPARE(local.status, 0);
        QVERIFY(local.out.size() > 100);
        // The remote run passes neither --server nor --database. The tool can only reach the
        // server through ZERVO_SERVER. The rest of the environment is copied because runProgram
        // replaces it entirely.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZERVO_SERVER"), db.conninfo);
        const Run remote = runProgram(pageTool, arguments, environment);
        // An empty standard error shows the remote run found the server without a warning.
        QCOMPARE(remote.err, QString());
        QCOMPARE(remote.out, local.out);
    }

    // ---- the tools ----

    void serverAndDatabaseTogetherIsAUsageError_data() {
        // Each row passes both --server and --database. The last one puts them after the "check"
        // subcommand, so the clash is caught there as well.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("zervo-netdb") << netdb
                                     << QStringList{"--server", "dbname=x", "--database", "x.db", "list"};
        QTest::newRow("sketra-page") << pageTool
                                     << QStringList{"--server",  "dbname=x", "--database",  "x.db",
                                                    "--network", "N",        "--list-paths"};
        QTest::newRow("sketra-page check")
            << pageTool << QStringList{"check", "--server", "dbname=x", "--database", "x.db", "--network", "N", "p.html"};
    }

    void serverAndDatabaseTogetherIsAUsageError() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const Run run = runProgram(program, arguments);
        // Usage errors exit with 2, apart from the status 1 the other tests expect for failures
        // against a server.
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(QLatin1String("--server and --database")), qPrintable(run.err));
    }

    void initRefusesADatabaseWithOtherTablesAndAnInitialisedOne() {
        // Both databases here are made with `false`. init succeeds on the fresh one, so it starts
        // without the tool's tables.
        testserver::Database foreign(false);
        // sql() returns an empty string when the statement succeeds.
        QCOMPARE(foreign.sql("CREATE TABLE invoices (id int)"), QString());
        Run run = runProgram(netdb, {"--server", foreign.conninfo, "init"});
        QCOMPARE(run.status, 1);
        // The refusal names the foreign table. The public schema still holds that one table only,
        // so the refused init created nothing.
        QVERIFY2(run.err.contains(QLatin1String("invoices")), qPrintable(run.err));
        QCOMPARE(foreign.sql("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"),
                 QStringLiteral("1"));

        testserver::Database fresh(false);
        QCOMPARE(runProgram(netdb, {"--server", fresh.conninfo, "init"}).status, 0);
        // A second init on a database the first init prepared is refused with a message containing
        // "already".
        run = runProgram(netdb, {"--server", fresh.conninfo, "init"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("already")), qPrintable(run.err));
        // Right after init, list prints nothing at all, not even an empty line.
        QCOMPARE(runProgram(netdb, {"--server", fresh.conninfo, "list"}).out, QByteArray());
    }

    void toolImportsExportsGeneratesAndLists() {
        testserver::Database db;
        const QString sample = QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json");
        // The sample imports once. Importing it again clashes on the first name already present,
        // exit status 1.
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "import", sample}).status, 0);
        Run run = runProgram(netdb, {"--server", db.conninfo, "import", sample});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("already holds a network named")), qPrintable(run.err));
        // Generation options given on the command line. The same values are set below through
        // GenerateOptions for the file.
        QCOMPARE(runProgram(netdb,
                            {"--server", db.conninfo, "generate", "Synthetic", "--subsystems", "2", "--depth",
                             "1", "--devices", "3", "--objects", "2", "--nvs", "5", "--tavik-every", "2"})
                     .status,
                 0);
        // Two networks from the sample, then the generated one, one per line with a trailing
        // newline.
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "list"}).out,
                 QByteArray("Harbour Office\nRiverside Warehouse\nSynthetic\n"));
        TestDatabase file(sampleJson());
        GenerateOptions options;
        options.name = QStringLiteral("Synthetic");
        // The comma operator runs these assignments left to right, as if they were separate
        // statements.
        options.subsystems = 2, options.depth = 1, options.devices = 3, options.objects = 2, options.nvs = 5,
        options.tavikEvery = 2;
        // The server export must equal the file export. Generating with the same options therefore
        // has to give the same network in both stores.
        QVERIFY(generateNetwork(file.path, options).ok);
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "export", "Synthetic"}).out,
                 exportNetwork(file.path, QStringLiteral("Synthetic")));
    }

    void pushAndPullAreAllOrNothing() {
        TestDatabase file(sampleJson());
        testserver::Database db;
        // Push copies every network of the file. Afterwards both stores list the same networks.
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "push", file.path}).status, 0);
        QCOMPARE(listNetworks(db.server()), listNetworks(file.path));

        // A second file with one new network and one the server holds: nothing of it goes up.
        TestDatabase mixed(sampleJson());
        // This file holds the sample's networks plus "Extra". Only "Extra" is new to the server.
        GenerateOptions options;
        options.name = QStringLiteral("Extra");
        options.nvs = 3;
        QVERIFY(generateNetwork(mixed.path, options).ok);
        // The push fails naming a clashing network. The server list is unchanged afterwards, so
        // "Extra" was not copied either.
        Run run = runProgram(netdb, {"--server", db.conninfo, "push", mixed.path});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("Harbour Office")), qPrintable(run.err));
        QCOMPARE(listNetworks(db.server()), listNetworks(file.path));

        TestDatabase down;
        // Pull into an empty file brings down each network with an export identical to the
        // original file's.
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "pull", down.path}).status, 0);
        for (const QString& name : listNetworks(file.path))
            QCOMPARE(exportNetwork(down.path, name), exportNetwork(file.path, name));
        // Pulled again into a file that holds them: refused, the file as it was.
        const QByteArray before = exportNetwork(down.path, QStringLiteral("Harbour Office"));
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "pull", down.path}).status, 1);
        QCOMPARE(listNetworks(down.path), listNetworks(file.path));
        QCOMPARE(exportNetwork(down.path, QStringLiteral("Harbour Office")), before);
    }

    // Push copies the file's rows straight into COPY's text format: every character a name can hold
    // in the file (written there by another program: the file does not refuse line ends or tabs)
    // comes out of the server as it went in, the end-of-data line and NULL marker included.
    void pushCopiesEveryCharacterTheFileHolds() {
        // The hostile texts are written straight into the file through SQLite, bypassing the
        // import. The file then holds characters the import itself would not produce.
        TestDatabase file(hostileJson());
        QString every;
        // Every code unit from 1 to 255. 0 is left out.
        for (char16_t c = 1; c < 0x100; ++c)
            every += QChar(c);
        const QStringList texts = {every, QStringLiteral("\\."), QStringLiteral("\\N"), QStringLiteral("\t\\t\n"),
                                   QStringLiteral("x\r\ny\\"), QStringLiteral("'); DROP TABLE nv; --\u4e2d\U0001F600")};
        {
            // The inner block destroys the QSqlQuery and QSqlDatabase before removeDatabase, so Qt
            // does not report the "writer" connection as still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(file.path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Six "table.column" names and six texts. With i % 6 equal to i here, each column gets
            // a different text.
            const char* const columns[] = {"subsystem.name", "device.name", "device.program_id", "nv.name",
                                           "nv.format_type", "corlex_object.name"};
            for (int i = 0; i < int(std::size(columns)); ++i) {
                const QStringList part = QString::fromLatin1(columns[i]).split(QLatin1Char('.'));
                // Table and column are spliced into the statement from the fixed list above. Only
                // the text is bound. It is prepended to the value in the row with the lowest id of
                // each table.
                QVERIFY(q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? || %2 WHERE id = (SELECT min(id) FROM %1)")
                                      .arg(part[0], part[1])));
                q.addBindValue(texts[i % texts.size()]);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        testserver::Database db;
        // Pushed through the library call rather than the tool. The result carries an error
        // message on failure.
        const ImportResult pushed = pushNetworks(file.path, db.server());
        QVERIFY2(pushed.ok, qPrintable(pushed.error));
        const QString name = listNetworks(file.path).constFirst();
        const QByteArray fromFile = exportNetwork(file.path, name);
        // Each text must appear in the file's own export, in its JSON-escaped form. A one-element
        // array is serialised compactly and the leading `["` and trailing `"]` are cut off. For
        // `\N` the array is `["\\N"]`, which leaves `\\N`.
        for (const QString& text : texts)
            QVERIFY(QString::fromUtf8(fromFile).contains(
                QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(2).chopped(2)));
        // Only then is the server compared: its export must equal the file's byte for byte, and
        // its object-model dump must match as well.
        QCOMPARE(exportNetwork(db.server(), name), fromFile);
        ObjectServer local(file.path);
        ObjectServer remote(db.server());
        QCOMPARE(dump(remote, name), dump(local, name));
    }

    // ---- many workstations ----

    void sameNameImportsAtOnceLetExactlyOneIn() {
        // Six imports of the same file, all started before any is waited for, so they reach the
        // server together.
        testserver::Database db;
        const QString sample = QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json");
        std::vector<std::unique_ptr<QProcess>> imports;
        for (int i = 0; i < 6; ++i) {
            imports.push_back(std::make_unique<QProcess>());
            imports.back()->start(netdb, {"--server", db.conninfo, "import", sample});
        }
        // Losers must fail with the name clash, not with some other error such as a deadlock or a
        // constraint message.
        int won = 0;
        for (auto& process : imports) {
            QVERIFY(process->waitForFinished(60000));
            const QString err = QString::fromUtf8(process->readAllStandardError());
            if (process->exitCode() == 0)
                ++won;
            else
                QVERIFY2(err.contains(QLatin1String("already holds a network named")), qPrintable(err));
        }
        // Exactly one import succeeded. The server holds just the sample's two networks, once
        // each.
        QCOMPARE(won, 1);
        QCOMPARE(listNetworks(db.server()), QStringList({"Harbour Office", "Riverside Warehouse"}));
        TestDatabase file(sampleJson());
        QCOMPARE(exportNetwork(db.server(), QStringLiteral("Harbour Office")),
                 exportNetwork(file.path, QStringLiteral("Harbour Office")));
        // Counts all subsystem rows against those belonging to a listed network. Equal counts mean
        // the losing imports left no orphaned rows. The second count runs over its own connection.
        QCOMPARE(
            db.sql("SELECT count(*) FROM subsystem"),
            testserver::run(db.conninfo,
                            "SELECT count(*) FROM subsystem WHERE network_id IN (SELECT id FROM network)"));
    }

    void readersSeeWholeImportsOrNone() {
        testserver::Database db;
        // Each network holds 4 x 25 devices of 40 NVs: 4000 NVs, read in several fetches.
        std::vector<std::unique_ptr<QProcess>> imports;
        for (int i = 0; i < 3; ++i) {
            imports.push_back(std::make_unique<QProcess>());
            imports.back()->start(netdb,
                                  {"--server", db.conninfo, "generate", QStringLiteral("Net %1").arg(i),
                                   "--subsystems", "4", "--devices", "25", "--objects", "4", "--nvs", "40"});
        }
        // One reader connection, kept open and listing repeatedly while the imports run.
        ObjectServer reader(db.server());
        reader.open();
        int seen = 0;
        auto finished = [&] {
            return std::all_of(imports.begin(), imports.end(),
                               [](const auto& p) { return p->state() == QProcess::NotRunning; });
        };
        // On each pass, every network the reader lists must already be complete. A partly visible
        // import would fail the count comparisons. processEvents lets QProcess notice the children
        // ending.
        for (;;) {
            QCoreApplication::processEvents();
            // Once every import has ended, one more look after the time another workstation's
            // change takes to show: it sees all three.
            const bool ended = finished();
            // After the last import ends, the test waits 300 ms before the final pass.
            if (ended)
                QTest::qWait(300);
            seen = 0;
            for (const Network& listed : reader.networks().items()) {
                Network network = listed;
                network.open();
                System system = network.systems().item(1);
                system.open();
                const Collection<Subsystem> top = system.subsystems();
                // 4 generated subsystems plus the two that dump() also skips.
                QCOMPARE(top.count(), 2 + 4);
                int nvs = 0;
                for (int i = 3; i <= top.count(); ++i) {
                    for (const Device& device : top.item(i).appDevices().items())
                        nvs += device.interface().networkVariables().count();
                }
                // Each listed network must have all 4000 variables at the moment it is listed.
                QCOMPARE(nvs, 4000);
                ++seen;
            }
            if (ended)
                break;
        }
        for (auto& process : imports)
            QCOMPARE(process->exitCode(), 0);
        // `seen` is reset on each pass, so this counts what the final pass listed.
        QCOMPARE(seen, 3);
    }

    // Two ObjectServers over one database stand for two workstations.
    void componentAppAddedOnceByEveryWorkstation() {
        testserver::Database db;
        QVERIFY(importDescription(db.server(), sampleJson()).ok);
        ObjectServer first(db.server());
        ObjectServer second(db.server());
        auto appsOf = [](ObjectServer& server) {
            server.open();
            Network network = server.networks().item(QStringLiteral("Harbour Office"));
            network.open();
            System system = network.systems().item(1);
            system.open(); // no lock on a server: both workstations hold the system open
            return system.componentApps();
        };
        // Both collections are taken before either adds.
        ComponentApps a = appsOf(first);
        ComponentApps b = appsOf(second);
        const int before = a.count();
        // Both looked and found none; both add.
        ComponentApp added = a.add(QStringLiteral("Web page"), QStringLiteral("Kalvex.Page"), 3);
        // The command is set after the add. b reading 23 below shows it sees this later change,
        // not only the insert.
        added.setCommand(23);
        // The second add of the same name raises EntryExists. The message must name the entry.
        QCOMPARE(errorOf([&] { b.add(QStringLiteral("Web page"), QStringLiteral("Kalvex.Page"), 3); },
                         errors::EntryExists)
                     .contains(QLatin1String("Web page")),
                 true);
        // b's collection, obtained before a's add, reports the new count and the command set
        // through a.
        QCOMPARE(b.count(), before + 1);
        QCOMPARE(b.item(before + 1).command(), 23);
    }

    // ---- faults ----

    void unreachableServerFailsInBoundedTimeNamingIt() {
        // Accepts connections and never answers: the wait is what connect_timeout bounds.
        QTcpServer silent;
        // Listening on a free local port that accepts connections but never answers.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // connect_timeout=2 bounds the wait. The test allows up to 8 s for the whole run before
        // failing.
        const QString conninfo =
            QStringLiteral("host=127.0.0.1 port=%1 dbname=plant user=u connect_timeout=2")
                .arg(silent.serverPort());
        QElapsedTimer timer;
        timer.start();
        const Run run = runProgram(netdb, {"--server", conninfo, "list"});
        QCOMPARE(run.status, 1);
        QVERIFY(timer.elapsed() < 8000);
        // The error must name host, port, database and the timeout, so a user can tell which
        // server did not answer.
        QVERIFY2(run.err.contains(QLatin1String("127.0.0.1")) &&
                     run.err.contains(QString::number(silent.serverPort())) &&
                     run.err.contains(QLatin1String("plant")) && run.err.contains(QLatin1String("timeout")),
                 qPrintable(run.err));

        // While it waits, the process list shows the connection string without its password.
        QProcess waiting;
        // Same silent server, with a password appended. The child stays blocked for about two
        // seconds, long enough to inspect it.
        waiting.start(netdb, {"--server", conninfo + QStringLiteral(" password=Hidden0Secret"), "list"});
        QVERIFY(waiting.waitForStarted());
        // After one second the child is still waiting. /proc/<pid>/cmdline then shows its
        // arguments as the process list would (Linux only).
        QTest::qWait(1000);
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(waiting.processId()));
        QVERIFY(commandLine.open(QIODevice::ReadOnly));
        const QByteArray shown = commandLine.readAll();
        // The password must appear masked as "password=*" and its value nowhere, neither in the
        // arguments nor later on standard error.
        QVERIFY2(shown.contains("password=*") && !shown.contains("Hidden0Secret"), shown.constData());
        QVERIFY(waiting.waitForFinished(20000));
        QVERIFY(!waiting.readAllStandardError().contains("Hidden0Secret"));

        // Nobody listening: refused at once, with the reason.
        const quint16 port = silent.serverPort();
        silent.close();
        ObjectServer server(ServerAddress{QStringLiteral("host=127.0.0.1 port=%1 dbname=plant").arg(port)});
        const QString error = errorOf([&] { server.open(); }, errors::DatabaseInvalid);
        QVERIFY2(error.contains(QLatin1String("refused")) && error.contains(QLatin1String("plant")),
                 qPrintable(error));
        // A failed open leaves the server closed.
        QVERIFY(!server.isOpen());
    }

    void passwordsAreNeverShown() {
        testserver::Database db;
        // The wrong password holds a quote and a backslash, which conninfo quoting and URL
        // encoding must both carry.
        const QString wrong = QStringLiteral("Wr0ng'Secret\\x");
        // Backslashes are doubled before quotes are escaped. Otherwise the backslashes added for
        // quotes would be doubled too. Wr0ng'Secret\x becomes Wr0ng\'Secret\\x.
        const QString quoted = QString(wrong)
                                   .replace(QLatin1String("\\"), QLatin1String("\\\\"))
                                   .replace(QLatin1String("'"), QLatin1String("\\'"));
        const QStringList conninfos = {
            db.asRole(QStringLiteral("secured"), QStringLiteral("password='%1'").arg(quoted)),
            QStringLiteral("postgresql://secured:%1@127.0.0.1:%2/%3")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(wrong)), testserver::port(), db.name),
        };
        for (const QString& conninfo : conninfos) {
            // Both tools, for each form. Each must exit 1 with the server's authentication message
            // and print "Secret" nowhere.
            for (const auto& [program, arguments] :
                 {std::pair{netdb, QStringList{"--server", conninfo, "list"}},
                  std::pair{pageTool, QStringList{"--server", conninfo, "--network", "N", "--list-paths"}}}) {
                const Run run = runProgram(program, arguments);
                QCOMPARE(run.status, 1);
                QVERIFY2(run.err.contains(QLatin1String("password authentication failed")),
                         qPrintable(run.err));
                QVERIFY2(!run.err.contains(QLatin1String("Secret")) && !run.out.contains("Secret"),
                         qPrintable(run.err));
            }
            // The library must keep the password out of the shown name and out of the open error
            // as well.
            ObjectServer server(ServerAddress{conninfo});
            QVERIFY(!server.shownName().contains(QLatin1String("Secret")));
            const QString error = errorOf([&] { server.open(); }, errors::DatabaseInvalid);
            QVERIFY2(!error.contains(QLatin1String("Secret")), qPrintable(error));
        }

        // The right password through libpq's own file works, and the role holds no rights yet.
        QTemporaryDir dir;
        // A libpq password file of host:port:database:user:password. Owner-only permissions are
        // set because libpq ignores a password file that others can read.
        QFile pass(dir.filePath(QStringLiteral("pgpass")));
        QVERIFY(pass.open(QIODevice::WriteOnly));
        pass.write(QStringLiteral("127.0.0.1:%1:*:secured:%2\n")
                       .arg(testserver::port(), testserver::securedPassword())
                       .toUtf8());
        pass.close();
        pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSFILE"), pass.fileName());
        // The conninfo carries no password, so authentication depends on PGPASSFILE. "permission
        // denied" means login passed and the role simply has no rights.
        const Run run =
            runProgram(netdb, {"--server", db.asRole(QStringLiteral("secured")), "list"}, environment);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("permission denied")), qPrintable(run.err));
    }

    void userWithoutRightsGetsTheServersReason() {
        testserver::Database db;
        QVERIFY(importDescription(db.server(), sampleJson()).ok);
        // This role can log in but has no rights. Opening must fail with DatabaseFailure carrying
        // the server's own message about zervo_schema.
        ObjectServer server(ServerAddress{db.asRole(QStringLiteral("outsider"))});
        const QString error = errorOf([&] { server.open(); }, errors::DatabaseFailure);
        QVERIFY2(error.contains(QLatin1String("permission denied for table zervo_schema")),
                 qPrintable(error));
        // The tool's import under the same role also fails with the server's reason.
        const Run run = runProgram(netdb, {"--server", db.asRole(QStringLiteral("outsider")), "import",
                                           QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json")});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("permission denied")), qPrintable(run.err));
    }

    void serverGoingAwayMidScanEndsTheScanAndTheNextOpeningWorks() {
        testserver::Database db;
        GenerateOptions options;
        options.name = QStringLiteral("Big");
        // 4 subsystems × 50 devices × 60 variables, large enough that reading the subsystems goes
        // through the hook below.
        options.subsystems = 4, options.devices = 50, options.nvs = 60;
        QVERIFY(generateNetwork(db.server(), options).ok);
        ObjectServer server(db.server());
        server.open();
        Network network = server.networks().item(QStringLiteral("Big"));
        network.open();
        System system = network.systems().item(1);
        system.open();
        bool killed = false;
        // Called while the server reads. The first call terminates every other backend on this
        // database, the ObjectServer's own connection included, over a separate connection.
        // pg_backend_pid() excludes that separate connection.
        server.setWhileReading([&] {
            if (!killed)
                testserver::run(db.conninfo,
                                QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                               " WHERE datname = '%1' AND pid <> pg_backend_pid()")
                                    .arg(db.name));
            // Set after the first call, so later calls during the retried read leave the new
            // connection alone.
            killed = true;
        });
        // The interrupted read fails with DatabaseFailure mentioning the connection.
        const QString error = errorOf([&] { system.subsystems(); }, errors::DatabaseFailure);
        QVERIFY2(error.contains(QLatin1String("connection")), qPrintable(error));
        QVERIFY(killed);
        // The same server connects again at its next question; the tree is whole.
        const Collection<Subsystem> top = system.subsystems();
        QCOMPARE(top.count(), 2 + 4);
        QCOMPARE(top.item(3).appDevices().item(50).interface().networkVariables().count(), 60);
    }

    void serverGoingAwayMidImportLeavesNothing() {
        testserver::Database db;
        // 10 × 100 × 100 = 100 000 variables, so the COPY into nv runs long enough to be caught.
        QProcess import;
        import.start(netdb, {"--server", db.conninfo, "generate", "Huge", "--subsystems", "10", "--devices",
                             "100", "--objects", "3", "--nvs", "100"});
        QElapsedTimer timer;
        timer.start();
        QString killed;
        // Polls for a backend running a statement that starts with "COPY nv" and terminates it.
        // run() returns "t" once pg_terminate_backend succeeds. The loop gives up after 60 s or
        // when the import ends first.
        while (killed != QLatin1String("t") && timer.elapsed() < 60000 &&
               import.state() != QProcess::NotRunning) {
            killed = testserver::run(db.conninfo,
                                     QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                                    " WHERE datname = '%1' AND query LIKE 'COPY nv%' LIMIT 1")
                                         .arg(db.name));
            QTest::qWait(5);
        }
        QCOMPARE(killed, QStringLiteral("t"));
        // The import may already have ended, otherwise wait for it.
        QVERIFY(import.state() == QProcess::NotRunning || import.waitForFinished(60000));
        QCOMPARE(import.exitCode(), 1);
        const QString err = QString::fromUtf8(import.readAllStandardError());
        QVERIFY2(err.contains(QLatin1String("connection")), qPrintable(err));
        // No network listed and no nv rows left: the interrupted import stored none of its rows.
        QCOMPARE(listNetworks(db.server()), QStringList());
        QCOMPARE(db.sql("SELECT count(*) FROM nv"), QStringLiteral("0"));
        // The next opening connects and imports.
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "generate", "Huge", "--subsystems", "1",
                                    "--devices", "1", "--objects", "1", "--nvs", "3"})
                     .status,
                 0);
    }

    // ---- remote access of a server made for the file ----

    void remoteAccessMovesToTheConfiguredServer() {
        // The file holds the sample, the server only "Remote only", so the first listed name shows
        // which store was opened.
        TestDatabase file(sampleJson());
        testserver::Database db;
        GenerateOptions options;
        options.name = QStringLiteral("Remote only");
        QVERIFY(generateNetwork(db.server(), options).ok);
        ObjectServer server(file.path);
        // With remote access on, opening ignores the file and goes to the server named in
        // ZERVO_SERVER.
        server.setRemoteAccess(true);
        EnvironmentGuard configured("ZERVO_SERVER");
        // With the variable unset, opening fails with NoServer, and the message names the
        // variable.
        configured.unset();
        QVERIFY(errorOf([&] { server.open(); }, errors::NoServer).contains(QLatin1String("ZERVO_SERVER")));
        configured.set(db.conninfo.toUtf8());
        server.open();
        QCOMPARE(server.networks().item(1).name(), QStringLiteral("Remote only"));
        // Closing and turning remote access off makes the next open read the file again.
        server.close();
        server.setRemoteAccess(false);
        server.open();
        QCOMPARE(server.networks().item(1).name(), QStringLiteral("Harbour Office"));
    }
};

// Runs the slots with a QCoreApplication and no GUI. The event loop is still needed for
// processEvents and qWait.
QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_serverstore.moc"
