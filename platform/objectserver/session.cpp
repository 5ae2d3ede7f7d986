#include "session.h"

#include "description.h"
#include "schema.h"

#include <QSqlError>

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

void Session::openDatabase() {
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
    if (!connectionName.isEmpty())
        dropConnection(connectionName);
    connectionName.clear();
}

qint64 Session::dataVersion() {
    requireOpen();
    exec(*dataVersionQuery);
    if (!next(*dataVersionQuery))
        failQuery(*dataVersionQuery);
    const qint64 version = dataVersionQuery->value(0).toLongLong();
    dataVersionQuery->finish();
    return version;
}

qint64 Session::stateVersion() {
    constexpr qint64 recheckAfterMs = 5;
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

void Session::requireOpen() const {
    if (!open)
        fail(errors::ServerClosed, QStringLiteral("The object server is not open."));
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
             QStringLiteral("The network '%1' is not open.").arg(network(networkId).name));
}

void Session::requireSystemOpen(qint64 networkId) const {
    requireOpen();
    if (!openSystems.contains(networkId))
        fail(errors::SystemClosed,
             QStringLiteral("The system of the network '%1' is not open.").arg(network(networkId).name));
}

namespace {

std::optional<qint32> optionalInt(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<qint32>(value.toInt());
}

QSqlQuery select(QSqlDatabase db, const char* statement, qint64 networkId) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QLatin1String(statement)))
        failQuery(query);
    query.bindValue(0, networkId);
    exec(query);
    return query;
}

// Rows arrive in id order; ids grow through the network, so a row's parent was read before it.
class IdMap {
public:
    void add(qint64 id, Node* node) { m_nodes.insert(id, node); }
    Node* at(qint64 id) const {
        Node* node = m_nodes.value(id);
        if (!node)
            fail(errors::DatabaseFailure,
                 QStringLiteral("The network database is inconsistent (row %1).").arg(id));
        return node;
    }

private:
    QHash<qint64, Node*> m_nodes;
};

// Devices made from one template repeat their NV and object names, and every NV has one of a few
// format types: one copy of each text serves every node that holds it, which on a large network
// saves more than the nodes themselves take.
class SharedTexts {
public:
    QString operator()(const QVariant& column) {
        QString text = column.toString();
        const auto known = m_texts.constFind(text);
        if (known != m_texts.constEnd())
            return *known;
        m_texts.insert(text);
        return text;
    }

private:
    QSet<QString> m_texts;
};

std::shared_ptr<Snapshot> loadSnapshot(QSqlDatabase db, qint64 networkId, qint64 stateVersion) {
    SharedTexts shared;
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->stateVersion = stateVersion;
    auto& nodes = snapshot->nodes;
    auto add = [&](Node::Kind kind, QString name) {
        Node& node = nodes.emplace_back();
        node.kind = kind;
        node.networkId = networkId;
        node.name = std::move(name);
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
    QSqlQuery q =
        select(db, "SELECT id, parent_id, name FROM subsystem WHERE network_id = ? ORDER BY id", networkId);
    while (next(q)) {
        Node* s = add(Node::Kind::Subsystem, q.value(2).toString());
        subsystems.add(q.value(0).toLongLong(), s);
        all->subsystems.push_back(s);
        if (q.value(1).isNull()) {
            snapshot->systemSubsystems.push_back(s);
            depths.insert(s, 1);
        } else {
            Node* parent = subsystems.at(q.value(1).toLongLong());
            // The tree is walked recursively further on; a file made elsewhere must not nest it
            // deeper than an import can.
            const int depth = depths.value(parent) + 1;
            if (depth > MaxSubsystemDepth)
                fail(errors::DatabaseFailure,
                     QStringLiteral("The network database '%1' nests subsystems more than %2 deep.")
                         .arg(databasePathOf(q.driver()))
                         .arg(MaxSubsystemDepth));
            depths.insert(s, depth);
            s->parent = parent;
            parent->subsystems.push_back(s);
        }
    }

    all->subsystems.insert(all->subsystems.end(), {all, unassigned, infrastructure});

    IdMap devices;
    q = select(
        db,
        "SELECT id, subsystem_id, name, program_id, subnet_id, node_id FROM device WHERE network_id = ?"
        " ORDER BY id",
        networkId);
    while (next(q)) {
        Node* d = add(Node::Kind::Device, q.value(2).toString());
        d->programId = shared(q.value(3));
        d->subnetId = optionalInt(q.value(4));
        d->nodeId = optionalInt(q.value(5));
        devices.add(q.value(0).toLongLong(), d);
        subsystems.at(q.value(1).toLongLong())->devices.push_back(d);
    }

    IdMap nvs;
    q = select(db,
               "SELECT id, device_id, name, direction, selector, format_type, service_type, priority,"
               " authentication, sync, nv_index, snvt_id, length FROM nv WHERE network_id = ? ORDER BY id",
               networkId);
    while (next(q)) {
        Node* nv = add(Node::Kind::NetworkVariable, shared(q.value(2)));
        nv->direction = optionalInt(q.value(3));
        nv->selector = optionalInt(q.value(4));
        if (const QVariant format = q.value(5); !format.isNull())
            nv->formatType = shared(format);
        nv->serviceType = optionalInt(q.value(6));
        nv->priority = flagFromColumn(q.value(7));
        nv->authentication = flagFromColumn(q.value(8));
        nv->sync = flagFromColumn(q.value(9));
        nv->index = optionalInt(q.value(10));
        nv->snvtId = optionalInt(q.value(11));
        nv->length = optionalInt(q.value(12));
        nvs.add(q.value(0).toLongLong(), nv);
        devices.at(q.value(1).toLongLong())->nvs.push_back(nv);
    }

    IdMap objects;
    q = select(db, "SELECT id, device_id, name FROM corlex_object WHERE network_id = ? ORDER BY id",
               networkId);
    while (next(q)) {
        Node* o = add(Node::Kind::CorlexObject, shared(q.value(2)));
        objects.add(q.value(0).toLongLong(), o);
        devices.at(q.value(1).toLongLong())->objects.push_back(o);
    }
    q = select(db,
               "SELECT l.object_id, l.nv_id FROM corlex_object o JOIN object_nv l ON l.object_id = o.id"
               " WHERE o.network_id = ? ORDER BY o.id, l.position",
               networkId);
    while (next(q))
        objects.at(q.value(0).toLongLong())->nvs.push_back(nvs.at(q.value(1).toLongLong()));
    return snapshot;
}

} // namespace

std::shared_ptr<Snapshot> Session::snapshot(qint64 networkId) {
    const qint64 version = stateVersion();
    std::shared_ptr<Snapshot>& cached = snapshots[networkId];
    if (!cached || cached->stateVersion != version) {
        QSqlDatabase database = db();
        // One read transaction, so that the five queries see the same state of the file.
        if (!database.transaction())
            throw sqlFailure(databasePath, database.lastError());
        try {
            cached = loadSnapshot(database, networkId, version);
        } catch (...) {
            database.rollback();
            throw;
        }
        database.commit();
    }
    return cached;
}

} // namespace objectserver::detail
