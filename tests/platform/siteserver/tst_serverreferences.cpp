// The references between the site server's tables, checked once per statement: refused as a
// foreign key refuses them, safe against a removal running beside an import, and an older
// server's foreign keys replaced by a push when its tables let it.

#include "networkgenerator.h"
#include "objectserver.h"
#include "testdatabase.h"
#include "testserver.h"

#include <QJsonDocument>
#include <QtTest>

using namespace objectserver;

namespace {

// Reads the sample network from the source tree. A missing file aborts the whole run with qFatal
// rather than failing one test, so no test runs against an empty network.
QByteArray sampleJson() {
    QFile file(QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no sample network");
    return file.readAll();
}

// A connection of the test's own, for a transaction left open or a statement left running.
class Connection {
public:
    // A failed connection aborts the run instead of failing the single test.
    explicit Connection(const QString& conninfo)
        : m_conn(PQconnectdb(conninfo.toUtf8().constData())) {
        if (PQstatus(m_conn) != CONNECTION_OK)
            qFatal("cannot connect: %s", PQerrorMessage(m_conn));
    }
    ~Connection() { PQfinish(m_conn); }
    // The destructor finishes the owned handle, so a copy would finish it a second time.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one or more statements separated by semicolons and waits for them. PQexec reports only
    // the last statement's status, and anything but a command without rows aborts the whole run.
    // So a final statement that returns rows, such as a SELECT, would abort too.
    void exec(const QString& statements) {
        PGresult* result = PQexec(m_conn, statements.toUtf8().constData());
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            qFatal("%s: %s", qPrintable(statements), PQresultErrorMessage(result));
        PQclear(result);
    }
    // Queues the statement without waiting for it. Its results must be drained with outcome before
    // the connection takes another statement.
    void send(const QString& statement) {
        if (!PQsendQuery(m_conn, statement.toUtf8().constData()))
            qFatal("cannot send: %s", PQerrorMessage(m_conn));
    }
    // PQconsumeInput reads whatever the server has sent so far. Without it, PQisBusy would keep
    // reporting the statement as running after it ended.
    bool running() {
        PQconsumeInput(m_conn);
        return PQisBusy(m_conn);
    }
    // The outcome of what was sent: "" or its error.
    QString outcome() {
        // PQgetResult blocks until the sent statement ends, and the loop drains every result so
        // the connection can be used again. Only the last fatal error is kept, so a statement that
        // succeeded yields an empty string.
        QString error;
        while (PGresult* result = PQgetResult(m_conn)) {
            if (PQresultStatus(result) == PGRES_FATAL_ERROR)
                error = QString::fromUtf8(PQresultErrorMessage(result));
            PQclear(result);
        }
        return error;
    }

private:
    PGconn* m_conn;
};

// True once the statement sent waits for a lock, false when it ended without waiting.
bool waitsForALock(const testserver::Database& db, Connection& connection) {
    // Checks running first, so a statement that already ended returns false rather than being
    // counted. It then polls every 20 ms with no time limit. The count must be exactly 1: a second
    // session also waiting on a lock gives 2 and keeps the loop going.
    for (;;) {
        if (!connection.running())
            return false;
        if (db.sql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                  " AND wait_event_type = 'Lock'")) == QLatin1String("1"))
            return true;
        QTest::qWait(20);
    }
}

// Counts foreign key constraints over the whole current database and returns the count as text.
QString foreignKeys(const testserver::Database& db) {
    return db.sql(QStringLiteral("SELECT count(*) FROM pg_constraint WHERE contype = 'f'"));
}

// Gives seven counts separated by spaces, in the order network, subsystem, device, nv,
// corlex_object, object_nv, component_app. An emptied server gives "0 0 0 0 0 0 0".
QString rowCounts(const testserver::Database& db) {
    return db.sql(QStringLiteral(
        "SELECT concat_ws(' ', (SELECT count(*) FROM network), (SELECT count(*) FROM subsystem),"
        " (SELECT count(*) FROM device), (SELECT count(*) FROM nv), (SELECT count(*) FROM corlex_object),"
        " (SELECT count(*) FROM object_nv), (SELECT count(*) FROM component_app))"));
}

} // namespace

class TestServerReferences : public QObject {
    Q_OBJECT

private slots:
    void danglingReferencesAreRefusedAsAForeignKeyRefusesThem() {
        TestDatabase file(sampleJson());
        testserver::Database db;
        const ImportResult pushed = pushNetworks(file.path, db.server());
        QVERIFY2(pushed.ok, qPrintable(pushed.error));
        // The pushed server holds no foreign key constraints. Every refusal below must therefore
        // come from the server's own checks, yet carry the constraint names and wording
        // PostgreSQL's foreign keys use.
        QCOMPARE(foreignKeys(db), QStringLiteral("0"));
        // Taken once so that each refused statement can be shown to leave every table's row count
        // as it was.
        const QString before = rowCounts(db);

        // Each case pairs a statement with a piece of the error text it must produce. db.sql
        // answers with the error text when a statement fails and an empty string when it succeeds.
        // The first case matches the full message, including its DETAIL line.
        const struct {
            const char* statement;
            const char* refusal;
        } cases[] = {
            {"INSERT INTO nv (network_id, device_id, name) SELECT network_id, -1, 'x' FROM device LIMIT 1",
             "violates foreign key constraint \"nv_device_id_fkey\"\nDETAIL:  Key (device_id)=(-1) is not "
             "present in table \"device\"."},
            {"INSERT INTO nv (network_id, device_id, name) SELECT -7, id, 'x' FROM device LIMIT 1",
             "Key (network_id)=(-7) is not present in table \"network\"."},
            {"INSERT INTO object_nv (object_id, position, nv_id) SELECT id, 999, -1 FROM corlex_object LIMIT "
             "1",
             "violates foreign key constraint \"object_nv_nv_id_fkey\""},
            {"INSERT INTO subsystem (network_id, parent_id, name) SELECT network_id, -1, 'x' FROM subsystem "
             "LIMIT 1",
             "violates foreign key constraint \"subsystem_parent_id_fkey\""},
            {"UPDATE device SET subsystem_id = -1 WHERE id = (SELECT min(id) FROM device)",
             "violates foreign key constraint \"device_subsystem_id_fkey\""},
            {"DELETE FROM device WHERE id = (SELECT min(device_id) FROM nv)",
             "update or delete on table \"device\" violates foreign key constraint \"nv_device_id_fkey\" on "
             "table \"nv\""},
            {"UPDATE nv SET id = -id WHERE id = (SELECT min(nv_id) FROM object_nv)",
             "is still referenced from table \"object_nv\"."},
            {"DELETE FROM network", "is still referenced from table \"subsystem\"."},
            {"TRUNCATE corlex_object", "cannot truncate a table referenced in a foreign key constraint"},
            // At a stricter level a removal could miss rows another import commits meanwhile.
            {"BEGIN ISOLATION LEVEL REPEATABLE READ; DELETE FROM nv WHERE false",
             "rows of table \"nv\" are removed or renumbered only at the READ COMMITTED isolation level"},
        };
        // Row counts are compared after every case, so a refusal that came only after a partial
        // change would still show up.
        for (const auto& c : cases) {
            const QString answer = db.sql(QString::fromUtf8(c.statement));
            QVERIFY2(answer.contains(QLatin1String(c.refusal)), qPrintable(c.statement + (": " + answer)));
            QCOMPARE(rowCounts(db), before);
        }

        // Statements that keep every reference whole go through: a rename, and a whole network
        // removed from its leaves up.
        QCOMPARE(db.sql(QStringLiteral("UPDATE subsystem SET name = name || ' (old)'")), QString());
        // The order runs from the leaves up: object_nv goes before corlex_object and nv, and so on
        // up to network. Each DELETE is checked at its own end, so putting network first would be
        // refused as in the case above.
        QCOMPARE(
            db.sql(QStringLiteral("BEGIN; DELETE FROM object_nv; DELETE FROM corlex_object; DELETE FROM nv;"
                                  " DELETE FROM device; DELETE FROM subsystem; DELETE FROM component_app;"
                                  " DELETE FROM network; COMMIT")),
            QString());
        // All seven tables are empty once the leaves-up removal commits.
        QCOMPARE(rowCounts(db), QStringLiteral("0 0 0 0 0 0 0"));
    }

    // Without the table lock the removal would go through beside the uncommitted import and leave
    // its rows pointing at nothing; the other way round the import's check must see the removal.
    void aRemovalAndAnImportUnderTheSameParentWaitForEachOther() {
        testserver::Database db;
        const QString addApp = QStringLiteral("INSERT INTO component_app (network_id, name, prog_id, number) "
                                              "VALUES (%1, 'App', 'Zervo.App', 1)");

        // Committed through db.sql before either test connection starts, so both connections see
        // the network.
        const QString first =
            db.sql(QStringLiteral("INSERT INTO network (name) VALUES ('First') RETURNING id"));
        // Two connections of their own let one transaction stay open while the other's statement
        // runs.
        Connection importer(db.conninfo), remover(db.conninfo);
        // The application row stays uncommitted because the transaction is left open.
        importer.exec(QStringLiteral("BEGIN; ") + addApp.arg(first));
        // Sent rather than executed, because the removal is expected to block and exec would never
        // return.
        remover.send(QStringLiteral("DELETE FROM network WHERE id = %1").arg(first));
        // If the removal did not wait, outcome shows its error, or an empty string if it went
        // through.
        if (!waitsForALock(db, remover))
            QFAIL(qPrintable(QStringLiteral("the removal did not wait: ") + remover.outcome()));
        // The commit lets the removal go on. It now sees the committed application and is refused.
        importer.exec(QStringLiteral("COMMIT"));
        QVERIFY2(remover.outcome().contains(QLatin1String("\"component_app_network_id_fkey\"")),
                 "the network went with an application still naming it");

        const QString second =
            db.sql(QStringLiteral("INSERT INTO network (name) VALUES ('Second') RETURNING id"));
        // No application names Second, so this removal goes through inside the still open
        // transaction.
        remover.exec(QStringLiteral("BEGIN; DELETE FROM network WHERE id = %1").arg(second));
        importer.send(addApp.arg(second));
        if (!waitsForALock(db, importer))
            QFAIL(qPrintable(QStringLiteral("the import did not wait: ") + importer.outcome()));
        remover.exec(QStringLiteral("COMMIT"));
        // After the removal commits, the import's check finds the network gone. For example,
        // Second with id 2 gives "Key (network_id)=(2) is not present".
        QVERIFY(
            importer.outcome().contains(QLatin1String("Key (network_id)=(%1) is not present").arg(second)));
        // Only the application from the first round remains, since that round's removal was
        // refused and this round's import was refused.
        QCOMPARE(db.sql(QStringLiteral("SELECT count(*) FROM component_app")), QStringLiteral("1"));
    }

    void aPushMovesAnOlderServerOffItsForeignKeysWhenItsTablesLetIt() {
        testserver::Database db;
        // The tables as an earlier init made them: foreign keys, no set checks.
        QCOMPARE(
            db.sql(QStringLiteral(
                "DO $$ DECLARE t record; BEGIN FOR t IN SELECT tgname, tgrelid::regclass AS rel FROM"
                " pg_trigger WHERE NOT tgisinternal LOOP EXECUTE format('DROP TRIGGER %I ON %s', t.tgname,"
                " t.rel); END LOOP; END $$;"
                " ALTER TABLE subsystem ADD FOREIGN KEY (network_id) REFERENCES network(id),"
                "   ADD FOREIGN KEY (parent_id) REFERENCES subsystem(id);"
                " ALTER TABLE device ADD FOREIGN KEY (network_id) REFERENCES network(id),"
                "   ADD FOREIGN KEY (subsystem_id) REFERENCES subsystem(id);"
                " ALTER TABLE nv ADD FOREIGN KEY (network_id) REFERENCES network(id),"
                "   ADD FOREIGN KEY (device_id) REFERENCES device(id);"
                " ALTER TABLE corlex_object ADD FOREIGN KEY (network_id) REFERENCES network(id),"
                "   ADD FOREIGN KEY (device_id) REFERENCES device(id);"
                " ALTER TABLE object_nv ADD FOREIGN KEY (object_id) REFERENCES corlex_object(id),"
                "   ADD FOREIGN KEY (nv_id) REFERENCES nv(id);"
                " ALTER TABLE component_app ADD FOREIGN KEY (network_id) REFERENCES network(id)")),
            QString());
        QCOMPARE(db.sql(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal")),
                 QStringLiteral("0"));

        TestDatabase file(sampleJson());
        {
            // A workstation reading a table: the move is not waited for, the push goes on with
            // the foreign keys.
            Connection reader(db.conninfo);
            // The reader holds a share lock on nv in an open transaction until the scope ends and
            // the connection is finished. The push must still succeed, leaving all 11 foreign keys
            // in place.
            reader.exec(QStringLiteral("BEGIN; LOCK TABLE nv IN ACCESS SHARE MODE"));
            const ImportResult pushed = pushNetworks(file.path, db.server());
            QVERIFY2(pushed.ok, qPrintable(pushed.error));
            QCOMPARE(foreignKeys(db), QStringLiteral("11"));
        }
        TestDatabase second;
        GenerateOptions options;
        options.name = QStringLiteral("Extra");
        options.subsystems = 2, options.depth = 1, options.devices = 3, options.objects = 2, options.nvs = 5;
        QVERIFY(generateNetwork(second.path, options).ok);
        // With no lock held now, this push moves the server off its foreign keys, so none remain.
        const ImportResult pushed = pushNetworks(second.path, db.server());
        QVERIFY2(pushed.ok, qPrintable(pushed.error));
        QCOMPARE(foreignKeys(db), QStringLiteral("0"));

        // Every sample network must export from the server exactly as from its file, showing the
        // move lost no data.
        for (const QString& name : listNetworks(file.path))
            QCOMPARE(exportNetwork(db.server(), name), exportNetwork(file.path, name));
        // The server lists every interface it holds; the second file holds none.
        auto networks = [](const QByteArray& json) {
            return QJsonDocument::fromJson(json)[QLatin1String("networks")];
        };
        // Only the "networks" member is compared, since the server's export also lists interfaces
        // that the generated file lacks.
        QCOMPARE(networks(exportNetwork(db.server(), QStringLiteral("Extra"))),
                 networks(exportNetwork(second.path, QStringLiteral("Extra"))));
        // The constraint is gone, yet a dangling device reference is still refused under its old
        // name.
        QVERIFY(
            db.sql(QStringLiteral("INSERT INTO corlex_object (network_id, device_id, name) SELECT network_id,"
                                  " -1, 'x' FROM device LIMIT 1"))
                .contains(QLatin1String("\"corlex_object_device_id_fkey\"")));
    }
};

// Runs the slots without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestServerReferences)
#include "tst_serverreferences.moc"
