// Rows no import writes (a file made by another program, a server's table changed by hand): the
// tree's reader, export and push refuse them alike with one message that names the database and
// the row, from the file and from the site server, and a refused push leaves the server as it was.

#include "objectserver.h"
#include "testdatabase.h"
#include "testserver.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace objectserver;

namespace {

// The page tool is run as a separate process, so its exit status and both output streams can be
// checked.
const QString pageTool = QStringLiteral(SKETRA_BIN_DIR "/sketra-page");

// "Other" comes first, so that its subsystem has a smaller id than every one of "Plant"; Plant
// nests "L1" to "L100", as deep as an import allows, and "Annex" comes after them.
QByteArray fixtureJson() {
    // Starts with L1 and then opens one level per pass, each Ln as the only subsystem of the one
    // before it, for 99 openings up to L100.
    QByteArray chain = R"({"name": "L1")";
    for (int level = 2; level <= 100; ++level)
        chain += R"(, "subsystems": [{"name": "L)" + QByteArray::number(level) + "\"";
    // The 99 ']' become 99 "}]", each closing one level's object and its array, from L100 back to
    // L2; the last '}' closes L1. With only L2, for example, the chain reads {"name": "L1",
    // "subsystems": [{"name": "L2"}]}.
    chain += QByteArray(99, ']').replace("]", "}]") + '}';
    // Relay has two NVs and an object, Switch, listing nviRelay; Probe has one NV; Hall nests
    // Wing, which nests Bay; the damage rows below aim at exactly these rows.
    return R"({"networks": [{"name": "Other", "subsystems": [{"name": "Elsewhere"}]},
      {"name": "Plant", "subsystems": [
        {"name": "Hall", "devices": [
           {"name": "Relay", "programId": "P1", "subnetId": 1, "nodeId": 2,
            "nvs": [{"name": "nviRelay", "direction": 0, "selector": 5, "priority": true},
                    {"name": "nvoRelay", "direction": 1, "index": 1}],
            "objects": [{"name": "Switch", "nvs": ["nviRelay"]}]},
           {"name": "Probe", "nvs": [{"name": "nvoProbe", "direction": 1, "length": 2}]}],
         "subsystems": [{"name": "Wing", "subsystems": [{"name": "Bay"}]}]},
        )" +
           chain + R"(,
        {"name": "Annex"}]}]})";
}

// qFatal ends the whole run if the sample is missing, since each push check needs a server that
// already holds data.
QByteArray sampleJson() {
    QFile file(QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no sample network");
    return file.readAll();
}

// status stays -1 when the program did not exit normally, for example when it crashed.
struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

// The 120-second limit ends the whole run through qFatal instead of leaving a hung program
// blocking the test.
Run runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        qFatal("%s did not finish", qPrintable(program));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// Statements apart by ';', on one connection; a line end starts another, which sees a table
// definition the statements before it changed.
void damageFile(const QString& path, const QString& statements) {
    // Each line gets its own connection named "damage", removed only after the inner block has
    // destroyed db and q, so a line sees the schema the lines before it changed; splitting on ';'
    // means a statement cannot hold ';' inside a literal.
    for (const QString& batch : statements.split(u'\n', Qt::SkipEmptyParts)) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const QString& statement : batch.split(u';', Qt::SkipEmptyParts))
                QVERIFY2(q.exec(statement), qPrintable(statement + u' ' + q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    }
}

// Returns the first column of the first row as text, or an empty string when opening, running the
// query or finding a row fails.
QString fileValue(const QString& path, const QString& select) {
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("value"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(select) && q.next())
                value = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("value"));
    return value;
}

// The tree as a window asks for it.
void readTree(ObjectServer& server) {
    server.open();
    Network network = server.networks().item(QStringLiteral("Plant"));
    network.open();
    System system = network.systems().item(1);
    system.open();
    // Opening the server, network and system comes first; subsystems() is the step that reads the
    // tree's rows, so a damaged row is reported from this sequence.
    system.subsystems();
}

// Every row count, the generation and every id sequence of the server.
const QString serverState = QStringLiteral(
    "SELECT concat_ws(',', (SELECT count(*) FROM network), (SELECT count(*) FROM network_interface),"
    " (SELECT count(*) FROM subsystem), (SELECT count(*) FROM device), (SELECT count(*) FROM nv),"
    " (SELECT count(*) FROM corlex_object), (SELECT count(*) FROM object_nv),"
    " (SELECT count(*) FROM component_app), (SELECT generation FROM zervo_schema),"
    " (SELECT string_agg(sequencename || '=' || coalesce(last_value, 0), ' ' ORDER BY sequencename)"
    " FROM pg_sequences))");

} // namespace

class TestDamagedRows : public QObject {
    Q_OBJECT

private slots:
    void damagedRowsAreRefusedByEveryReader_data() {
        QTest::addColumn<QString>("fileDamage");
        // Used for the file-only rows, whose values the server's columns would not accept.
        QTest::addColumn<QString>("serverDamage"); // empty: the server's column types rule it out
        QTest::addColumn<QString>("table");        // empty: the nesting is refused
        QTest::addColumn<QString>("row");          // the id of the row named, asked before the damage

        // Ids are looked up by name, and before any damage, because several statements rename the
        // row or set its name to NULL.
        const QString hall = QStringLiteral("SELECT id FROM subsystem WHERE name = 'Hall'");
        const QString wing = QStringLiteral("SELECT id FROM subsystem WHERE name = 'Wing'");
        const QString bay = QStringLiteral("SELECT id FROM subsystem WHERE name = 'Bay'");
        const QString relay = QStringLiteral("SELECT id FROM device WHERE name = 'Relay'");
        const QString probe = QStringLiteral("SELECT id FROM device WHERE name = 'Probe'");
        const QString nviRelay = QStringLiteral("SELECT id FROM nv WHERE name = 'nviRelay'");
        const QString nvoRelay = QStringLiteral("SELECT id FROM nv WHERE name = 'nvoRelay'");
        const QString nvoProbe = QStringLiteral("SELECT id FROM nv WHERE name = 'nvoProbe'");
        const QString object = QStringLiteral("SELECT id FROM corlex_object WHERE name = 'Switch'");
        // The same statement damages the file and the server; the row's id is read separately from
        // each store.
        auto both = [](const char* name, const QString& statement, const char* table, const QString& row) {
            QTest::newRow(name) << statement << statement << QString::fromLatin1(table) << row;
        };
        // The server part of the test is skipped for these rows.
        auto fileOnly = [](const char* name, const QString& statement, const char* table, const QString& row) {
            QTest::newRow(name) << statement << QString() << QString::fromLatin1(table) << row;
        };

        // The order of the tree.
        both("self-parented subsystem", "UPDATE subsystem SET parent_id = id WHERE name = 'Wing'", "subsystem",
             wing);
        // Bay sits below Wing, which sits below Hall, so making Bay Hall's parent closes the loop
        // Hall, Bay, Wing, Hall; Hall is the row named.
        both("parent after its child (a cycle)",
             "UPDATE subsystem SET parent_id = (SELECT id FROM subsystem WHERE name = 'Bay') WHERE name = 'Hall'",
             "subsystem", hall);
        // Elsewhere belongs to the network Other, not to Plant.
        both("parent in another network",
             "UPDATE subsystem SET parent_id = (SELECT id FROM subsystem WHERE name = 'Elsewhere')"
             " WHERE name = 'Bay'",
             "subsystem", bay);
        both("device in another network's subsystem",
             "UPDATE device SET subsystem_id = (SELECT id FROM subsystem WHERE name = 'Elsewhere')"
             " WHERE name = 'Probe'",
             "device", probe);
        // Switch belongs to Relay while nvoProbe belongs to Probe; the row named is the object,
        // not the added link row.
        both("object listing another device's NV",
             "INSERT INTO object_nv (object_id, position, nv_id) SELECT o.id, 1, n.id FROM corlex_object o, nv n"
             " WHERE o.name = 'Switch' AND n.name = 'nvoProbe'",
             "object_nv", object);
        // L1 is at level 1 and L100 at level 100, so Annex under L100 lands at level 101; the
        // empty table selects the nesting message, which names no row.
        both("nested 101 deep",
             "UPDATE subsystem SET parent_id = (SELECT id FROM subsystem WHERE name = 'L100') WHERE name = 'Annex'",
             "", QString());

        // Names and texts.
        QTest::newRow("tab in a subsystem name")
            << "UPDATE subsystem SET name = 'Wi' || char(9) || 'ng' WHERE name = 'Wing'"
            << "UPDATE subsystem SET name = 'Wi' || chr(9) || 'ng' WHERE name = 'Wing'" << "subsystem" << wing;
        // The file takes SQLite's char() and the server PostgreSQL's chr(), so this row gives the
        // two stores different statements.
        QTest::newRow("line feed in an NV name")
            << "UPDATE nv SET name = 'nvo' || char(10) || 'Probe' WHERE name = 'nvoProbe'"
            << "UPDATE nv SET name = 'nvo' || chr(10) || 'Probe' WHERE name = 'nvoProbe'" << "nv" << nvoProbe;
        QTest::newRow("escape sequence in a program ID")
            << "UPDATE device SET program_id = char(27) || '[31m' WHERE name = 'Relay'"
            << "UPDATE device SET program_id = chr(27) || '[31m' WHERE name = 'Relay'" << "device" << relay;
        // The file's table declares the name NOT NULL, so the first line edits the stored CREATE
        // statement under writable_schema, and the line break lets the UPDATE run on a connection
        // that reads the changed definition; the server drops the constraint with ALTER TABLE
        // instead.
        QTest::newRow("NULL object name")
            << "PRAGMA writable_schema = ON;"
               "UPDATE sqlite_master SET sql = replace(sql, 'name TEXT NOT NULL', 'name TEXT')"
               " WHERE name = 'corlex_object'\n"
               "UPDATE corlex_object SET name = NULL WHERE name = 'Switch'"
            << "ALTER TABLE corlex_object ALTER COLUMN name DROP NOT NULL;"
               "UPDATE corlex_object SET name = NULL WHERE name = 'Switch'"
            << "corlex_object" << object;
        both("empty device name", "UPDATE device SET name = '' WHERE name = 'Probe'", "device", probe);
        // A text in the priority column that the reader cannot give back as a JSON flag.
        both("flag that is no JSON value", "UPDATE nv SET priority = 'yes please' WHERE name = 'nviRelay'", "nv",
             nviRelay);

        // Numbers: the file's columns take any value.
        fileOnly("text in an integer column", "UPDATE device SET subnet_id = 'abc' WHERE name = 'Relay'", "device",
                 relay);
        // The value is above 2^32, so no 32-bit integer can hold it.
        fileOnly("index past 32 bits", "UPDATE nv SET nv_index = 1099511627777 WHERE name = 'nvoRelay'", "nv",
                 nvoRelay);
        // One below -2^31, the lowest value a 32-bit signed integer holds.
        fileOnly("lowest 32-bit integer less one", "UPDATE nv SET direction = -2147483649 WHERE name = 'nvoRelay'",
                 "nv", nvoRelay);
        fileOnly("real in an integer column", "UPDATE nv SET selector = 2.75 WHERE name = 'nviRelay'", "nv",
                 nviRelay);
        fileOnly("blob in an integer column", "UPDATE nv SET length = x'3132' WHERE name = 'nvoProbe'", "nv",
                 nvoProbe);
        // A reference holding text instead of a row id.
        fileOnly("text in a reference", "UPDATE nv SET device_id = 'x' WHERE name = 'nvoProbe'", "nv", nvoProbe);
    }

    void damagedRowsAreRefusedByEveryReader() {
        QFETCH(QString, fileDamage);
        QFETCH(QString, serverDamage);
        QFETCH(QString, table);
        QFETCH(QString, row);
        // --list-paths writes one path per line for the network Plant; the damage cases expect
        // none of it.
        const QStringList listPaths{"--network", "Plant", "--list-paths"};

        // The file: the tree, sketra-page and export give one message.
        TestDatabase file(fixtureJson());
        // The id is taken before the damage, whose statement may rename the row or null its name.
        const QString fileRow = row.isEmpty() ? QString() : fileValue(file.path, row);
        damageFile(file.path, fileDamage);
        const QString subject = QStringLiteral("The network database '%1'").arg(file.path);
        const QString expected = table.isEmpty()
                                     ? subject + QStringLiteral(" nests subsystems more than 100 deep.")
                                     : subject + QStringLiteral(" is inconsistent (%1 row %2).").arg(table, fileRow);
        {
            // The ObjectServer lives in its own scope, so it is gone before export and the page
            // tool open the same file.
            ObjectServer server(file.path);
            QCOMPARE(errorOf([&] { readTree(server); }, errors::DatabaseFailure), expected);
        }
        QCOMPARE(errorOf([&] { exportNetwork(file.path, QStringLiteral("Plant")); }, errors::DatabaseFailure),
                 expected);
        // The tool must exit with 1 and write nothing to stdout, so no partial path list appears
        // before the refusal.
        const Run page = runProgram(pageTool, QStringList{"--database", file.path} + listPaths);
        QCOMPARE(page.status, 1);
        QCOMPARE(page.out, QByteArray());
        QVERIFY2(page.err.contains(expected), qPrintable(page.err));

        // Push refuses it with the same message; the server keeps what it held, ids included.
        testserver::Database db;
        QVERIFY(importDescription(db.server(), sampleJson()).ok);
        // PostgreSQL sequences do not roll back, so including their last values catches a refused
        // push that inserted rows and rolled them back.
        const QString before = db.sql(serverState);
        const ImportResult pushed = pushNetworks(file.path, db.server());
        QVERIFY(!pushed.ok);
        QCOMPARE(pushed.error, expected);
        QCOMPARE(db.sql(serverState), before);

        // The server's column types keep this damage out, so only the file is tested.
        if (serverDamage.isEmpty())
            return;
        // The same damage on the server: the same message, naming the server's database.
        const ImportResult imported = importDescription(db.server(), fixtureJson());
        QVERIFY2(imported.ok, qPrintable(imported.error));
        const QString serverRow = row.isEmpty() ? QString() : db.sql(row);
        // The damaging statement returns no rows, so db.sql() yields an empty string.
        QCOMPARE(db.sql(serverDamage), QString());
        ObjectServer server(db.server(), siteServers());
        server.open();
        QString shown = server.shownName();
        QVERIFY2(shown.contains(db.name), qPrintable(shown));
        // The message starts with the shown name, so its first letter is raised to begin the
        // sentence.
        shown[0] = shown[0].toUpper();
        const QString fromServer =
            table.isEmpty() ? shown + QStringLiteral(" nests subsystems more than 100 deep.")
                            : shown + QStringLiteral(" is inconsistent (%1 row %2).").arg(table, serverRow);
        QCOMPARE(errorOf([&] { readTree(server); }, errors::DatabaseFailure), fromServer);
        QCOMPARE(errorOf([&] { exportNetwork(db.server(), QStringLiteral("Plant")); }, errors::DatabaseFailure),
                 fromServer);
        // The tool reaches the server through its connection string and must refuse the same way
        // it refused the file.
        const Run remote = runProgram(pageTool, QStringList{"--server", db.conninfo} + listPaths);
        QCOMPARE(remote.status, 1);
        QCOMPARE(remote.out, QByteArray());
        QVERIFY2(remote.err.contains(fromServer), qPrintable(remote.err));
    }

    // The undamaged fixture reads whole from both stores, the deepest nesting included.
    void theFixtureItselfReads() {
        TestDatabase file(fixtureJson());
        // The undamaged fixture gives four paths, so the empty output in the damage cases comes
        // from the refusal, not from a network that lists nothing.
        const Run page = runProgram(pageTool, {"--database", file.path, "--network", "Plant", "--list-paths"});
        QCOMPARE(page.status, 0);
        QCOMPARE(page.out.count('\n'), 4);
        {
            ObjectServer server(file.path);
            server.open();
            Network network = server.networks().item(QStringLiteral("Plant"));
            network.open();
            System system = network.systems().item(1);
            system.open();
            // L100 must be found at the hundredth level with L99 as its parent, so the full chain
            // was read.
            const std::optional<Subsystem> deepest = system.subsystems().item(1).findSubsystem(QStringLiteral("L100"));
            QVERIFY(deepest);
            QCOMPARE(deepest->parent().name(), QStringLiteral("L99"));
        }
        testserver::Database db;
        const ImportResult pushed = pushNetworks(file.path, db.server());
        QVERIFY2(pushed.ok, qPrintable(pushed.error));
        // The push went into an empty server, and equal exports show that it kept the whole
        // network, the deep chain included.
        QCOMPARE(exportNetwork(db.server(), QStringLiteral("Plant")), exportNetwork(file.path, QStringLiteral("Plant")));
    }
};

QTEST_GUILESS_MAIN(TestDamagedRows)
#include "tst_damagedrows.moc"
