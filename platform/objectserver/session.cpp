#include "session.h"

#include "description.h"
#include "pgconnection.h"
#include "rowcheck.h"
#include "schema.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <unordered_map>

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

PgConnection& Session::serverConnection() {
    requireOpen();
    // A server that went away and came back is connected again at the next operation.
    if (PQstatus(pg->handle()) == CONNECTION_BAD) {
        PQreset(pg->handle());
        if (PQstatus(pg->handle()) != CONNECTION_OK)
            throw pg->failure(nullptr);
    }
    return *pg;
}

void Session::openDatabase() {
    if (!server.isEmpty()) {
        pg = PgConnection::open(server);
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
    pg.reset();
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
        return serverConnection().value("SELECT generation FROM zervo_schema").toLongLong();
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
    const qint64 generation =
        serverConnection()
            .value("UPDATE zervo_schema SET generation = generation + 1 RETURNING generation")
            .toLongLong();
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
// A tree's reader calls back every few thousand rows: reading a whole domain takes seconds.
constexpr qint64 RowsBetweenCalls = 4096;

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
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            check(code);
        return false;
    }

    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    qint64 id(int column) const { return sqlite3_column_int64(m_statement, column); }

    // The column as the Qt driver hands it over.
    QVariant variant(int column) const {
        switch (sqlite3_column_type(m_statement, column)) {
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
        if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return variant(column).toString();
        const auto* units = static_cast<const QChar*>(sqlite3_column_text16(m_statement, column));
        return QString(units, sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar)));
    }

    // The UTF-8 bytes of a text column; empty for any other.
    std::string_view utf8(int column) const {
        if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return {};
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return {bytes, size_t(sqlite3_column_bytes(m_statement, column))};
    }

    bool isText(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_TEXT; }
    // What an integer column holds; value is set for an integer.
    RowCheck::Held integer(int column, qint64& value) const {
        switch (sqlite3_column_type(m_statement, column)) {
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
};

// Rows arrive in id order; ids grow through the network, so a row's parent was read before it, and
// a row that refers to anything else (itself, a later row, a row of another network) is refused.
// Ids of one table are mostly consecutive: a node is found by its distance from the first id, and
// by a binary search when rows were deleted in between.
class IdMap {
public:
    struct Entry {
        Node* node;
        const Node* owner; // an NV's or object's device
    };
    void add(qint64 id, Node* node, const Node* owner = nullptr) {
        if (!m_ids.empty() && id <= m_ids.back())
            m_ordered = false;
        m_ids.push_back(id);
        m_entries.push_back({node, owner});
    }
    // The row that table's row refers to.
    const Entry& at(qint64 id, const RowCheck& check, const char* table, qint64 row) const {
        if (!m_ids.empty()) {
            const quint64 offset = quint64(id) - quint64(m_ids.front());
            if (offset < m_ids.size() && m_ids[offset] == id)
                return m_entries[offset];
            if (m_ordered) {
                const auto found = std::lower_bound(m_ids.begin(), m_ids.end(), id);
                if (found != m_ids.end() && *found == id)
                    return m_entries[size_t(found - m_ids.begin())];
            }
        }
        check.inconsistent(table, row);
    }

private:
    std::vector<qint64> m_ids;
    std::vector<Entry> m_entries;
    bool m_ordered = true; // ORDER BY id holds this unless the file is damaged
};

// Devices made from one template repeat their NV and object names, and every NV has one of a few
// format types and flag values: one copy of each serves every node that holds it, which on a large
// network saves more than the nodes themselves take. Texts are recognised by their bytes, so a
// repeated one costs neither a conversion nor an allocation.
template <class Value> class ByText {
public:
    // make() gives the value of a text not seen before, or of a column that holds no text.
    template <class R, class Make> Value operator()(const R& rows, int column, Make&& make) {
        const std::string_view bytes = rows.utf8(column);
        if (bytes.data() == nullptr)
            return make();
        const auto known = m_values.find(bytes);
        if (known != m_values.end())
            return known->second;
        std::string key(bytes); // before make() reads the column again in another encoding
        Value value = make();
        m_values.emplace(std::move(key), value);
        return value;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, Value, Hash, std::equal_to<>> m_values;
};

class SharedTexts {
public:
    // A label checked the first time its text is met; a name is a label that is not empty.
    template <class R>
    QString label(const R& rows, int column, const RowCheck& check, const char* table, qint64 row) {
        return m_texts(rows, column, [&] {
            QString text = rows.text(column);
            check.label(rows.isText(column), text, table, row);
            return text;
        });
    }
    template <class R>
    QString name(const R& rows, int column, const RowCheck& check, const char* table, qint64 row) {
        QString text = label(rows, column, check, table, row);
        if (text.isEmpty())
            check.inconsistent(table, row);
        return text;
    }

private:
    ByText<QString> m_texts;
};

// The NV flags, kept in the snapshot's store.
class SharedFlags {
public:
    explicit SharedFlags(std::deque<QVariant>& store)
        : m_store(store) {}
    template <class R>
    const QVariant* operator()(const R& rows, int column, const RowCheck& check, qint64 row) {
        if (rows.isNull(column))
            return nullptr;
        return m_flags(rows, column, [&] {
            return &m_store.emplace_back(check.flag(rows.isText(column), rows.text(column), "nv", row).toVariant());
        });
    }

private:
    std::deque<QVariant>& m_store;
    ByText<const QVariant*> m_flags;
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

// What an integer column of a row holds, checked.
template <class R>
std::optional<qint32> optionalInt(const R& rows, int column, const RowCheck& check, const char* table, qint64 row) {
    qint64 value = 0;
    const RowCheck::Held held = rows.integer(column, value);
    return check.optionalInt(held, value, table, row);
}

// The id another row is referred to by; a reference that is no integer is refused.
template <class R> qint64 reference(const R& rows, int column, const RowCheck& check, const char* table, qint64 row) {
    qint64 value = 0;
    const RowCheck::Held held = rows.integer(column, value);
    return check.reference(held, value, table, row);
}

// The tree of one network from either store: R reads one statement's rows from Source. Rows are
// checked as they are read (see RowCheck), the first damaged one ends the reading.
template <class R, class Source>
std::shared_ptr<Snapshot> loadSnapshotWith(Source connection, const QString& path, const RowCheck& check,
                                           qint64 networkId, qint64 stateVersion,
                                           const std::function<void()>& whileReading) {
    SharedTexts shared;
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->stateVersion = stateVersion;
    SharedFlags flags(snapshot->flags);
    auto& nodes = snapshot->nodes;
    auto add = [&](Node::Kind kind, QString name) {
        Node& node = nodes.emplace_back();
        node.kind = kind;
        node.networkId = networkId;
        node.name = std::move(name);
        if (kind != Node::Kind::NetworkVariable)
            node.branch = std::make_unique<Branch>();
        return &node;
    };

    // "ALL" lists every subsystem depth first, then itself and the two other built-ins: a real
    // subsystem that shares a built-in's name is still the one found by that name.
    Node* all = add(Node::Kind::Subsystem, QStringLiteral("ALL"));
    Node* unassigned = add(Node::Kind::Subsystem, QStringLiteral("Unassigned"));
    Node* infrastructure = add(Node::Kind::Subsystem, QStringLiteral("Infrastructure"));
    snapshot->systemSubsystems = {all, unassigned};

    IdMap subsystems;
    QHash<const Node*, int> depths;
    {
        R q(connection, path, "SELECT id, parent_id, name FROM subsystem WHERE network_id = ? ORDER BY id",
            networkId, whileReading);
        while (q.next()) {
            const qint64 id = q.id(0);
            QString name = q.text(2);
            check.name(q.isText(2), name, "subsystem", id);
            // The parent is looked up before the row itself is known: a subsystem is never its own.
            Node* parent =
                q.isNull(1) ? nullptr : subsystems.at(reference(q, 1, check, "subsystem", id), check, "subsystem", id).node;
            // The tree is walked recursively further on; a file made elsewhere must not nest it
            // deeper than an import can.
            const int depth = check.depth(parent ? depths.value(parent) : 0);
            Node* s = add(Node::Kind::Subsystem, std::move(name));
            subsystems.add(id, s);
            all->branch->subsystems.push_back(s);
            depths.insert(s, depth);
            if (!parent) {
                snapshot->systemSubsystems.push_back(s);
            } else {
                s->branch->parent = parent;
                parent->branch->subsystems.push_back(s);
            }
        }
    }

    all->branch->subsystems.insert(all->branch->subsystems.end(), {all, unassigned, infrastructure});

    IdMap devices;
    {
        R q(connection, path,
            "SELECT id, subsystem_id, name, program_id, subnet_id, node_id FROM device WHERE network_id = ?"
            " ORDER BY id",
            networkId, whileReading);
        while (q.next()) {
            const qint64 id = q.id(0);
            QString name = q.text(2);
            check.name(q.isText(2), name, "device", id);
            Node* d = add(Node::Kind::Device, std::move(name));
            d->branch->programId = shared.label(q, 3, check, "device", id);
            d->branch->subnetId = optionalInt(q, 4, check, "device", id);
            d->branch->nodeId = optionalInt(q, 5, check, "device", id);
            devices.add(id, d);
            subsystems.at(reference(q, 1, check, "device", id), check, "device", id)
                .node->branch->devices.push_back(d);
        }
    }

    IdMap nvs;
    {
        R q(connection, path,
            "SELECT id, device_id, name, direction, selector, format_type, service_type, priority,"
            " authentication, sync, nv_index, snvt_id, length FROM nv WHERE network_id = ? ORDER BY id",
            networkId, whileReading);
        // An NV's device is almost always the previous NV's.
        qint64 deviceId = 0;
        Node* device = nullptr;
        while (q.next()) {
            const qint64 id = q.id(0);
            Node* nv = add(Node::Kind::NetworkVariable, shared.name(q, 2, check, "nv", id));
            nv->setNvInt(Node::Direction, optionalInt(q, 3, check, "nv", id));
            nv->setNvInt(Node::Selector, optionalInt(q, 4, check, "nv", id));
            if (!q.isNull(5)) {
                nv->formatType = shared.label(q, 5, check, "nv", id);
                nv->formatHeld = true;
            }
            nv->setNvInt(Node::ServiceType, optionalInt(q, 6, check, "nv", id));
            nv->priority = flags(q, 7, check, id);
            nv->authentication = flags(q, 8, check, id);
            nv->sync = flags(q, 9, check, id);
            nv->setNvInt(Node::Index, optionalInt(q, 10, check, "nv", id));
            nv->setNvInt(Node::SnvtId, optionalInt(q, 11, check, "nv", id));
            nv->setNvInt(Node::Length, optionalInt(q, 12, check, "nv", id));
            const qint64 nvDevice = reference(q, 1, check, "nv", id);
            if (!device || nvDevice != deviceId) {
                // Devices made from one template have as many NVs as the one before.
                const size_t previous = device ? device->branch->nvs.size() : 0;
                deviceId = nvDevice;
                device = devices.at(deviceId, check, "nv", id).node;
                device->branch->nvs.reserve(previous);
            }
            nvs.add(id, nv, device);
            device->branch->nvs.push_back(nv);
        }
    }

    IdMap objects;
    {
        R q(connection, path,
            "SELECT id, device_id, name FROM corlex_object WHERE network_id = ? ORDER BY id", networkId,
            whileReading);
        while (q.next()) {
            const qint64 id = q.id(0);
            Node* o = add(Node::Kind::CorlexObject, shared.name(q, 2, check, "corlex_object", id));
            Node* device = devices.at(reference(q, 1, check, "corlex_object", id), check, "corlex_object", id).node;
            objects.add(id, o, device);
            device->branch->objects.push_back(o);
        }
    }
    {
        R q(connection, path,
            "SELECT l.object_id, l.nv_id FROM corlex_object o JOIN object_nv l ON l.object_id = o.id"
            " WHERE o.network_id = ? ORDER BY o.id, l.position",
            networkId, whileReading);
        qint64 objectId = 0;
        const IdMap::Entry* object = nullptr;
        while (q.next()) {
            if (!object || q.id(0) != objectId) {
                const size_t previous = object ? object->node->branch->nvs.size() : 0;
                objectId = q.id(0);
                object = &objects.at(objectId, check, "object_nv", objectId);
                object->node->branch->nvs.reserve(previous);
            }
            // An object lists NVs of its own device only, as a description can express it.
            const IdMap::Entry& nv = nvs.at(reference(q, 1, check, "object_nv", objectId), check, "object_nv", objectId);
            if (nv.owner != object->owner)
                check.inconsistent("object_nv", objectId);
            object->node->branch->nvs.push_back(nv.node);
        }
    }
    return snapshot;
}


// A statement's rows from the server through a cursor, a few thousand at a time: a whole domain's
// million NVs never sit in memory at once, and between two fetches the connection is free for
// what the window's events ask.
class PgRows {
public:
    PgRows(PgConnection* connection, const QString&, const char* statement, qint64 networkId,
           const std::function<void()>& whileReading)
        : m_connection(*connection)
        , m_whileReading(whileReading) {
        QString declare =
            QStringLiteral("DECLARE zervo_rows NO SCROLL CURSOR FOR ") + QLatin1String(statement);
        m_connection.run(declare.toUtf8().constData(), {QVariant(qlonglong(networkId))});
        m_declared = true;
    }
    ~PgRows() {
        PQclear(m_result);
        if (m_declared) {
            // Left behind by a failure, the transaction's end closes it anyway.
            try {
                m_connection.run("CLOSE zervo_rows");
            } catch (const Error&) {
            }
        }
    }
    PgRows(const PgRows&) = delete;
    PgRows& operator=(const PgRows&) = delete;

    bool next() {
        // As often as the file's reader: a window sees its events at the same pace from both.
        if (m_whileReading && ++m_read % RowsBetweenCalls == 0)
            m_whileReading();
        if (++m_row < m_rows)
            return true;
        if (m_done)
            return false;
        PQclear(m_result);
        m_result = nullptr;
        m_result = m_connection.execute("FETCH FORWARD 8192 FROM zervo_rows");
        if (PQresultStatus(m_result) != PGRES_TUPLES_OK)
            throw m_connection.failure(m_result);
        m_rows = PQntuples(m_result);
        m_row = 0;
        if (m_rows < 8192)
            m_done = true;
        return m_rows > 0;
    }

    bool isNull(int column) const { return PQgetisnull(m_result, m_row, column); }
    qint64 id(int column) const { return std::strtoll(PQgetvalue(m_result, m_row, column), nullptr, 10); }
    QString text(int column) const {
        return QString::fromUtf8(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
    }
    std::string_view utf8(int column) const {
        if (isNull(column))
            return {};
        return {PQgetvalue(m_result, m_row, column), size_t(PQgetlength(m_result, m_row, column))};
    }
    bool isText(int column) const { return !isNull(column); }
    RowCheck::Held integer(int column, qint64& value) const {
        if (isNull(column))
            return RowCheck::Held::Null;
        const char* begin = PQgetvalue(m_result, m_row, column);
        const char* end = begin + PQgetlength(m_result, m_row, column);
        const auto [at, error] = std::from_chars(begin, end, value);
        return error == std::errc() && at == end ? RowCheck::Held::Integer : RowCheck::Held::Other;
    }

private:
    PgConnection& m_connection;
    const std::function<void()>& m_whileReading;
    PGresult* m_result = nullptr;
    int m_rows = 0;
    int m_row = -1;
    qint64 m_read = 0;
    bool m_done = false;
    bool m_declared = false;
};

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
            const RowCheck store = onServer() ? RowCheck::forServer(pg->shownName()) : RowCheck::forFile(databasePath);
            throw Error(
                errors::DatabaseFailure,
                QCoreApplication::translate("objectserver", "%1 is still being read.").arg(store.subject()));
        }
        if (onServer()) {
            PgConnection& connection = serverConnection();
            // One snapshot of the server for the five queries: an import that commits meanwhile
            // is either wholly in the tree or not at all.
            connection.run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            {
                readingSnapshot = true;
                const auto readingDone = qScopeGuard([this] { readingSnapshot = false; });
                try {
                    cached = loadSnapshotWith<PgRows>(&connection, connection.shownName(),
                                                      RowCheck::forServer(connection.shownName()), networkId,
                                                      version, whileReading);
                } catch (...) {
                    connection.rollback();
                    throw;
                }
            }
            connection.run("COMMIT");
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
