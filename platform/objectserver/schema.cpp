/*
 * Opens the local network database, an SQLite file used through Qt's QSQLITE driver.
 * openNetworkDatabase checks the path, creates the tables and indexes in an empty file inside a
 * write transaction, and otherwise accepts only a file whose application_id and user_version match
 * this program's. Failures become Error values whose messages name the file; SQLite's result code
 * chooses the wording, and lockHolder names the process behind a busy database. A mutex-guarded
 * map from driver to path lets code that holds only a driver name its file, and dropConnection
 * removes that entry when it closes a connection.
 */
#include "schema.h"

#include "objectserver.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>
#include <span>
#include <fcntl.h>
#include <unistd.h>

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
};

} // namespace

// Both stores index the same columns: their statements read alike in either dialect.
const std::array<const char*, 9> indexStatements = {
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

namespace {

// Every refusal of a path as the wrong kind of file is DatabaseInvalid; the message is the quoted
// path followed by the problem, e.g. "'/a/n.db' is not a file."
[[noreturn]] void invalid(const QString& path, const QString& problem) {
    throw Error(errors::DatabaseInvalid, QStringLiteral("'%1' %2").arg(path, problem));
}

// The primary SQLite result code behind a Qt error (the driver gives the extended one as text).
int sqliteCode(const QSqlError& error) {
    // The native code arrives as text; masking keeps the low byte, the primary code, so an
    // extended code such as 517 (0x205) becomes 5, busy. Text that is not a number yields -1,
    // which matches no case below.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xFF : -1;
}

constexpr int SqliteBusy = 5, SqliteLocked = 6, SqliteReadOnly = 8, SqliteIoError = 10, SqliteCorrupt = 11,
              SqliteFull = 13, SqliteCantOpen = 14, SqliteNotADatabase = 26;

// A file that is damaged, is not SQLite, or gives no numeric code is refused as not a network
// database, while other errors such as busy go through sqlFailure with their own wording.
qint64 pragma(QSqlDatabase& db, const QString& path, const char* name) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) || !query.next()) {
        const int code = sqliteCode(query.lastError());
        if (code == SqliteNotADatabase || code == SqliteCorrupt || code == -1)
            invalid(path, QCoreApplication::translate("objectserver", "is not a network database (%1).")
                              .arg(query.lastError().databaseText()));
        throw sqlFailure(path, query.lastError());
    }
    return query.value(0).toLongLong();
}

// Which file each open connection works on, so that a failing query can name it.
QMutex pathsMutex;
QHash<const QSqlDriver*, QString>& connectionPaths() {
    // Keyed by the driver pointer of each open connection; the function-local static is created on
    // first use, and every access shown is made under pathsMutex.
    static QHash<const QSqlDriver*, QString> paths;
    return paths;
}

} // namespace

QString lockHolder(const QString& path) {
    // SQLite locks bytes from 0x40000000 on; whoever holds one of them holds the database.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened yields an empty string, and callers then leave the holder out
    // of their message.
    if (fd < 0)
        return {};
    // F_GETLK asks whether a write lock on the range could be taken; if another process holds a
    // conflicting lock, probe is overwritten with that lock and its pid, otherwise l_type becomes
    // F_UNLCK. A read-only descriptor is enough for the question.
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000000;
    probe.l_len = 512;
    const bool found = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid > 0;
    ::close(fd);
    if (!found)
        return {};
    // /proc/<pid>/comm holds the program's short name with a trailing newline, trimmed here; when
    // it cannot be read the result is "process 4242", otherwise "indexer, process 4242".
    QFile comm(QStringLiteral("/proc/%1/comm").arg(probe.l_pid));
    const QString program =
        comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed()) : QString();
    return program.isEmpty()
               ? QCoreApplication::translate("objectserver", "process %1").arg(probe.l_pid)
               : QCoreApplication::translate("objectserver", "%1, process %2").arg(program).arg(probe.l_pid);
}

Error sqlFailure(const QString& path, const QSqlError& error) {
    // The database's own text is preferred, and Qt's combined text is the fallback when the driver
    // gave none.
    const QString told = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    switch (sqliteCode(error)) {
    case SqliteBusy:
    case SqliteLocked: {
        const QString holder = lockHolder(path);
        // The holder appears in parentheses only when one was found; the seconds are BusyTimeoutMs
        // divided by 1000 in integer arithmetic, so 5000 shows as 5 and 2500 as 2.
        return Error(errors::DatabaseBusy,
                     QCoreApplication::translate(
                         "objectserver", "The network database '%1' is in use by another program%2 and "
                                         "stayed busy for %3 s; nothing was changed.")
                         .arg(path, holder.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder),
                              QString::number(BusyTimeoutMs / 1000)));
    }
    case SqliteFull:
        return Error(
            errors::DatabaseFailure,
            QCoreApplication::translate("objectserver",
                                        "The network database '%1' cannot be written: the disk is full (%2).")
                .arg(path, told));
    case SqliteReadOnly:
        return Error(errors::DatabaseFailure,
                     QCoreApplication::translate(
                         "objectserver",
                         "The network database '%1' cannot be written: the file or its folder is "
                         "read-only (%2).")
                         .arg(path, told));
    case SqliteIoError:
        return Error(errors::DatabaseFailure,
                     QCoreApplication::translate("objectserver",
                                                 "The network database '%1' cannot be read or written: %2.")
                         .arg(path, told));
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return Error(errors::DatabaseFailure,
                     QCoreApplication::translate("objectserver", "The network database '%1' is damaged: %2.")
                         .arg(path, told));
    case SqliteCantOpen:
        return Error(
            errors::DatabaseFailure,
            QCoreApplication::translate("objectserver", "The network database '%1' cannot be opened: %2.")
                .arg(path, told));
    // Any other code, including -1 for a code that is not numeric, gets the general wording.
    default:
        return Error(
            errors::DatabaseFailure,
            QCoreApplication::translate("objectserver", "The network database '%1' reported an error: %2.")
                .arg(path, told));
    }
}

QString databasePathOf(const QSqlDriver* driver) {
    // A driver that was never registered, or was already dropped, gives an empty path.
    QMutexLocker locker(&pathsMutex);
    return connectionPaths().value(driver);
}

QSqlError beginWrite(QSqlDatabase& db) {
    // BEGIN alone would start as a reader and upgrade at the first write, and SQLite does not wait
    // for an upgrade; taking the write lock at once makes a writer wait like a reader does.
    QSqlQuery begin(db);
    // An invalid QSqlError means the transaction began; committing or rolling it back is left to
    // the caller.
    return begin.exec(QStringLiteral("BEGIN IMMEDIATE")) ? QSqlError() : begin.lastError();
}

QString uniqueConnectionName(const char* purpose) {
    // The counter is incremented atomically before use, so the first name is e.g.
    // "objectserver-read-1", and concurrent callers get distinct numbers.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("objectserver-%1-%2").arg(QLatin1String(purpose)).arg(++counter);
}

namespace {
// Only grows, so a caller comparing a remembered localWriteGeneration with a later one sees a
// larger value after any noteLocalWrite in between.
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
        // Passing false looks the connection up without opening it. The handle sits in its own
        // scope so that it is destroyed before removeDatabase, which expects no copy of the
        // connection to be left in use.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        {
            QMutexLocker locker(&pathsMutex);
            // The map entry is removed before the close, so databasePathOf stops naming this file
            // for the driver.
            connectionPaths().remove(db.driver());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QSqlDatabase openNetworkDatabase(const QString& path, const QString& connectionName, bool createIfEmpty) {
    const QFileInfo info(path);
    // A missing file is accepted only when it may be created, and opening then creates it; an
    // existing path that is a folder or other non-file is refused either way.
    if (!createIfEmpty && !info.exists())
        invalid(path, QCoreApplication::translate("objectserver", "does not exist."));
    if (info.exists() && !info.isFile())
        invalid(path, QCoreApplication::translate("objectserver", "is not a file."));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    // The busy timeout makes SQLite retry a locked database for BusyTimeoutMs before it reports
    // busy, which sqlFailure turns into the in-use message.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open())
        throw Error(errors::DatabaseInvalid,
                    QCoreApplication::translate("objectserver", "'%1' cannot be opened: %2")
                        .arg(path, db.lastError().text()));
    {
        QMutexLocker locker(&pathsMutex);
        // Registered right after opening, so any later failure on this driver can be traced back
        // to the path.
        connectionPaths().insert(db.driver(), path);
    }
    // A writer checks and creates inside its own write transaction, so that two programs
    // creating the same new file do not both make the tables.
    if (createIfEmpty) {
        // The transaction begun here is still open when db is returned, both after creating the
        // schema and for an existing file; ending it is the caller's part.
        if (const QSqlError error = beginWrite(db); error.isValid())
            throw sqlFailure(path, error);
    }

    const qint64 applicationId = pragma(db, path, "application_id");
    const qint64 version = pragma(db, path, "user_version");
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !tables.next())
        invalid(path, QCoreApplication::translate("objectserver", "is not a network database."));
    const bool empty = tables.value(0).toLongLong() == 0 && applicationId == 0 && version == 0;
    // finish releases the counting statement before the connection goes on to other statements.
    tables.finish();

    if (empty) {
        if (!createIfEmpty)
            invalid(path,
                    QCoreApplication::translate("objectserver", "is an empty file, not a network database."));
        QSqlQuery query(db);
        // Tables come before indexes, since each index names a table; the first statement that
        // fails throws with sqlFailure's message.
        for (const auto& statements : {std::span<const char* const>(schemaStatements),
                                       std::span<const char* const>(indexStatements)}) {
            for (const char* statement : statements) {
                if (!query.exec(QLatin1String(statement)))
                    throw sqlFailure(path, query.lastError());
            }
        }
        // Setting application_id and user_version marks the file as this program's, so later opens
        // take the checks below instead of creating the schema again.
        for (const QString& statement : {QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId),
                                         QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion)}) {
            if (!query.exec(statement))
                throw sqlFailure(path, query.lastError());
        }
        return db;
    }
    // Checked before the version, so a foreign SQLite file is called not a network database rather
    // than a wrong version.
    if (applicationId != ApplicationId)
        invalid(path, QCoreApplication::translate("objectserver", "is not a network database."));
    // Only the exact SchemaVersion is read; an older or newer file is refused, with both numbers
    // in the message.
    if (version != SchemaVersion)
        invalid(path, QCoreApplication::translate(
                          "objectserver",
                          "is a network database of schema version %1; this program reads version %2.")
                          .arg(version)
                          .arg(SchemaVersion));
    return db;
}

} // namespace objectserver::detail
