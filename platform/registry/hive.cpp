#include "hive.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>

namespace registry::detail {

namespace {

// NOCASE folds ASCII letters only, which is exactly how names compare; the first spelling stays.
// Key ids are never reused (AUTOINCREMENT), so a handle to a deleted key can never reach a key
// created after it.
const char* const schemaStatements[] = {
    "CREATE TABLE key (id INTEGER PRIMARY KEY AUTOINCREMENT, parent_id INTEGER REFERENCES key(id),"
    " name TEXT NOT NULL COLLATE NOCASE, protected INTEGER NOT NULL DEFAULT 0, UNIQUE (parent_id, name))",
    "CREATE TABLE value (id INTEGER PRIMARY KEY, key_id INTEGER NOT NULL REFERENCES key(id),"
    " name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE (key_id, name))",
    "INSERT INTO key (id, parent_id, name) VALUES (1, NULL, '')",
};

const QString busyTimeout = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");

QString newConnectionName(const char* purpose) {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("registry-%1-%2").arg(QLatin1String(purpose)).arg(++counter);
}

void dropConnection(const QString& name) {
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString notAHive(const QString& path) {
    return path + QStringLiteral(": not a registry hive");
}

[[noreturn]] void failSql(const QString& path, const QSqlError& error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // The primary result code: the extended codes add detail in the bits above.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        fail(ERROR_ACCESS_DENIED,
             QStringLiteral("%1: the hive is busy in another process (%2)").arg(path, text));
    case 8: // SQLITE_READONLY
        fail(ERROR_ACCESS_DENIED, QStringLiteral("%1: the hive cannot be written (%2)").arg(path, text));
    case 3:  // SQLITE_PERM
    case 10: // SQLITE_IOERR
    case 13: // SQLITE_FULL
    case 14: // SQLITE_CANTOPEN
    case 23: // SQLITE_AUTH
        fail(ERROR_ACCESS_DENIED, QStringLiteral("%1: %2").arg(path, text));
    default: // SQLITE_NOTADB, SQLITE_CORRUPT, a table missing: not a file this code can use
        fail(ERROR_BADDB, notAHive(path));
    }
}

QSqlDatabase openConnection(const QString& name, const QString& path, bool readOnly) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(readOnly ? busyTimeout + QStringLiteral(";QSQLITE_OPEN_READONLY") : busyTimeout);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        dropConnection(name);
        failSql(path, error);
    }
    return db;
}

bool readOnlySwitch() {
    return qEnvironmentVariableIntValue("ZERVO_REGISTRY_READONLY") != 0;
}

qint64 single(const Hive& hive, const char* statement) {
    QSqlQuery query = hive.exec(statement);
    if (!query.next())
        fail(ERROR_BADDB, notAHive(hive.path()));
    return query.value(0).toLongLong();
}

enum class Content { Empty, Ours };

// Only reads: a file that is not ours must come out of this byte for byte as it went in.
Content inspect(const Hive& hive) {
    const qint64 applicationId = single(hive, "PRAGMA application_id");
    const qint64 version = single(hive, "PRAGMA user_version");
    const qint64 objects = single(hive, "SELECT count(*) FROM sqlite_master");
    if (applicationId == 0 && version == 0 && objects == 0)
        return Content::Empty;
    if (applicationId != ApplicationId)
        fail(ERROR_BADDB, notAHive(hive.path()));
    if (version != SchemaVersion)
        fail(ERROR_BADDB, QStringLiteral("%1: a registry hive of version %2; this program reads version %3")
                              .arg(hive.path())
                              .arg(version)
                              .arg(SchemaVersion));
    return Content::Ours;
}

void createSchema(const Hive& hive) {
    for (const char* statement : schemaStatements)
        hive.exec(statement);
    const QByteArray applicationId = "PRAGMA application_id = " + QByteArray::number(ApplicationId);
    const QByteArray version = "PRAGMA user_version = " + QByteArray::number(SchemaVersion);
    hive.exec(applicationId.constData());
    hive.exec(version.constData());
}

void inTransaction(const Hive& hive, const std::function<void()>& work) {
    hive.exec("BEGIN IMMEDIATE"); // the write lock now, so that no other writer slips in between
    try {
        work();
        hive.exec("COMMIT");
    } catch (...) {
        hive.rollback();
        throw;
    }
}

struct Connection {
    QString name;
    bool readOnly = false;
    bool fresh = false; // made on a missing or empty file: the tables may not be there yet
};

struct ThreadHives {
    QHash<QString, Connection> open; // by the hive's absolute path; only files that are ours
    QString empty;                   // an in-memory hive without keys: what a missing file reads as

    ~ThreadHives() {
        // After the application object is gone the process is ending; the system closes the files.
        if (!QCoreApplication::instance())
            return;
        for (const Connection& connection : std::as_const(open))
            dropConnection(connection.name);
        if (!empty.isEmpty())
            dropConnection(empty);
    }
};

thread_local ThreadHives hives;

// Looks at an existing file through a read-only connection, so a foreign file is never written.
Content probe(const QString& path) {
    const QString name = newConnectionName("check");
    try {
        const Content content = inspect(Hive(openConnection(name, path, true), path));
        dropConnection(name);
        return content;
    } catch (...) {
        dropConnection(name);
        throw;
    }
}

// This thread's connection to the hive, or an empty name while there is no hive there yet.
QString attach(const QString& path, bool readOnly) {
    if (const auto it = hives.open.constFind(path); it != hives.open.constEnd()) {
        if (it->readOnly == readOnly)
            return it->name;
        dropConnection(it->name);
        hives.open.remove(path);
    }
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile())
        fail(ERROR_BADDB, notAHive(path));
    if (probe(path) == Content::Empty)
        return {};
    const QString name = newConnectionName("hive");
    openConnection(name, path, readOnly);
    hives.open.insert(path, {name, readOnly, false});
    return name;
}

QSqlDatabase emptyHive(const QString& path) {
    if (hives.empty.isEmpty()) {
        const QString name = newConnectionName("empty");
        createSchema(Hive(openConnection(name, QStringLiteral(":memory:"), false), path));
        hives.empty = name;
    }
    return QSqlDatabase::database(hives.empty, false);
}

QString create(const QString& path, bool readOnly) {
    if (readOnly)
        fail(ERROR_ACCESS_DENIED,
             QStringLiteral("%1: the hive is opened read-only (ZERVO_REGISTRY_READONLY)").arg(path));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        fail(ERROR_ACCESS_DENIED, QStringLiteral("%1: the hive's folder cannot be created").arg(folder));
    const QString name = newConnectionName("hive");
    openConnection(name, path, false);
    hives.open.insert(path, {name, false, true});
    return name;
}

// Runs the write on a throw-away empty hive: tells whether it changes anything, and fails as the
// real write would.
bool changesAnything(const Hive& empty, const std::function<void(const Hive&)>& body) {
    const qint64 before = single(empty, "SELECT total_changes()");
    empty.exec("BEGIN IMMEDIATE");
    qint64 after = before;
    try {
        body(empty);
        after = single(empty, "SELECT total_changes()");
    } catch (...) {
        empty.rollback();
        throw;
    }
    empty.rollback();
    return after != before;
}

} // namespace

void fail(LONG code, const QString& message) {
    throw Failure{code, message};
}

QSqlQuery Hive::exec(const char* statement, std::initializer_list<QVariant> arguments) const {
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(QLatin1String(statement)))
        failSql(m_path, query.lastError());
    for (const QVariant& argument : arguments)
        query.addBindValue(argument);
    if (!query.exec())
        failSql(m_path, query.lastError());
    return query;
}

void Hive::rollback() const noexcept {
    QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}

void withHive(const QString& path, Access access, const std::function<void(const Hive&)>& body) {
    const bool readOnly = readOnlySwitch();
    QString name = attach(path, readOnly);
    if (access == Access::Read) {
        body(Hive(name.isEmpty() ? emptyHive(path) : QSqlDatabase::database(name, false), path));
        return;
    }
    if (name.isEmpty()) {
        if (!changesAnything(Hive(emptyHive(path), path), body))
            return;
        name = create(path, readOnly);
    }
    const bool fresh = hives.open.value(path).fresh;
    try {
        const Hive hive(QSqlDatabase::database(name, false), path);
        inTransaction(hive, [&] {
            if (fresh && inspect(hive) == Content::Empty)
                createSchema(hive);
            body(hive);
        });
    } catch (...) {
        // A file left without tables is no hive yet: its next use looks at it afresh. (The hive above
        // is gone by now, so the connection can be dropped.)
        if (fresh) {
            dropConnection(name);
            hives.open.remove(path);
        }
        throw;
    }
    hives.open[path].fresh = false;
}

void forgetHivesExcept(const QString& current, const QStringList& inUse) {
    for (auto it = hives.open.begin(); it != hives.open.end();) {
        if (it.key() == current || inUse.contains(it.key())) {
            ++it;
        } else {
            dropConnection(it->name);
            it = hives.open.erase(it);
        }
    }
}

} // namespace registry::detail
