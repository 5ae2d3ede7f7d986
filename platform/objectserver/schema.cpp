#include "schema.h"

#include "objectserver.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>

namespace objectserver::detail {

namespace {

// The order of ids follows the description: subsystems depth first (each before its devices
// and nested subsystems), devices, NVs and objects in array order. Readers sort by id.
const char* const schemaStatements[] = {
    "CREATE TABLE network_interface (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)",
    "CREATE TABLE network (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
    " attached_other_mode INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE subsystem (id INTEGER PRIMARY KEY, network_id INTEGER NOT NULL REFERENCES network(id),"
    " parent_id INTEGER REFERENCES subsystem(id), name TEXT NOT NULL)",
    "CREATE TABLE device (id INTEGER PRIMARY KEY, network_id INTEGER NOT NULL REFERENCES network(id),"
    " subsystem_id INTEGER NOT NULL REFERENCES subsystem(id), name TEXT NOT NULL, program_id TEXT NOT NULL,"
    " subnet_id INTEGER, node_id INTEGER)",
    // The three flags hold the description's JSON value as JSON text ('true', '"x"', '3').
    "CREATE TABLE nv (id INTEGER PRIMARY KEY, network_id INTEGER NOT NULL REFERENCES network(id),"
    " device_id INTEGER NOT NULL REFERENCES device(id), name TEXT NOT NULL, direction INTEGER,"
    " selector INTEGER, format_type TEXT, service_type INTEGER, priority TEXT, authentication TEXT,"
    " sync TEXT, nv_index INTEGER, snvt_id INTEGER, length INTEGER)",
    "CREATE TABLE corlex_object (id INTEGER PRIMARY KEY, network_id INTEGER NOT NULL REFERENCES network(id),"
    " device_id INTEGER NOT NULL REFERENCES device(id), name TEXT NOT NULL)",
    "CREATE TABLE object_nv (object_id INTEGER NOT NULL REFERENCES corlex_object(id),"
    " position INTEGER NOT NULL, nv_id INTEGER NOT NULL REFERENCES nv(id), PRIMARY KEY (object_id, position))"
    " WITHOUT ROWID",
    "CREATE TABLE component_app (id INTEGER PRIMARY KEY, network_id INTEGER NOT NULL REFERENCES network(id),"
    " name TEXT NOT NULL, prog_id TEXT NOT NULL, number INTEGER NOT NULL, command INTEGER NOT NULL DEFAULT 0,"
    " text1 TEXT NOT NULL DEFAULT '', text2 TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX subsystem_network ON subsystem (network_id, id)",
    "CREATE INDEX device_network ON device (network_id, id)",
    "CREATE INDEX nv_network ON nv (network_id, id)",
    "CREATE INDEX object_network ON corlex_object (network_id, id)",
    "CREATE INDEX component_app_network ON component_app (network_id, id)",
    // Lookups by name straight from SQL (tools, comparisons) go through these.
    "CREATE INDEX subsystem_name ON subsystem (network_id, name)",
    "CREATE INDEX device_name ON device (subsystem_id, name)",
    "CREATE INDEX nv_name ON nv (device_id, name)",
    "CREATE INDEX object_name ON corlex_object (device_id, name)",
};

[[noreturn]] void invalid(const QString& path, const QString& problem) {
    throw Error(errors::DatabaseInvalid, QStringLiteral("'%1' %2").arg(path, problem));
}

qint64 pragma(QSqlDatabase& db, const QString& path, const char* name) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) || !query.next())
        invalid(path, QStringLiteral("is not a network database (%1).").arg(query.lastError().text()));
    return query.value(0).toLongLong();
}

} // namespace

QString uniqueConnectionName(const char* purpose) {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("objectserver-%1-%2").arg(QLatin1String(purpose)).arg(++counter);
}

namespace {
std::atomic<quint64> localWrites{0};
} // namespace

quint64 localWriteGeneration() {
    return localWrites.load();
}

void noteLocalWrite() {
    ++localWrites;
}

void dropConnection(const QString& connectionName) {
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QSqlDatabase openNetworkDatabase(const QString& path, const QString& connectionName, bool createIfEmpty) {
    const QFileInfo info(path);
    if (!createIfEmpty && !info.exists())
        invalid(path, QStringLiteral("does not exist."));
    if (info.exists() && !info.isFile())
        invalid(path, QStringLiteral("is not a file."));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open())
        invalid(path, QStringLiteral("cannot be opened: %1").arg(db.lastError().text()));

    const qint64 applicationId = pragma(db, path, "application_id");
    const qint64 version = pragma(db, path, "user_version");
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !tables.next())
        invalid(path, QStringLiteral("is not a network database."));
    const bool empty = tables.value(0).toLongLong() == 0 && applicationId == 0 && version == 0;
    tables.finish();

    if (empty) {
        if (!createIfEmpty)
            invalid(path, QStringLiteral("is an empty file, not a network database."));
        db.transaction();
        QSqlQuery query(db);
        for (const char* statement : schemaStatements) {
            if (!query.exec(QLatin1String(statement))) {
                const QString problem = query.lastError().text();
                db.rollback();
                throw Error(errors::DatabaseFailure,
                            QStringLiteral("Cannot create the tables in '%1': %2").arg(path, problem));
            }
        }
        query.exec(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId));
        query.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
        if (!db.commit())
            throw Error(
                errors::DatabaseFailure,
                QStringLiteral("Cannot create the tables in '%1': %2").arg(path, db.lastError().text()));
        return db;
    }
    if (applicationId != ApplicationId)
        invalid(path, QStringLiteral("is not a network database."));
    if (version != SchemaVersion)
        invalid(path,
                QStringLiteral("is a network database of schema version %1; this program reads version %2.")
                    .arg(version)
                    .arg(SchemaVersion));
    return db;
}

} // namespace objectserver::detail
