#include "hive.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>

#include <optional>

#include <sqlite3.h>

namespace registry::detail {

namespace {

// NOCASE folds ASCII letters only, which is exactly how names compare; the first spelling stays.
// Key ids are never reused (AUTOINCREMENT), so a handle to a deleted key can never reach a key
// created after it.
const char* const keyTable =
    "CREATE TABLE key (id INTEGER PRIMARY KEY AUTOINCREMENT, parent_id INTEGER REFERENCES key(id),"
    " name TEXT NOT NULL COLLATE NOCASE, protected INTEGER NOT NULL DEFAULT 0, UNIQUE (parent_id, name))";
const char* const valueTable =
    "CREATE TABLE value (id INTEGER PRIMARY KEY, key_id INTEGER NOT NULL REFERENCES key(id),"
    " name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE (key_id, name))";
// A key's subkeys and values in creation order straight from an index (the row id is its last
// column), so that listing or emptying a key never sorts. Hives made before these indexes work
// without them, only slower.
const char* const keyIndex = "CREATE INDEX key_by_parent ON key (parent_id)";
const char* const valueIndex = "CREATE INDEX value_by_key ON value (key_id)";
// The marked keys alone, so that a hive without any (the usual case) answers "protected?" at once.
const char* const markIndex = "CREATE INDEX marked_keys ON key (id) WHERE protected";

const char* const schemaStatements[] = {
    keyTable,   valueTable, keyIndex,
    valueIndex, markIndex,  "INSERT INTO key (id, parent_id, name) VALUES (1, NULL, '')",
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
    return QCoreApplication::translate("registry", "%1: not a registry hive").arg(path);
}

[[noreturn]] void failDamaged(const QString& path, const char* what) {
    fail(ERROR_BADDB, QCoreApplication::translate("registry", "%1: a damaged registry hive (%2)")
                          .arg(path, QLatin1String(what)));
}

[[noreturn]] void failSql(const QString& path, const QSqlError& error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // The primary result code: the extended codes add detail in the bits above.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        fail(ERROR_ACCESS_DENIED,
             QCoreApplication::translate("registry", "%1: the hive is busy in another process (%2)")
                 .arg(path, text));
    case 8: // SQLITE_READONLY
        fail(ERROR_ACCESS_DENIED,
             QCoreApplication::translate("registry", "%1: the hive cannot be written (%2)").arg(path, text));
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

// Only a file of no bytes at all is a hive not written yet: SQLite reads a file too short to be a
// database (one byte, say) as an empty one, and would write over it.
bool zeroLength(const QString& path) {
    const QFileInfo info(path);
    return !info.exists() || info.size() == 0;
}

// Only reads: a file that is not ours must come out of this byte for byte as it went in.
Content inspect(const Hive& hive) {
    const qint64 applicationId = single(hive, "PRAGMA application_id");
    const qint64 version = single(hive, "PRAGMA user_version");
    const qint64 objects = single(hive, "SELECT count(*) FROM sqlite_master");
    if (applicationId == 0 && version == 0 && objects == 0) {
        if (!zeroLength(hive.path()))
            fail(ERROR_BADDB, notAHive(hive.path()));
        return Content::Empty;
    }
    if (applicationId != ApplicationId)
        fail(ERROR_BADDB, notAHive(hive.path()));
    if (version != SchemaVersion)
        fail(ERROR_BADDB, QCoreApplication::translate(
                              "registry", "%1: a registry hive of version %2; this program reads version %3")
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

// The tables exactly as this code makes them: a column missing, a constraint dropped or a trigger
// added would let the statements below run on rows they were not written for.
void checkSchema(const Hive& hive) {
    QSqlQuery query = hive.exec("SELECT type, name, tbl_name, sql FROM sqlite_master");
    const auto sql = [](const char* statement) { return QString::fromLatin1(statement); };
    const QHash<QString, QString> required = {
        {QStringLiteral("table key key"), sql(keyTable)},
        {QStringLiteral("table value value"), sql(valueTable)},
        {QStringLiteral("table sqlite_sequence sqlite_sequence"),
         QStringLiteral("CREATE TABLE sqlite_sequence(name,seq)")},
        {QStringLiteral("index sqlite_autoindex_key_1 key"), QString()},
        {QStringLiteral("index sqlite_autoindex_value_1 value"), QString()},
    };
    const QHash<QString, QString> optional = {
        {QStringLiteral("index key_by_parent key"), sql(keyIndex)},
        {QStringLiteral("index value_by_key value"), sql(valueIndex)},
        {QStringLiteral("index marked_keys key"), sql(markIndex)},
    };
    qsizetype found = 0;
    while (query.next()) {
        const QString object =
            QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString()}.join(
                QLatin1Char(' '));
        const QString statement = query.value(3).toString();
        if (const auto it = required.constFind(object); it != required.constEnd() && *it == statement)
            ++found;
        else if (const auto other = optional.constFind(object);
                 other == optional.constEnd() || *other != statement)
            failDamaged(hive.path(), "its tables are not those of a registry hive");
    }
    if (found != required.size())
        failDamaged(hive.path(), "its tables are not those of a registry hive");
}

// Every key is reached from the top key by way of its parents: no parent missing, no loop of
// parents, so every walk of the tree ends. Costs one pass over the keys.
void checkTree(const Hive& hive) {
    if (single(hive, "SELECT count(*) FROM key WHERE id = 1 AND parent_id IS NULL AND name = ''") != 1)
        failDamaged(hive.path(), "the top key is missing");
    // Names that a path could not name, or would name wrongly.
    if (hive.exec("SELECT 1 FROM key WHERE id <> 1 AND (parent_id IS NULL OR typeof(name) <> 'text'"
                  " OR name = '' OR instr(name, '\\') > 0) LIMIT 1")
            .next())
        failDamaged(hive.path(), "a key name is empty or holds a backslash");
    // Downwards from the top, which has no parent: each key has one parent, so no key comes twice.
    if (single(hive, "WITH RECURSIVE tree(id) AS (SELECT 1 UNION ALL"
                     " SELECT key.id FROM key JOIN tree ON key.parent_id = tree.id)"
                     " SELECT (SELECT count(*) FROM tree) = (SELECT count(*) FROM key)") != 1)
        failDamaged(hive.path(),
                    "keys without a way up to the top key: a parent missing or a loop of parents");
}

void checkHive(const Hive& hive) {
    if (inspect(hive) != Content::Ours)
        fail(ERROR_BADDB, notAHive(hive.path())); // emptied by another process meanwhile
    checkSchema(hive);
    checkTree(hive);
}

void inTransaction(const Hive& hive, const char* begin, const std::function<void()>& work) {
    hive.exec(begin);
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
    // The file's data version when the hive was last found sound: until another connection
    // changes the file, it need not be looked at again. (Our own changes keep it sound.)
    qint64 checkedVersion = -1;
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
    if (info.size() == 0)
        return {};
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
             QCoreApplication::translate("registry",
                                         "%1: the hive is opened read-only (ZERVO_REGISTRY_READONLY)")
                 .arg(path));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        fail(ERROR_ACCESS_DENIED,
             QCoreApplication::translate("registry", "%1: the hive's folder cannot be created").arg(folder));
    const QString name = newConnectionName("hive");
    openConnection(name, path, false);
    hives.open.insert(path, {name, false, true});
    return name;
}

// Inside the transaction: the hive is sound, looked at again only when another connection has
// changed the file since. A fresh file that is still empty gets its tables.
void prepare(const Hive& hive, Connection& connection, bool mayCreate) {
    const qint64 version = single(hive, "PRAGMA data_version"); // also starts the read
    if (connection.fresh && inspect(hive) == Content::Empty) {
        if (!mayCreate)
            return; // cannot happen: a fresh connection is made only to write
        createSchema(hive);
    } else if (version != connection.checkedVersion) {
        checkHive(hive);
    }
    connection.checkedVersion = version;
}

struct Batch {
    QString path;
    QString name; // the connection, once the first write has begun the transaction
    bool keepTheRest = false;
    bool failed = false;
};
thread_local std::optional<Batch> batch;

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

namespace {

// A file left without tables is no hive yet: its next use looks at it afresh.
void forgetIfFresh(const QString& path) {
    const auto it = hives.open.find(path);
    if (it == hives.open.end() || !it->fresh)
        return;
    dropConnection(it->name);
    hives.open.erase(it);
}

// The batch's first write: the transaction begins, on a hive created for it when there is none
// (only when the write changes something, as outside a batch). False when there is no hive and the
// write changes nothing.
bool beginBatchTransaction(Batch& pending, const std::function<void(const Hive&)>& body) {
    const bool readOnly = readOnlySwitch();
    QString name = attach(pending.path, readOnly);
    if (name.isEmpty()) {
        if (!changesAnything(Hive(emptyHive(pending.path), pending.path), body))
            return false;
        name = create(pending.path, readOnly);
    }
    const Hive hive(QSqlDatabase::database(name, false), pending.path);
    hive.exec("BEGIN IMMEDIATE");
    try {
        prepare(hive, hives.open[pending.path], true);
    } catch (...) {
        hive.rollback();
        forgetIfFresh(pending.path);
        throw;
    }
    pending.name = name;
    return true;
}

// SQLite may end a transaction by itself on some errors (a full disk, an I/O error); the
// statements after it would then each commit on their own.
bool transactionOpen(const QString& name) {
    const QVariant handle = QSqlDatabase::database(name, false).driver()->handle();
    sqlite3* db = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                      ? *static_cast<sqlite3* const*>(handle.data())
                      : nullptr;
    return db && sqlite3_get_autocommit(db) == 0;
}

void joinBatch(Batch& pending, Access access, const std::function<void(const Hive&)>& body) {
    if (!pending.name.isEmpty() && !transactionOpen(pending.name)) {
        pending.failed = true;
        fail(ERROR_ACCESS_DENIED, QCoreApplication::translate(
                                      "registry", "%1: the batch of writes was ended by an earlier failure")
                                      .arg(pending.path));
    }
    try {
        if (pending.name.isEmpty() && !beginBatchTransaction(pending, body))
            return;
        body(Hive(QSqlDatabase::database(pending.name, false), pending.path));
    } catch (...) {
        // A write refused by the registry's own checks changed nothing: each one checks before it
        // changes anything. One that SQLite failed may have lost the whole transaction.
        if (access == Access::Write &&
            (!pending.keepTheRest || pending.name.isEmpty() || !transactionOpen(pending.name)))
            pending.failed = true;
        throw;
    }
}

} // namespace

void withHive(const QString& path, Access access, const std::function<void(const Hive&)>& body) {
    if (batch && batch->path == path && (access == Access::Write || !batch->name.isEmpty())) {
        joinBatch(*batch, access, body);
        return;
    }
    const bool readOnly = readOnlySwitch();
    QString name = attach(path, readOnly);
    if (access == Access::Read) {
        if (name.isEmpty()) {
            body(Hive(emptyHive(path), path));
            return;
        }
        const Hive hive(QSqlDatabase::database(name, false), path);
        // One state of the file for the whole read, the soundness check included.
        inTransaction(hive, "BEGIN", [&] {
            prepare(hive, hives.open[path], false);
            body(hive);
        });
        return;
    }
    if (name.isEmpty()) {
        if (!changesAnything(Hive(emptyHive(path), path), body))
            return;
        name = create(path, readOnly);
    }
    try {
        const Hive hive(QSqlDatabase::database(name, false), path);
        // The write lock now, so that no other writer slips in between.
        inTransaction(hive, "BEGIN IMMEDIATE", [&] {
            prepare(hive, hives.open[path], true);
            body(hive);
        });
    } catch (...) {
        forgetIfFresh(path); // the hive above is gone by now, so the connection can be dropped
        throw;
    }
    hives.open[path].fresh = false;
}

void beginBatch(const QString& path, bool keepTheRest) {
    if (batch)
        fail(ERROR_INVALID_PARAMETER,
             QCoreApplication::translate("registry", "a batch of registry writes is open already"));
    batch = Batch{path, {}, keepTheRest, false};
}

void endBatch(bool commit) {
    if (!batch)
        return;
    const Batch pending = *batch;
    batch.reset();
    if (pending.name.isEmpty()) {
        if (commit && pending.failed && !pending.keepTheRest)
            fail(
                ERROR_ACCESS_DENIED,
                QCoreApplication::translate("registry", "%1: a write of the batch failed").arg(pending.path));
        return;
    }
    const Hive hive(QSqlDatabase::database(pending.name, false), pending.path);
    if (!commit || pending.failed) {
        hive.rollback();
        forgetIfFresh(pending.path);
        if (commit)
            fail(ERROR_ACCESS_DENIED,
                 QCoreApplication::translate("registry",
                                             "%1: a write of the batch failed; nothing of it was written")
                     .arg(pending.path));
        return;
    }
    try {
        hive.exec("COMMIT");
    } catch (...) {
        hive.rollback();
        forgetIfFresh(pending.path);
        throw;
    }
    hives.open[pending.path].fresh = false;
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
