#include "session.h"

#include "rowcheck.h"
#include "schema.h"
#include "sitestore.h"
#include "treereader.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <array>
#include <string_view>

namespace objectserver::detail {

void fail(qint32 number, const QString& description) {
    throw Error(number, description);
}

void failQuery(const QSqlQuery& query) {
    throw sqlFailure(databasePathOf(query.driver()), query.lastError());
}

void exec(QSqlQuery& query) {
    if (!query.exec())
        failQuery(query);
}

bool next(QSqlQuery& query) {
    if (query.next())
        return true;
    // The end of the rows and a failed read (a damaged page, an I/O error) look alike until asked.
    if (query.lastError().isValid())
        failQuery(query);
    return false;
}

Session::~Session() {
    closeDatabase();
}

SiteStore& Session::siteStore() {
    requireOpen();
    return *site;
}

void Session::openDatabase() {
    if (!server.isEmpty()) {
        if (!siteStores)
            fail(errors::NoServer, QCoreApplication::translate(
                                       "objectserver", "This program reaches no site database server."));
        site = siteStores->open(server);
        open = true;
        polledVersion = dataVersion();
        return;
    }
    connectionName = uniqueConnectionName("server");
    try {
        QSqlDatabase database = openNetworkDatabase(databasePath, connectionName, false);
        dataVersionQuery.emplace(database);
        if (!dataVersionQuery->prepare(QStringLiteral("PRAGMA data_version")))
            failQuery(*dataVersionQuery);
    } catch (...) {
        dataVersionQuery.reset();
        dropConnection(connectionName);
        connectionName.clear();
        throw;
    }
    open = true;
    polledVersion = dataVersion();
}

void Session::closeDatabase() {
    open = false;
    openSystems.clear(); // releases this session's holds on the system locks
    openNetworks.clear();
    snapshots.clear();
    // Names stay known, so that failures on old handles can still name their network.
    networksCache.reset();
    lastCheck.invalidate();
    checkedDataVersion = -1;
    dataVersionQuery.reset();
    site.reset();
    if (!connectionName.isEmpty())
        dropConnection(connectionName);
    connectionName.clear();
}

qint64 Session::dataVersion() {
    requireOpen();
    if (onServer()) {
        // Between two fetches of a tree's reading the connection is free, but the answer would be
        // the one of the reading's own snapshot.
        if (readingSnapshot)
            return checkedDataVersion;
        return siteStore().generation();
    }
    exec(*dataVersionQuery);
    if (!next(*dataVersionQuery))
        failQuery(*dataVersionQuery);
    const qint64 version = dataVersionQuery->value(0).toLongLong();
    dataVersionQuery->finish();
    return version;
}

qint64 Session::stateVersion() {
    // A question to a server goes over the network: it is asked less often than the file.
    const qint64 recheckAfterMs = onServer() ? 250 : 5;
    const quint64 generation = localWriteGeneration();
    if (lastCheck.isValid() && lastCheck.elapsed() < recheckAfterMs && generation == checkedGeneration)
        return state;
    const qint64 version = dataVersion();
    if (version != checkedDataVersion || generation != checkedGeneration) {
        ++state;
        checkedDataVersion = version;
        checkedGeneration = generation;
    }
    lastCheck.start();
    return state;
}

void Session::noteServerWrite() {
    const qint64 generation = siteStore().countWrite();
    if (polledVersion == generation - 1)
        polledVersion = generation;
    if (checkedDataVersion == generation - 1)
        checkedDataVersion = generation;
}

void Session::requireOpen() const {
    if (!open)
        fail(errors::ServerClosed,
             QCoreApplication::translate("objectserver", "The object server is not open."));
}

const NetworkInfo& Session::network(qint64 networkId) const {
    static const NetworkInfo unknown;
    const auto it = networkInfo.constFind(networkId);
    return it == networkInfo.constEnd() ? unknown : *it;
}

void Session::requireNetworkOpen(qint64 networkId) const {
    requireOpen();
    if (!openNetworks.contains(networkId))
        fail(errors::NetworkClosed,
             QCoreApplication::translate("objectserver", "The network '%1' is not open.")
                 .arg(network(networkId).name));
}

void Session::requireSystemOpen(qint64 networkId) const {
    requireOpen();
    if (!openSystems.contains(networkId))
        fail(errors::SystemClosed,
             QCoreApplication::translate("objectserver", "The system of the network '%1' is not open.")
                 .arg(network(networkId).name));
}

namespace {

// The tree is read through SQLite's own interface on the connection's handle: the Qt driver makes a
// variant of every column of every row, which for a million NVs costs more than all the rest of
// the reading. Columns are turned into values exactly as the driver would turn them.
class Rows {
public:
    Rows(sqlite3* db, const QString& path, const char* statement, qint64 networkId,
         const std::function<void()>& whileReading)
        : m_db(db)
        , m_path(path)
        , m_whileReading(whileReading) {
        check(sqlite3_prepare_v2(db, statement, -1, &m_statement, nullptr));
        check(sqlite3_bind_int64(m_statement, 1, networkId));
    }
    ~Rows() { sqlite3_finalize(m_statement); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    bool next() {
        if (m_whileReading && ++m_rows % RowsBetweenCalls == 0)
            m_whileReading();
        const int code = sqlite3_step(m_statement);
        m_typesKnown = 0;
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            check(code);
        return false;
    }

    bool isNull(int column) const { return type(column) == SQLITE_NULL; }
    qint64 id(int column) const { return sqlite3_column_int64(m_statement, column); }

    // The column as the Qt driver hands it over.
    QVariant variant(int column) const {
        switch (type(column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_statement, column));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                                       sqlite3_column_bytes(m_statement, column)));
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        default:
            return QVariant(text(column));
        }
    }

    QString text(int column) const {
        if (type(column) != SQLITE_TEXT)
            return variant(column).toString();
        const auto* units = static_cast<const QChar*>(sqlite3_column_text16(m_statement, column));
        return QString(units, sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar)));
    }

    // The UTF-8 bytes of a text column; empty for any other.
    std::string_view utf8(int column) const {
        if (type(column) != SQLITE_TEXT)
            return {};
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return {bytes, size_t(sqlite3_column_bytes(m_statement, column))};
    }

    bool isText(int column) const { return type(column) == SQLITE_TEXT; }
    // What an integer column holds; value is set for an integer.
    RowCheck::Held integer(int column, qint64& value) const {
        switch (type(column)) {
        case SQLITE_NULL:
            return RowCheck::Held::Null;
        case SQLITE_INTEGER:
            value = sqlite3_column_int64(m_statement, column);
            return RowCheck::Held::Integer;
        default:
            return RowCheck::Held::Other;
        }
    }

private:
    // A row's columns are asked for their type several times over (null? text? integer?), each
    // asking a call into the library: a row's types are kept as they are first asked for, before
    // any reading of a column in another encoding may change what the library would answer.
    int type(int column) const {
        if (size_t(column) >= m_types.size())
            return sqlite3_column_type(m_statement, column);
        const quint32 bit = 1u << column;
        if (!(m_typesKnown & bit)) {
            m_types[size_t(column)] = sqlite3_column_type(m_statement, column);
            m_typesKnown |= bit;
        }
        return m_types[size_t(column)];
    }

    void check(int code) const {
        if (code == SQLITE_OK)
            return;
        // The same error the driver would report, so that its cause is told the same way.
        const auto* message = static_cast<const QChar*>(sqlite3_errmsg16(m_db));
        throw sqlFailure(m_path, QSqlError(QStringLiteral("Unable to fetch row"), QString(message),
                                           QSqlError::ConnectionError, QString::number(code)));
    }

    sqlite3* m_db;
    QString m_path;
    sqlite3_stmt* m_statement = nullptr;
    const std::function<void()>& m_whileReading;
    qint64 m_rows = 0;
    mutable std::array<int, 16> m_types{};
    mutable quint32 m_typesKnown = 0;
};

sqlite3* handleOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    sqlite3* connection = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    if (!connection)
        fail(errors::DatabaseFailure,
             QCoreApplication::translate("objectserver", "The network database '%1' is not open.")
                 .arg(db.databaseName()));
    return connection;
}

} // namespace

std::shared_ptr<Snapshot> loadSnapshot(QSqlDatabase db, qint64 networkId, qint64 stateVersion,
                                       const std::function<void()>& whileReading) {
    const QString path = databasePathOf(db.driver());
    return loadSnapshotWith<Rows>(handleOf(db), path, RowCheck::forFile(path), networkId, stateVersion,
                                  whileReading);
}

std::shared_ptr<Snapshot> Session::snapshot(qint64 networkId) {
    const qint64 version = stateVersion();
    std::shared_ptr<Snapshot> cached = snapshots.value(networkId);
    if (!cached || cached->stateVersion != version) {
        // The reading lets window events run, and what they do may ask for a tree again: that
        // question gets the tree already read, if any, rather than a second reading inside this one.
        if (readingSnapshot) {
            if (cached)
                return cached;
            const RowCheck store =
                onServer() ? RowCheck::forServer(site->shownName()) : RowCheck::forFile(databasePath);
            throw Error(
                errors::DatabaseFailure,
                QCoreApplication::translate("objectserver", "%1 is still being read.").arg(store.subject()));
        }
        if (onServer()) {
            SiteStore& store = siteStore();
            {
                readingSnapshot = true;
                const auto readingDone = qScopeGuard([this] { readingSnapshot = false; });
                cached = store.readTree(networkId, version, whileReading);
            }
            snapshots.insert(networkId, cached);
            return cached;
        }
        QSqlDatabase database = db();
        // One read transaction, so that the five queries see the same state of the file.
        if (!database.transaction())
            throw sqlFailure(databasePath, database.lastError());
        {
            readingSnapshot = true;
            const auto readingDone = qScopeGuard([this] { readingSnapshot = false; });
            try {
                cached = loadSnapshot(database, networkId, version, whileReading);
            } catch (...) {
                database.rollback();
                throw;
            }
        }
        database.commit();
        snapshots.insert(networkId, cached);
    }
    return cached;
}

} // namespace objectserver::detail
