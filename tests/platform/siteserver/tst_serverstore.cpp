// The network database on a site server (a real PostgreSQL server the run starts): the same model
// as from the file, the tools on it, many workstations at once, and the server's faults.

#include "environmentguard.h"
#include "networkgenerator.h"
#include "objectserver.h"
#include "siteserver.h"
#include "testdatabase.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QUrl>
#include <QtTest>

#include <limits>

#include <memory>
#include <signal.h>

using namespace objectserver;

namespace {

const QString netdb = QStringLiteral(SKETRA_BIN_DIR "/zervo-netdb");
const QString pageTool = QStringLiteral(SKETRA_BIN_DIR "/sketra-page");

QByteArray sampleJson() {
    QFile file(QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no sample network");
    return file.readAll();
}

struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

Run runProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = {}) {
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        qFatal("%s did not finish", qPrintable(program));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// The whole tree as the object model shows it, one line a node, properties held or not.
QString dump(ObjectServer& server, const QString& networkName) {
    server.open();
    Network network = server.networks().item(networkName);
    network.open();
    System system = network.systems().item(1);
    system.open();
    QStringList lines;
    auto value = [](auto&& read) {
        try {
            return QVariant(read()).toString();
        } catch (const Error&) {
            return QStringLiteral("-");
        }
    };
    std::function<void(const Subsystem&, int)> walk = [&](const Subsystem& s, int depth) {
        lines << QString(depth, QLatin1Char(' ')) + s.name();
        for (const Device& d : s.appDevices().items()) {
            lines << QString(depth + 1, QLatin1Char(' ')) + QStringLiteral("D %1 %2 %3 %4")
                                                                .arg(d.name(), d.programId(),
                                                                     value([&] { return d.subnetId(); }),
                                                                     value([&] { return d.nodeId(); }));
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
    const Collection<Subsystem> top = system.subsystems();
    for (int i = 3; i <= top.count(); ++i)
        walk(top.item(i), 0);
    ComponentApps apps = system.componentApps();
    for (int i = 1; i <= apps.count(); ++i)
        lines << QStringLiteral("A %1 %2 %3")
                     .arg(apps.item(i).name(), apps.item(i).progId())
                     .arg(apps.item(i).number());
    return lines.join(QLatin1Char('\n'));
}

// A connection of the test's own holding a transaction open (a lock another program holds).
class OpenTransaction {
public:
    OpenTransaction(const QString& conninfo, const char* statements)
        : m_conn(PQconnectdb(conninfo.toUtf8().constData())) {
        PGresult* result = PQexec(m_conn, statements);
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            qFatal("cannot hold the transaction: %s", PQerrorMessage(m_conn));
        PQclear(result);
    }
    ~OpenTransaction() { PQfinish(m_conn); }
    OpenTransaction(const OpenTransaction&) = delete;
    OpenTransaction& operator=(const OpenTransaction&) = delete;

private:
    PGconn* m_conn;
};

// Runs statements on a network database file with SQLite's own rules (no foreign keys).
void editFile(const QString& path, const QStringList& statements, const QVariantList& values = {}) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editor"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& statement : statements) {
            QVERIFY(q.prepare(statement));
            for (int i = 0; i < int(values.size()) && statement.count(QLatin1Char('?')) > i; ++i)
                q.addBindValue(values[i]);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text() + QStringLiteral(": ") + statement));
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("editor"));
}

QString sequences(const testserver::Database& db) {
    return db.sql(
        QStringLiteral("SELECT string_agg(sequencename || '=' || coalesce(last_value::text, '-'), ','"
                       " ORDER BY sequencename) FROM pg_sequences"));
}

// Names the file accepts, as hostile to SQL and to COPY's text format as they come.
QByteArray hostileJson() {
    return testData(QStringLiteral("platform/objectserver/data/hostile-names.json"));
}

} // namespace

class TestServerStore : public QObject {
    Q_OBJECT

private slots:
    // ---- the same network from the file and from the server ----

    void sameTreeFromBothStores_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("sample") << sampleJson();
        QTest::newRow("hostile names") << hostileJson();
    }

    void sameTreeFromBothStores() {
        QFETCH(QByteArray, json);
        TestDatabase file(json);
        testserver::Database db;
        const ImportResult imported = importDescription(db.server(), json);
        QVERIFY2(imported.ok, qPrintable(imported.error));
        QCOMPARE(listNetworks(db.server()), listNetworks(file.path));
        for (const QString& name : listNetworks(file.path)) {
            QCOMPARE(exportNetwork(db.server(), name), exportNetwork(file.path, name));
            ObjectServer local(file.path);
            ObjectServer remote(db.server(), siteServers());
            const QString fromFile = dump(local, name);
            QVERIFY(fromFile.count(QLatin1Char('\n')) > 3);
            QCOMPARE(dump(remote, name), fromFile);
        }
        // And back: what the server exports, the file imports unchanged.
        TestDatabase again;
        const QString name = listNetworks(file.path).constFirst();
        again.import(exportNetwork(db.server(), name));
        QCOMPARE(exportNetwork(again.path, name), exportNetwork(file.path, name));
    }

    // The pages themselves are compared with the golden files from both stores in the page suite.
    void sketraPageFindsTheServerThroughTheEnvironment() {
        TestDatabase file(sampleJson());
        testserver::Database db;
        QVERIFY(importDescription(db.server(), sampleJson()).ok);
        const QStringList arguments{"--network", "Harbour Office", "--list-paths"};
        const Run local = runProgram(pageTool, QStringList{"--database", file.path} + arguments);
        QCOMPARE(local.status, 0);
        QVERIFY(local.out.size() > 100);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZERVO_SERVER"), db.conninfo);
        const Run remote = runProgram(pageTool, arguments, environment);
        QCOMPARE(remote.err, QString());
        QCOMPARE(remote.out, local.out);
    }

    // The server's tree comes through a cursor, 8192 rows a fetch: one table's rows on either side
    // of a batch's end read as the file's.
    void treeReadAcrossTheCursorsBatches_data() {
        QTest::addColumn<int>("nvs");
        for (const int nvs : {8191, 8192, 8193})
            QTest::newRow(qPrintable(QString::number(nvs))) << nvs;
    }

    void treeReadAcrossTheCursorsBatches() {
        QFETCH(int, nvs);
        GenerateOptions options;
        options.name = QStringLiteral("Batches");
        options.nvs = nvs;
        options.objects = 1; // object_nv holds as many rows
        TestDatabase file;
        QVERIFY(generateNetwork(file.path, options).ok);
        testserver::Database db;
        QVERIFY(generateNetwork(db.server(), options).ok);
        ObjectServer local(file.path);
        ObjectServer remote(db.server(), siteServers());
        const QString fromFile = dump(local, options.name);
        QVERIFY(fromFile.count(QLatin1Char('\n')) > nvs);
        QVERIFY(dump(remote, options.name) == fromFile);
    }

    // Id blocks: each import and push takes its own, and a workstation that has the server open
    // already sees what another process pushed.
    void pushesAndImportsFollowEachOtherAndOpenServersSeeThem() {
        testserver::Database db;
        ObjectServer watcher(db.server(), siteServers());
        watcher.open();
        QCOMPARE(watcher.networks().count(), 0);
        TestDatabase first(sampleJson());
        GenerateOptions options;
        options.name = QStringLiteral("Second");
        options.subsystems = 2, options.depth = 1, options.devices = 3, options.objects = 2, options.nvs = 4;
        TestDatabase second;
        QVERIFY(generateNetwork(second.path, options).ok);
        TestDatabase third(hostileJson());
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "push", first.path}).status, 0);
        QVERIFY(importDescription(db.server(), hostileJson()).ok);
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "push", second.path}).status, 0);
        QStringList all;
        // The interfaces are the server's, shared by all; each network comes back as it went up.
        auto networkOf = [](const QByteArray& json) {
            return QJsonDocument::fromJson(json).object().value(QLatin1String("networks"));
        };
        for (const TestDatabase* file : {&first, &third, &second}) {
            for (const QString& name : listNetworks(file->path)) {
                QCOMPARE(networkOf(exportNetwork(db.server(), name)),
                         networkOf(exportNetwork(file->path, name)));
                all << name;
            }
        }
        QCOMPARE(listNetworks(db.server()), all);
        auto names = [&] {
            QStringList shown;
            for (const Network& network : watcher.networks().items())
                shown << network.name();
            return shown;
        };
        QTRY_COMPARE_WITH_TIMEOUT(names(), all, 20000);
        Network pushed = watcher.networks().item(QStringLiteral("Second"));
        pushed.open();
        ObjectServer local(second.path);
        QCOMPARE(dump(watcher, QStringLiteral("Second")), dump(local, QStringLiteral("Second")));
    }

    // A file's ids are its own: the server numbers the rows again, as many ids as rows, and a push
    // it refuses leaves its sequences where they were.
    void extremeIdsAreNumberedAgainAndARefusedPushMovesNothing() {
        TestDatabase file(sampleJson());
        QStringList before;
        for (const QString& name : listNetworks(file.path))
            before << QString::fromUtf8(exportNetwork(file.path, name));
        const qlonglong lowest = std::numeric_limits<qlonglong>::min();
        const qlonglong highest = std::numeric_limits<qlonglong>::max();
        for (const auto& [end, id] : {std::pair{"min", lowest}, std::pair{"max", highest}}) {
            const QString old = QStringLiteral("(SELECT %1(id) FROM subsystem)").arg(QLatin1String(end));
            editFile(file.path,
                     {QStringLiteral("UPDATE device SET subsystem_id = ? WHERE subsystem_id = %1").arg(old),
                      QStringLiteral("UPDATE subsystem SET parent_id = ? WHERE parent_id = %1").arg(old),
                      QStringLiteral("UPDATE subsystem SET id = ? WHERE id = %1").arg(old)},
                     {id});
        }
        QStringList edited;
        for (const QString& name : listNetworks(file.path))
            edited << QString::fromUtf8(exportNetwork(file.path, name));
        QCOMPARE(edited, before);

        testserver::Database db;
        Run run = runProgram(netdb, {"--server", db.conninfo, "push", file.path});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QStringList fromServer;
        for (const QString& name : listNetworks(file.path))
            fromServer << QString::fromUtf8(exportNetwork(db.server(), name));
        QCOMPARE(fromServer, before);
        QCOMPARE(db.sql(QStringLiteral("SELECT max(id) - min(id) + 1 = count(*) FROM subsystem")),
                 QStringLiteral("t"));

        // One id near the end of the range and a reference to a device the file does not hold.
        TestDatabase broken;
        GenerateOptions options;
        options.name = QStringLiteral("Broken");
        options.devices = 2, options.nvs = 3;
        QVERIFY(generateNetwork(broken.path, options).ok);
        editFile(broken.path,
                 {QStringLiteral("UPDATE nv SET id = ? WHERE id = (SELECT max(id) FROM nv)"),
                  QStringLiteral("UPDATE nv SET device_id = 999999 WHERE id = (SELECT min(id) FROM nv)")},
                 {qlonglong(9223372036854775805)});
        const QString sequencesBefore = sequences(db);
        run = runProgram(netdb, {"--server", db.conninfo, "push", broken.path});
        QCOMPARE(run.status, 1);
        QCOMPARE(sequences(db), sequencesBefore);
        QCOMPARE(listNetworks(db.server()), listNetworks(file.path));
        // The server goes on working for everybody.
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "generate", "After", "--subsystems", "1",
                                    "--devices", "1", "--objects", "1", "--nvs", "3"})
                     .status,
                 0);
        QVERIFY(importDescription(db.server(), hostileJson()).ok);
    }

    // ---- messages ----

    // One way of naming a server: libpq's reason, the service or host:port/database as libpq
    // resolved them, never an empty field.
    void serverMessagesNameTheServerOneWay_data() {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("unknown service") << QStringLiteral("service=nosuch")
                                         << QStringList{"Cannot use the service 'nosuch'", "not found"};
        QTest::newRow("unreadable string")
            << QStringLiteral("host='127.0.0.1 port=1")
            << QStringList{"The connection string cannot be read: unterminated quoted string"};
        QTest::newRow("unknown option") << QStringLiteral("host=127.0.0.1 colour=blue")
                                        << QStringList{"The connection string cannot be read", "\"colour\""};
        QTest::newRow("missing database")
            << QStringLiteral("host=127.0.0.1 port=%1 dbname=nosuch_db").arg(testserver::port())
            << QStringList{QStringLiteral("Cannot connect to the server 127.0.0.1:%1/nosuch_db")
                               .arg(testserver::port()),
                           "does not exist"};
    }

    void serverMessagesNameTheServerOneWay() {
        QFETCH(QString, conninfo);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGSERVICEFILE"), dir.filePath(QStringLiteral("none.conf")));
        environment.insert(QStringLiteral("PGSYSCONFDIR"), dir.path());
        for (const auto& [program, arguments] :
             {std::pair{netdb, QStringList{"--server", conninfo, "list"}},
              std::pair{pageTool, QStringList{"--server", conninfo, "--network", "N", "--list-paths"}}}) {
            const Run run = runProgram(program, arguments, environment);
            QCOMPARE(run.status, 1);
            for (const QString& text : expected)
                QVERIFY2(run.err.contains(text), qPrintable(run.err));
            for (const char* never : {"''", "port :", "(default)", "\n\n"})
                QVERIFY2(!run.err.contains(QLatin1String(never)), qPrintable(run.err));
        }
    }

    void aServiceIsNamedByItsNameAndWhereItLed() {
        testserver::Database db;
        QVERIFY(importDescription(db.server(), sampleJson()).ok);
        QTemporaryDir dir;
        QFile services(dir.filePath(QStringLiteral("services.conf")));
        QVERIFY(services.open(QIODevice::WriteOnly));
        services.write(QStringLiteral("[plant]\nhost=127.0.0.1\nport=%1\ndbname=%2\nuser=zervo\n")
                           .arg(testserver::port(), db.name)
                           .toUtf8());
        services.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGSERVICEFILE"), services.fileName());
        Run run = runProgram(netdb, {"--server", "service=plant", "list"}, environment);
        QCOMPARE(run.out, QByteArray("Harbour Office\nRiverside Warehouse\n"));
        run = runProgram(pageTool, {"--server", "service=plant", "--network", "Nope", "--list-paths"},
                         environment);
        QCOMPARE(run.status, 1);
        QVERIFY2(
            run.err.contains(
                QStringLiteral("\"the service 'plant' (127.0.0.1:%1/%2)\"").arg(testserver::port(), db.name)),
            qPrintable(run.err));
        ObjectServer unopened(
            ServerAddress{QStringLiteral("host=127.0.0.1 port=%1 dbname=plant").arg(testserver::port())},
            siteServers());
        QCOMPARE(unopened.shownName(),
                 QStringLiteral("the server 127.0.0.1:%1/plant").arg(testserver::port()));
    }

    // What the process list and the messages show of an argument that is a connection string.
    void argumentsLoseTheirPasswords_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("shown");
        QTest::newRow("uri") << "postgresql://u:Sec1@h/db"
                             << "postgresql://u:****@h/db";
        QTest::newRow("upper-case scheme") << "POSTGRESQL://u:Sec1@h/db"
                                           << "POSTGRESQL://u:****@h/db";
        QTest::newRow("mixed-case scheme") << "Postgres://u:Sec1@h/db"
                                           << "Postgres://u:****@h/db";
        QTest::newRow("unencoded slash") << "postgresql://zervo:Sup/3rSec1@h/db"
                                         << "postgresql://zervo:**********@h/db";
        QTest::newRow("encoded") << "postgresql://u:S%2Fec1@h/db"
                                 << "postgresql://u:*******@h/db";
        QTest::newRow("query") << "postgresql://h/db?password=Sec1&user=u"
                               << "postgresql://h/db?password=****&user=u";
        QTest::newRow("option value") << "--server=host=h password=Sec1"
                                      << "--server=host=h password=****";
        QTest::newRow("quoted") << "host=h password='a b\\'Sec1'"
                                << "host=h password='*********'";
        QTest::newRow("unreadable") << "host='h password=Sec1"
                                    << "host='h password=****";
        QTest::newRow("not a connection string") << "--list-paths"
                                                 << "--list-paths";
        QTest::newRow("file") << "password.db"
                              << "password.db";
    }

    void argumentsLoseTheirPasswords() {
        QFETCH(QString, argument);
        QFETCH(QString, shown);
        QByteArray bytes = argument.toUtf8();
        hidePassword(bytes.data());
        QCOMPARE(QString::fromUtf8(bytes), shown);
    }

    // ---- the tools ----

    void serverAndDatabaseTogetherIsAUsageError_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("zervo-netdb") << netdb
                                     << QStringList{"--server", "dbname=x", "--database", "x.db", "list"};
        QTest::newRow("sketra-page") << pageTool
                                     << QStringList{"--server",  "dbname=x", "--database",  "x.db",
                                                    "--network", "N",        "--list-paths"};
        QTest::newRow("sketra-page check")
            << pageTool
            << QStringList{"check", "--server", "dbname=x", "--database", "x.db", "--network", "N", "p.html"};
    }

    void serverAndDatabaseTogetherIsAUsageError() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const Run run = runProgram(program, arguments);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(QLatin1String("--server and --database")), qPrintable(run.err));
    }

    void initRefusesADatabaseWithOtherTablesAndAnInitialisedOne() {
        testserver::Database foreign(false);
        QCOMPARE(foreign.sql("CREATE TABLE invoices (id int)"), QString());
        Run run = runProgram(netdb, {"--server", foreign.conninfo, "init"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("invoices")), qPrintable(run.err));
        QCOMPARE(foreign.sql("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"),
                 QStringLiteral("1"));

        testserver::Database fresh(false);
        QCOMPARE(runProgram(netdb, {"--server", fresh.conninfo, "init"}).status, 0);
        run = runProgram(netdb, {"--server", fresh.conninfo, "init"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("already")), qPrintable(run.err));
        QCOMPARE(runProgram(netdb, {"--server", fresh.conninfo, "list"}).out, QByteArray());
    }

    void toolImportsExportsGeneratesAndLists() {
        testserver::Database db;
        const QString sample = QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json");
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "import", sample}).status, 0);
        Run run = runProgram(netdb, {"--server", db.conninfo, "import", sample});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("already holds a network named")), qPrintable(run.err));
        QCOMPARE(runProgram(netdb,
                            {"--server", db.conninfo, "generate", "Synthetic", "--subsystems", "2", "--depth",
                             "1", "--devices", "3", "--objects", "2", "--nvs", "5", "--tavik-every", "2"})
                     .status,
                 0);
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "list"}).out,
                 QByteArray("Harbour Office\nRiverside Warehouse\nSynthetic\n"));
        TestDatabase file(sampleJson());
        GenerateOptions options;
        options.name = QStringLiteral("Synthetic");
        options.subsystems = 2, options.depth = 1, options.devices = 3, options.objects = 2, options.nvs = 5,
        options.tavikEvery = 2;
        QVERIFY(generateNetwork(file.path, options).ok);
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "export", "Synthetic"}).out,
                 exportNetwork(file.path, QStringLiteral("Synthetic")));
    }

    void pushAndPullAreAllOrNothing() {
        TestDatabase file(sampleJson());
        testserver::Database db;
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "push", file.path}).status, 0);
        QCOMPARE(listNetworks(db.server()), listNetworks(file.path));

        // A second file with one new network and one the server holds: nothing of it goes up.
        TestDatabase mixed(sampleJson());
        GenerateOptions options;
        options.name = QStringLiteral("Extra");
        options.nvs = 3;
        QVERIFY(generateNetwork(mixed.path, options).ok);
        Run run = runProgram(netdb, {"--server", db.conninfo, "push", mixed.path});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("Harbour Office")), qPrintable(run.err));
        QCOMPARE(listNetworks(db.server()), listNetworks(file.path));

        TestDatabase down;
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "pull", down.path}).status, 0);
        for (const QString& name : listNetworks(file.path))
            QCOMPARE(exportNetwork(down.path, name), exportNetwork(file.path, name));
        // Pulled again into a file that holds them: refused, the file as it was.
        const QByteArray before = exportNetwork(down.path, QStringLiteral("Harbour Office"));
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "pull", down.path}).status, 1);
        QCOMPARE(listNetworks(down.path), listNetworks(file.path));
        QCOMPARE(exportNetwork(down.path, QStringLiteral("Harbour Office")), before);
    }

    // Push copies the file's rows straight into COPY's text format: every character a name may hold
    // (a control character is refused, see tst_damagedrows) comes out of the server as it went in,
    // backslashes, the end-of-data line and the NULL marker included.
    void pushCopiesEveryCharacterTheFileHolds() {
        TestDatabase file(hostileJson());
        QString every;
        for (char16_t c = 0x20; c < 0x100; ++c) {
            if (c < 0x7F || c > 0x9F)
                every += QChar(c);
        }
        const QStringList texts = {every,
                                   QStringLiteral("\\."),
                                   QStringLiteral("\\N"),
                                   QStringLiteral("\\t\\n"),
                                   QStringLiteral("x\\r\\ny\\"),
                                   QStringLiteral("'); DROP TABLE nv; --\u4e2d\U0001F600")};
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(file.path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            const char* const columns[] = {"subsystem.name", "device.name",    "device.program_id",
                                           "nv.name",        "nv.format_type", "corlex_object.name"};
            for (int i = 0; i < int(std::size(columns)); ++i) {
                const QStringList part = QString::fromLatin1(columns[i]).split(QLatin1Char('.'));
                QVERIFY(
                    q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? || %2 WHERE id = (SELECT min(id) FROM %1)")
                                  .arg(part[0], part[1])));
                q.addBindValue(texts[i % texts.size()]);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        testserver::Database db;
        const ImportResult pushed = pushNetworks(file.path, db.server());
        QVERIFY2(pushed.ok, qPrintable(pushed.error));
        const QString name = listNetworks(file.path).constFirst();
        const QByteArray fromFile = exportNetwork(file.path, name);
        for (const QString& text : texts)
            QVERIFY(QString::fromUtf8(fromFile).contains(
                QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
                    .mid(2)
                    .chopped(2)));
        QCOMPARE(exportNetwork(db.server(), name), fromFile);
        ObjectServer local(file.path);
        ObjectServer remote(db.server(), siteServers());
        QCOMPARE(dump(remote, name), dump(local, name));
    }

    // ---- many workstations ----

    void sameNameImportsAtOnceLetExactlyOneIn() {
        testserver::Database db;
        const QString sample = QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json");
        std::vector<std::unique_ptr<QProcess>> imports;
        for (int i = 0; i < 6; ++i) {
            imports.push_back(std::make_unique<QProcess>());
            imports.back()->start(netdb, {"--server", db.conninfo, "import", sample});
        }
        int won = 0;
        for (auto& process : imports) {
            QVERIFY(process->waitForFinished(60000));
            const QString err = QString::fromUtf8(process->readAllStandardError());
            if (process->exitCode() == 0)
                ++won;
            else
                QVERIFY2(err.contains(QLatin1String("already holds a network named")), qPrintable(err));
        }
        QCOMPARE(won, 1);
        QCOMPARE(listNetworks(db.server()), QStringList({"Harbour Office", "Riverside Warehouse"}));
        TestDatabase file(sampleJson());
        QCOMPARE(exportNetwork(db.server(), QStringLiteral("Harbour Office")),
                 exportNetwork(file.path, QStringLiteral("Harbour Office")));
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
        ObjectServer reader(db.server(), siteServers());
        reader.open();
        int seen = 0;
        auto finished = [&] {
            return std::all_of(imports.begin(), imports.end(),
                               [](const auto& p) { return p->state() == QProcess::NotRunning; });
        };
        for (;;) {
            QCoreApplication::processEvents();
            // Once every import has ended, one more look after the time another workstation's
            // change takes to show: it sees all three.
            const bool ended = finished();
            if (ended)
                QTest::qWait(300);
            seen = 0;
            for (const Network& listed : reader.networks().items()) {
                Network network = listed;
                network.open();
                System system = network.systems().item(1);
                system.open();
                const Collection<Subsystem> top = system.subsystems();
                QCOMPARE(top.count(), 2 + 4);
                int nvs = 0;
                for (int i = 3; i <= top.count(); ++i) {
                    for (const Device& device : top.item(i).appDevices().items())
                        nvs += device.interface().networkVariables().count();
                }
                QCOMPARE(nvs, 4000);
                ++seen;
            }
            if (ended)
                break;
        }
        for (auto& process : imports)
            QCOMPARE(process->exitCode(), 0);
        QCOMPARE(seen, 3);
    }

    void componentAppAddedOnceByEveryWorkstation() {
        testserver::Database db;
        QVERIFY(importDescription(db.server(), sampleJson()).ok);
        ObjectServer first(db.server(), siteServers());
        ObjectServer second(db.server(), siteServers());
        auto appsOf = [](ObjectServer& server) {
            server.open();
            Network network = server.networks().item(QStringLiteral("Harbour Office"));
            network.open();
            System system = network.systems().item(1);
            system.open(); // no lock on a server: both workstations hold the system open
            return system.componentApps();
        };
        ComponentApps a = appsOf(first);
        ComponentApps b = appsOf(second);
        const int before = a.count();
        // Both looked and found none; both add.
        ComponentApp added = a.add(QStringLiteral("Web page"), QStringLiteral("Kalvex.Page"), 3);
        added.setCommand(23);
        QCOMPARE(errorOf([&] { b.add(QStringLiteral("Web page"), QStringLiteral("Kalvex.Page"), 3); },
                         errors::EntryExists)
                     .contains(QLatin1String("Web page")),
                 true);
        QCOMPARE(b.count(), before + 1);
        QCOMPARE(b.item(before + 1).command(), 23);
    }

    // ---- faults ----

    void unreachableServerFailsInBoundedTimeNamingIt() {
        // Accepts connections and never answers: the wait is what connect_timeout bounds.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString conninfo =
            QStringLiteral("host=127.0.0.1 port=%1 dbname=plant user=u connect_timeout=2")
                .arg(silent.serverPort());
        QElapsedTimer timer;
        timer.start();
        const Run run = runProgram(netdb, {"--server", conninfo, "list"});
        QCOMPARE(run.status, 1);
        QVERIFY(timer.elapsed() < 8000);
        QVERIFY2(run.err.contains(QLatin1String("127.0.0.1")) &&
                     run.err.contains(QString::number(silent.serverPort())) &&
                     run.err.contains(QLatin1String("plant")) && run.err.contains(QLatin1String("timeout")),
                 qPrintable(run.err));

        // While it waits, the process list shows the connection string without its password.
        QProcess waiting;
        waiting.start(netdb, {"--server", conninfo + QStringLiteral(" password=Hidden0Secret"), "list"});
        QVERIFY(waiting.waitForStarted());
        QTest::qWait(1000);
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(waiting.processId()));
        QVERIFY(commandLine.open(QIODevice::ReadOnly));
        const QByteArray shown = commandLine.readAll();
        QVERIFY2(shown.contains("password=*") && !shown.contains("Hidden0Secret"), shown.constData());
        QVERIFY(waiting.waitForFinished(20000));
        QVERIFY(!waiting.readAllStandardError().contains("Hidden0Secret"));

        // Nobody listening: refused at once, with the reason.
        const quint16 port = silent.serverPort();
        silent.close();
        ObjectServer server(ServerAddress{QStringLiteral("host=127.0.0.1 port=%1 dbname=plant").arg(port)},
                            siteServers());
        const QString error = errorOf([&] { server.open(); }, errors::DatabaseInvalid);
        QVERIFY2(error.contains(QLatin1String("refused")) && error.contains(QLatin1String("plant")),
                 qPrintable(error));
        QVERIFY(!server.isOpen());
    }

    // Nothing in the string or the environment bounds the wait: the program's own default does.
    void silentServerWithoutAnyTimeoutFailsWithinTheDefault() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("PGCONNECT_TIMEOUT"));
        const QString conninfo =
            QStringLiteral("host=127.0.0.1 port=%1 dbname=plant user=u").arg(silent.serverPort());
        // While it waits, the process list shows no password, whatever the scheme's letter case.
        QProcess waiting;
        waiting.setProcessEnvironment(environment);
        waiting.start(
            netdb,
            {"--server",
             QStringLiteral("POSTGRESQL://u:Hidden0Secret@127.0.0.1:%1/plant").arg(silent.serverPort()),
             "list"});
        QVERIFY(waiting.waitForStarted());
        QTest::qWait(1000);
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(waiting.processId()));
        QVERIFY(commandLine.open(QIODevice::ReadOnly));
        const QByteArray shown = commandLine.readAll();
        QVERIFY2(shown.contains("u:*************@") && !shown.contains("Hidden0Secret"), shown.constData());
        const Run run = runProgram(netdb, {"--server", conninfo, "list"}, environment);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("timeout")) &&
                     run.err.contains(QStringLiteral("127.0.0.1:%1/plant").arg(silent.serverPort())),
                 qPrintable(run.err));
        QVERIFY(waiting.waitForFinished(60000));
        QCOMPARE(waiting.exitCode(), 1);
        QVERIFY(!waiting.readAllStandardError().contains("Hidden0Secret"));
    }

    // A backend that stops answering once connected (kill -STOP) is given up after the bound, with
    // the reason; the next question connects again.
    void stoppedBackendIsGivenUpAndTheNextQuestionConnectsAgain() {
        testserver::Database db;
        QVERIFY(importDescription(db.server(), sampleJson()).ok);
        qputenv("ZERVO_SERVER_TIMEOUT", "2");
        const auto restore = qScopeGuard([] { qunsetenv("ZERVO_SERVER_TIMEOUT"); });
        ObjectServer server(db.server(), siteServers());
        server.open();
        Network network = server.networks().item(QStringLiteral("Harbour Office"));
        network.open();
        System system = network.systems().item(1);
        system.open();
        const qint64 backend =
            testserver::run(testserver::adminConninfo(),
                            QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = '%1'"
                                           " AND application_name = 'zervo'")
                                .arg(db.name))
                .toLongLong();
        QVERIFY(backend > 0);
        QCOMPARE(::kill(pid_t(backend), SIGSTOP), 0);
        const auto resume = qScopeGuard([&] { ::kill(pid_t(backend), SIGCONT); });
        const QString error = errorOf([&] { system.subsystems(); }, errors::ConnectionLost);
        QVERIFY2(error.contains(QLatin1String("did not answer for 2 s")) && error.contains(db.name) &&
                     !error.contains(QLatin1String("nothing was changed")),
                 qPrintable(error));
        ::kill(pid_t(backend), SIGCONT);
        QCOMPARE(system.subsystems().count() > 2, true);
    }

    // A statement held up by another program's lock: a read is given up after the bound, an import
    // after the lock's (half of it), each saying why.
    void heldLocksEndInBoundedTimeSayingWhy() {
        testserver::Database db;
        QVERIFY(importDescription(db.server(), sampleJson()).ok);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZERVO_SERVER_TIMEOUT"), QStringLiteral("4"));
        {
            OpenTransaction holder(db.conninfo, "BEGIN; LOCK TABLE nv IN ACCESS EXCLUSIVE MODE");
            const Run run =
                runProgram(pageTool, {"--server", db.conninfo, "--network", "Harbour Office", "--list-paths"},
                           environment);
            QVERIFY2(run.status == 1, qPrintable(run.err));
            QVERIFY2(run.err.contains(QLatin1String("did not answer for 4 s")), qPrintable(run.err));
            QCOMPARE(run.out, QByteArray());
        }
        {
            // Every write ends on the one row of zervo_schema: a stalled import holds it.
            OpenTransaction holder(db.conninfo, "BEGIN; UPDATE zervo_schema SET generation = generation");
            const Run run = runProgram(netdb,
                                       {"--server", db.conninfo, "generate", "Waiting", "--subsystems", "1",
                                        "--devices", "1", "--objects", "1", "--nvs", "2"},
                                       environment);
            QCOMPARE(run.status, 1);
            QVERIFY2(run.err.contains(QLatin1String("in use by another program and stayed busy for 2 s")) &&
                         run.err.contains(QLatin1String("nothing was changed.")),
                     qPrintable(run.err));
        }
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "generate", "Waiting", "--subsystems", "1",
                                    "--devices", "1", "--objects", "1", "--nvs", "2"})
                     .status,
                 0);
    }

    void passwordsAreNeverShown() {
        testserver::Database db;
        const QString wrong = QStringLiteral("Wr0ng'Secret\\x");
        const QString quoted = QString(wrong)
                                   .replace(QLatin1String("\\"), QLatin1String("\\\\"))
                                   .replace(QLatin1String("'"), QLatin1String("\\'"));
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(wrong));
        // A connection string and what it fails with.
        const std::pair<QString, QString> conninfos[] = {
            {db.asRole(QStringLiteral("secured"), QStringLiteral("password='%1'").arg(quoted)),
             QStringLiteral("password authentication failed")},
            {QStringLiteral("postgresql://secured:%1@127.0.0.1:%2/%3")
                 .arg(encoded, testserver::port(), db.name),
             QStringLiteral("password authentication failed")},
            {QStringLiteral("POSTGRESQL://secured:%1@127.0.0.1:%2/%3")
                 .arg(encoded, testserver::port(), db.name),
             QStringLiteral("password authentication failed")},
            // libpq would read the part after the '/' as the database name: refused, never shown.
            {QStringLiteral("postgresql://secured:Sup/3rSecret@127.0.0.1:%1/%2")
                 .arg(testserver::port(), db.name),
             QStringLiteral("cannot be read")},
        };
        for (const auto& [conninfo, reason] : conninfos) {
            for (const auto& [program, arguments] :
                 {std::pair{netdb, QStringList{"--server", conninfo, "list"}},
                  std::pair{pageTool, QStringList{"--server", conninfo, "--network", "N", "--list-paths"}},
                  std::pair{pageTool,
                            QStringList{"check", "--server", conninfo, "--network", "N", "page.html"}}}) {
                const Run run = runProgram(program, arguments);
                QVERIFY(run.status != 0);
                if (!arguments.contains(QLatin1String("check")))
                    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
                QVERIFY2(!run.err.contains(QLatin1String("Secret")) && !run.out.contains("Secret") &&
                             !run.err.contains(QLatin1String("3rS")) &&
                             !run.err.contains(QLatin1String("Sup")),
                         qPrintable(run.err));
            }
            ObjectServer server(ServerAddress{conninfo}, siteServers());
            QVERIFY(!server.shownName().contains(QLatin1String("Secret")));
            const QString error = errorOf([&] { server.open(); }, errors::DatabaseInvalid);
            QVERIFY2(!error.contains(QLatin1String("Secret")), qPrintable(error));
        }

        // The right password through libpq's own file works, and the role holds no rights yet.
        QTemporaryDir dir;
        QFile pass(dir.filePath(QStringLiteral("pgpass")));
        QVERIFY(pass.open(QIODevice::WriteOnly));
        pass.write(QStringLiteral("127.0.0.1:%1:*:secured:%2\n")
                       .arg(testserver::port(), testserver::securedPassword())
                       .toUtf8());
        pass.close();
        pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSFILE"), pass.fileName());
        const Run run =
            runProgram(netdb, {"--server", db.asRole(QStringLiteral("secured")), "list"}, environment);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("permission denied")), qPrintable(run.err));
    }

    void userWithoutRightsGetsTheServersReason() {
        testserver::Database db;
        QVERIFY(importDescription(db.server(), sampleJson()).ok);
        ObjectServer server(ServerAddress{db.asRole(QStringLiteral("outsider"))}, siteServers());
        const QString error = errorOf([&] { server.open(); }, errors::DatabaseFailure);
        QVERIFY2(error.contains(QLatin1String("permission denied for table zervo_schema")),
                 qPrintable(error));
        const Run run = runProgram(netdb, {"--server", db.asRole(QStringLiteral("outsider")), "import",
                                           QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json")});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("permission denied")), qPrintable(run.err));
    }

    void serverGoingAwayMidScanEndsTheScanAndTheNextOpeningWorks() {
        testserver::Database db;
        GenerateOptions options;
        options.name = QStringLiteral("Big");
        options.subsystems = 4, options.devices = 50, options.nvs = 60;
        QVERIFY(generateNetwork(db.server(), options).ok);
        ObjectServer server(db.server(), siteServers());
        server.open();
        Network network = server.networks().item(QStringLiteral("Big"));
        network.open();
        System system = network.systems().item(1);
        system.open();
        bool killed = false;
        server.setWhileReading([&] {
            if (!killed)
                testserver::run(db.conninfo,
                                QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                               " WHERE datname = '%1' AND pid <> pg_backend_pid()")
                                    .arg(db.name));
            killed = true;
        });
        const QString error = errorOf([&] { system.subsystems(); }, errors::ConnectionLost);
        // A read changes nothing, so it does not say so.
        QVERIFY2(error.contains(QLatin1String("connection")) &&
                     !error.contains(QLatin1String("nothing was changed")),
                 qPrintable(error));
        QVERIFY(killed);
        // The same server connects again at its next question; the tree is whole.
        const Collection<Subsystem> top = system.subsystems();
        QCOMPARE(top.count(), 2 + 4);
        QCOMPARE(top.item(3).appDevices().item(50).interface().networkVariables().count(), 60);
    }

    void serverGoingAwayMidImportLeavesNothing() {
        testserver::Database db;
        QProcess import;
        import.start(netdb, {"--server", db.conninfo, "generate", "Huge", "--subsystems", "10", "--devices",
                             "100", "--objects", "3", "--nvs", "100"});
        QElapsedTimer timer;
        timer.start();
        QString killed;
        while (killed != QLatin1String("t") && timer.elapsed() < 60000 &&
               import.state() != QProcess::NotRunning) {
            killed = testserver::run(db.conninfo,
                                     QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                                    " WHERE datname = '%1' AND query LIKE 'COPY nv%' LIMIT 1")
                                         .arg(db.name));
            QTest::qWait(5);
        }
        QCOMPARE(killed, QStringLiteral("t"));
        QVERIFY(import.state() == QProcess::NotRunning || import.waitForFinished(60000));
        QCOMPARE(import.exitCode(), 1);
        const QString err = QString::fromUtf8(import.readAllStandardError());
        QVERIFY2(err.contains(QLatin1String("connection")) &&
                     err.contains(QLatin1String("nothing was changed.")),
                 qPrintable(err));
        QCOMPARE(listNetworks(db.server()), QStringList());
        QCOMPARE(db.sql("SELECT count(*) FROM nv"), QStringLiteral("0"));
        // The next opening connects and imports.
        QCOMPARE(runProgram(netdb, {"--server", db.conninfo, "generate", "Huge", "--subsystems", "1",
                                    "--devices", "1", "--objects", "1", "--nvs", "3"})
                     .status,
                 0);
    }

    // A pull that fails leaves nothing where the file would have been, whichever side failed.
    void failedPullsLeaveNoFileAndBlameTheRightSide() {
        testserver::Database db;
        QVERIFY(importDescription(db.server(), sampleJson()).ok);
        GenerateOptions options;
        options.name = QStringLiteral("Bulk");
        options.devices = 20, options.nvs = 50;
        QVERIFY(generateNetwork(db.server(), options).ok);
        QTemporaryDir dir;

        // Onto a full disk: a file system of its own, in a mount namespace of its own.
        const QString full = dir.filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(full));
        const Run onFull = runProgram(
            QStringLiteral("unshare"),
            {"-m", "sh", "-c",
             "mount -t tmpfs -o size=96k none \"$1\" || exit 99; \"$2\" --server \"$3\" pull \"$1/new.db\"; "
             "status=$?; ls -A \"$1\"; exit $status",
             "sh", full, netdb, db.conninfo});
        QVERIFY2(onFull.status == 1, qPrintable(onFull.err));
        QCOMPARE(onFull.out, QByteArray()); // nothing left in the folder
        QVERIFY2(onFull.err.contains(QLatin1String("new.db")) && onFull.err.contains(QLatin1String("full")),
                 qPrintable(onFull.err));

        // The server's rows damaged: the server is named, the file untouched.
        QCOMPARE(db.sql(QStringLiteral(
                     "UPDATE device SET subsystem_id = (SELECT min(id) FROM subsystem WHERE"
                     " network_id = (SELECT max(id) FROM network)) WHERE id = (SELECT min(id) FROM device)")),
                 QString());
        const QString target = dir.filePath(QStringLiteral("target.db"));
        const Run run = runProgram(netdb, {"--server", db.conninfo, "pull", target});
        QCOMPARE(run.status, 1);
        QVERIFY2(!run.err.contains(target) && run.err.contains(db.name), qPrintable(run.err));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // ---- remote access of a server made for the file ----

    void remoteAccessMovesToTheConfiguredServer() {
        TestDatabase file(sampleJson());
        testserver::Database db;
        GenerateOptions options;
        options.name = QStringLiteral("Remote only");
        QVERIFY(generateNetwork(db.server(), options).ok);
        ObjectServer server(file.path);
        server.setSiteStores(&siteServers());
        server.setRemoteAccess(true);
        EnvironmentGuard configured("ZERVO_SERVER");
        configured.unset();
        QVERIFY(errorOf([&] { server.open(); }, errors::NoServer).contains(QLatin1String("ZERVO_SERVER")));
        configured.set(db.conninfo.toUtf8());
        server.open();
        QCOMPARE(server.networks().item(1).name(), QStringLiteral("Remote only"));
        server.close();
        server.setRemoteAccess(false);
        server.open();
        QCOMPARE(server.networks().item(1).name(), QStringLiteral("Harbour Office"));
    }
};

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_serverstore.moc"
