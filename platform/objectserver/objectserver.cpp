/*
 * Implements the handles declared in objectserver.h over one shared Session. Tree handles (NV,
 * Corlex object, interface, device, subsystem) wrap an aliasing pointer to a Node of an in-memory
 * snapshot, and their list and find accessors first check that the system is open. Component
 * applications instead read and write rows at once, through either the site store or the SQLite
 * connection. System and Network open and close only change the session's open sets and lock.
 * ObjectServer owns the session, polls dataVersion every 300 ms to emit databaseChanged, and
 * caches the network list against stateVersion.
 */
#include "objectserver.h"

#include "session.h"
#include "sitestore.h"

#include <QTimer>

namespace objectserver {

using namespace detail;

// what() returns m_what's data, so the UTF-8 copy is made once here and lives exactly as long as
// the Error.
Error::Error(qint32 number, QString description)
    : m_number(number)
    , m_description(std::move(description))
    , m_what(m_description.toUtf8()) {}

// qEnvironmentVariable gives an empty string when the variable is unset; open() turns that empty
// result into errors::NoServer.
QString configuredServer() {
    return qEnvironmentVariable("ZERVO_SERVER");
}

QString modeConflictDescription() {
    return QStringLiteral(
        "The Network Interface, database directory, or NSS type, conflicts with the already "
        "active network. (Subsystem:  NS, #149)");
}

// ---- collections ----

template <class T> const T& Collection<T>::item(int index) const {
    // Valid indexes are 1..count(): for three items, index 0 and index 4 are refused before
    // m_items is touched.
    if (index < 1 || index > count())
        fail(errors::IndexOutOfRange,
             QStringLiteral("The index %1 is out of range; the collection holds %2 items.")
                 .arg(index)
                 .arg(count()));
    // The 1-based index maps to the 0-based vector, so index 1 reads m_items[0] and index count()
    // reads the last item.
    return m_items[size_t(index - 1)];
}

Error noItemNamed(const QString& name) {
    return Error(errors::UnknownName, QStringLiteral("The collection holds no item named '%1'.").arg(name));
}

template <class T> const T& Collection<T>::item(const QString& name) const {
    // A collection made with a Finder (the list overload of handles) looks names up through
    // positionByName; any other collection scans its items and returns the first equal name.
    if (m_find) {
        const int position = m_find(name);
        // A finder result of -1 means no such name; no linear scan follows, so control reaches the
        // throw below.
        if (position >= 0)
            return m_items[size_t(position)];
    } else {
        for (const T& item : m_items) {
            if (item.name() == name)
                return item;
        }
    }
    throw noItemNamed(name);
}

// The member templates are defined only in this file, so each element type used elsewhere needs
// its explicit instantiation here.
template class Collection<NetworkVariable>;
template class Collection<CorlexObject>;
template class Collection<Device>;
template class Collection<Subsystem>;
template class Collection<System>;
template class Collection<Network>;
template class Collection<NetworkInterface>;

namespace detail {

// One lazily made hash per Node::List value, indexed by int(which); an empty optional means that
// list has not been looked up since it reached the length that needs an index.
struct NameIndexes {
    std::optional<QHash<QString, int>> first[4]; // per Node::List
};

// A node without a branch gets a shared, empty static vector, so callers can take its size or loop
// over it without checking, and the returned reference stays valid.
const std::vector<const Node*>& Node::list(List which) const {
    static const std::vector<const Node*> none;
    if (!branch)
        return none;
    switch (which) {
    case List::Subsystems:
        return branch->subsystems;
    case List::Devices:
        return branch->devices;
    case List::Objects:
        return branch->objects;
    case List::Nvs:
        // The Nvs case falls through to the final return, which also covers any value outside the
        // four listed.
        break;
    }
    return branch->nvs;
}

int positionByName(const Node& owner, Node::List which, const QString& name) {
    // A device's few objects and NVs are found faster by comparing than by hashing; "ALL" lists
    // every subsystem of the network. An index costs about 2 KiB however short its list: on a whole
    // domain's tens of thousands of devices of a few dozen NVs that was 60 MiB for little gain.
    constexpr size_t indexFrom = 64;
    const std::vector<const Node*>& nodes = owner.list(which);
    // Below 64 entries the list is scanned, so the lowest position of an equal name wins, as it
    // does in the index. For example, a device of 40 NVs never gets an index.
    if (nodes.size() < indexFrom) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i]->name == name)
                return int(i);
        }
        return -1;
    }
    // Only a node with a branch has a list this long.
    std::shared_ptr<NameIndexes>& indexes = owner.branch->nameIndexes;
    // The indexes live on the branch, so later lookups in the same list reuse them; once made, an
    // index is never rebuilt here.
    if (!indexes)
        indexes = std::make_shared<NameIndexes>();
    std::optional<QHash<QString, int>>& index = indexes->first[int(which)];
    // Example: names A, B, A at positions 0, 1, 2 are inserted as 2, 1, 0, so A ends at 0,
    // matching the linear scan's answer.
    if (!index) {
        index.emplace();
        index->reserve(qsizetype(nodes.size()));
        // Backwards, so that the first of equal names is the one left in the index.
        for (size_t i = nodes.size(); i-- > 0;)
            index->insert(nodes[i]->name, int(i));
    }
    // An unknown name gives the default, -1, the same result as the short-list scan.
    return index->value(name, -1);
}

} // namespace detail

namespace {

// Handles into a snapshot share its ownership through the aliasing constructor.
template <class T>
Collection<T> handles(const std::shared_ptr<const Node>& owner, const std::vector<const Node*>& nodes,
                      const std::shared_ptr<Session>& session) {
    std::vector<T> items;
    items.reserve(nodes.size());
    for (const Node* node : nodes)
        items.push_back(T{std::shared_ptr<const Node>(owner, node), session});
    // This overload gives the collection no Finder, so item(name) on it scans the items.
    return Collection<T>(std::move(items));
}

// The same, searched by name through the owner's index. The owner is the node whose list it is.
template <class T>
Collection<T> handles(const std::shared_ptr<const Node>& owner, Node::List list,
                      const std::shared_ptr<Session>& session) {
    // The items and the finder both come from owner->list(list) in the same order, so a position
    // from positionByName indexes the moved items directly. The lambda's copy of owner keeps the
    // node and its index alive.
    Collection<T> all = handles<T>(owner, owner->list(list), session);
    return Collection<T>(std::move(all).items(),
                         [owner, list](const QString& name) { return positionByName(*owner, list, name); });
}

// One handle of the owner's list, found by name without building the list's handles.
template <class T>
std::optional<T> findHandle(const std::shared_ptr<const Node>& owner, Node::List list, const QString& name,
                            const std::shared_ptr<Session>& session) {
    // Only the one handle is made; the position indexes the same list that positionByName
    // searched.
    const int position = positionByName(*owner, list, name);
    if (position < 0)
        return std::nullopt;
    return T{std::shared_ptr<const Node>(owner, owner->list(list)[size_t(position)]), session};
}

// An empty optional fails with PropertyNotHeld, naming the property and the node; otherwise the
// held value is returned.
template <class V> V held(const std::optional<V>& value, const Node& node, const char* property) {
    if (!value)
        fail(errors::PropertyNotHeld, QStringLiteral("The network database holds no %1 for '%2'.")
                                          .arg(QLatin1String(property), node.name));
    return *value;
}

// A null pointer and an invalid QVariant both count as not held, so a flag held as an empty value
// still fails.
const QVariant& heldFlag(const QVariant* value, const Node& node, const char* property) {
    if (!value || !value->isValid())
        fail(errors::PropertyNotHeld, QStringLiteral("The network database holds no %1 for '%2'.")
                                          .arg(QLatin1String(property), node.name));
    return *value;
}

} // namespace

// ---- NV, object, interface, device ----

QString NetworkVariable::name() const {
    // NV properties read the snapshot node directly; none of them checks that the system is open.
    return node->name;
}
qint32 NetworkVariable::direction() const {
    // Each integer property is read from nvInt by its key, and an empty result fails through held
    // with the property named.
    return held(node->nvInt(Node::Direction), *node, "direction");
}
qint32 NetworkVariable::selector() const {
    return held(node->nvInt(Node::Selector), *node, "selector");
}
QString NetworkVariable::dsFormatType() const {
    // Whether the format type is held is kept apart from formatType, so an empty string can be a
    // held value. held is called on an empty optional only to raise the failure.
    if (!node->formatHeld)
        held(std::optional<QString>(), *node, "format type");
    return node->formatType;
}
qint32 NetworkVariable::serviceType() const {
    return held(node->nvInt(Node::ServiceType), *node, "service type");
}
QVariant NetworkVariable::priority() const {
    // The returned QVariant is a copy of the one the node holds.
    return heldFlag(node->priority, *node, "priority");
}
QVariant NetworkVariable::authenticationFlag() const {
    return heldFlag(node->authentication, *node, "authentication flag");
}
QVariant NetworkVariable::syncFlag() const {
    return heldFlag(node->sync, *node, "sync flag");
}
qint32 NetworkVariable::index() const {
    return held(node->nvInt(Node::Index), *node, "index");
}
qint32 NetworkVariable::snvtId() const {
    return held(node->nvInt(Node::SnvtId), *node, "SNVT id");
}
qint32 NetworkVariable::length() const {
    return held(node->nvInt(Node::Length), *node, "length");
}

QString CorlexObject::name() const {
    return node->name;
}
Collection<NetworkVariable> CorlexObject::networkVariables() const {
    // The open check uses the network id the node carries; the collection then finds names through
    // the object's own NV list.
    session->requireSystemOpen(node->networkId);
    return handles<NetworkVariable>(node, Node::List::Nvs, session);
}
std::optional<NetworkVariable> CorlexObject::findNetworkVariable(const QString& name) const {
    session->requireSystemOpen(node->networkId);
    return findHandle<NetworkVariable>(node, Node::List::Nvs, name, session);
}

Collection<NetworkVariable> Interface::networkVariables() const {
    session->requireSystemOpen(node->networkId);
    return handles<NetworkVariable>(node, Node::List::Nvs, session);
}
Collection<CorlexObject> Interface::corlexObjects() const {
    session->requireSystemOpen(node->networkId);
    return handles<CorlexObject>(node, Node::List::Objects, session);
}
// Counts the object list without making any handle.
int Interface::corlexObjectCount() const {
    session->requireSystemOpen(node->networkId);
    return int(node->list(Node::List::Objects).size());
}
std::optional<NetworkVariable> Interface::findNetworkVariable(const QString& name) const {
    session->requireSystemOpen(node->networkId);
    return findHandle<NetworkVariable>(node, Node::List::Nvs, name, session);
}
std::optional<CorlexObject> Interface::findCorlexObject(const QString& name) const {
    session->requireSystemOpen(node->networkId);
    return findHandle<CorlexObject>(node, Node::List::Objects, name, session);
}

QString Device::name() const {
    return node->name;
}
QString Device::programId() const {
    // A node without a branch has no program ID, and an empty string is returned.
    return node->branch ? node->branch->programId : QString();
}
qint32 Device::subnetId() const {
    return held(node->branch->subnetId, *node, "subnet id");
}
qint32 Device::nodeId() const {
    return held(node->branch->nodeId, *node, "node id");
}
// The interface shares the device's node, so its NV and object lists are the device's own lists.
Interface Device::interface() const {
    session->requireSystemOpen(node->networkId);
    return Interface{node, session};
}

// ---- subsystem ----

QString Subsystem::name() const {
    return node->name;
}
Subsystem Subsystem::parent() const {
    // A top-level subsystem has no parent node and fails with PropertyNotHeld.
    if (!node->parent())
        fail(errors::PropertyNotHeld,
             QStringLiteral("The subsystem '%1' has no enclosing subsystem.").arg(node->name));
    // The parent handle aliases the same ownership, so the snapshot stays alive as long as either
    // handle does.
    return Subsystem{std::shared_ptr<const Node>(node, node->parent()), session};
}
Collection<Device> Subsystem::appDevices() const {
    session->requireSystemOpen(node->networkId);
    return handles<Device>(node, Node::List::Devices, session);
}
Collection<Subsystem> Subsystem::subsystems() const {
    session->requireSystemOpen(node->networkId);
    return handles<Subsystem>(node, Node::List::Subsystems, session);
}
std::optional<Device> Subsystem::findAppDevice(const QString& name) const {
    session->requireSystemOpen(node->networkId);
    return findHandle<Device>(node, Node::List::Devices, name, session);
}
std::optional<Subsystem> Subsystem::findSubsystem(const QString& name) const {
    session->requireSystemOpen(node->networkId);
    return findHandle<Subsystem>(node, Node::List::Subsystems, name, session);
}

// ---- component applications ----

namespace {

// Runs the same statements on the session's store, whichever it is.
template <class Work> auto onStore(Session& session, Work&& work) {
    // requireOpen comes first, so a closed server fails before any query. The work must accept
    // either query type (a generic lambda), and both branches must return the same type for the
    // auto return to deduce.
    session.requireOpen();
    if (session.onServer()) {
        // The StoreQuery is owned here and lives only for the call of work.
        const std::unique_ptr<StoreQuery> query = session.siteStore().query();
        return work(*query);
    }
    QSqlQuery query(session.db());
    return work(query);
}

QVariant componentAppField(const ComponentApp& app, const char* column) {
    return onStore(*app.session, [&](auto& query) {
        // The column name is spliced into the statement text, while the row id is bound as a
        // parameter.
        query.prepare(QStringLiteral("SELECT %1 FROM component_app WHERE id = ?").arg(QLatin1String(column)));
        query.bindValue(0, app.rowId);
        exec(query);
        // No row means the entry was deleted after this handle was made.
        if (!next(query))
            fail(errors::UnknownName, QStringLiteral("The component application no longer exists."));
        return query.value(0);
    });
}

void setComponentAppField(const ComponentApp& app, const char* column, const QVariant& value) {
    onStore(*app.session, [&](auto& query) {
        query.prepare(
            QStringLiteral("UPDATE component_app SET %1 = ? WHERE id = ?").arg(QLatin1String(column)));
        query.bindValue(0, value);
        query.bindValue(1, app.rowId);
        exec(query);
        // Anything other than exactly one updated row is reported as the entry no longer existing.
        if (query.numRowsAffected() != 1)
            fail(errors::UnknownName, QStringLiteral("The component application no longer exists."));
    });
    // Only writes that went to the site server are noted; file writes are not noted here.
    if (app.session->onServer())
        app.session->noteServerWrite();
}

} // namespace

QString ComponentApp::name() const {
    return componentAppField(*this, "name").toString();
}
QString ComponentApp::progId() const {
    return componentAppField(*this, "prog_id").toString();
}
qint32 ComponentApp::number() const {
    return componentAppField(*this, "number").toInt();
}
qint32 ComponentApp::command() const {
    return componentAppField(*this, "command").toInt();
}
void ComponentApp::setCommand(qint32 command) {
    setComponentAppField(*this, "command", command);
}
QString ComponentApp::text1() const {
    return componentAppField(*this, "text1").toString();
}
void ComponentApp::setText1(const QString& text) {
    setComponentAppField(*this, "text1", text);
}
QString ComponentApp::text2() const {
    return componentAppField(*this, "text2").toString();
}
void ComponentApp::setText2(const QString& text) {
    setComponentAppField(*this, "text2", text);
}

int ComponentApps::count() const {
    session->requireSystemOpen(systemId);
    // Counts the rows of this system each time; no count is cached.
    return onStore(*session, [&](auto& query) {
        query.prepare(QStringLiteral("SELECT count(*) FROM component_app WHERE network_id = ?"));
        query.bindValue(0, systemId);
        exec(query);
        if (!next(query))
            fail(errors::DatabaseFailure,
                 QStringLiteral("The network database counted no component applications."));
        return query.value(0).toInt();
    });
}

ComponentApp ComponentApps::item(int index) const {
    // The count is taken first so that the range error can state the total.
    const int total = count();
    if (index < 1 || index > total)
        fail(errors::IndexOutOfRange,
             QStringLiteral("The index %1 is out of range; the collection holds %2 items.")
                 .arg(index)
                 .arg(total));
    return onStore(*session, [&](auto& query) {
        // Rows are ordered by id, so index 1 is the lowest id. For example, with ids 5, 9, 12,
        // index 2 gives OFFSET 1 and so id 9. A row deleted between the two queries makes this
        // query return nothing.
        query.prepare(
            QStringLiteral("SELECT id FROM component_app WHERE network_id = ? ORDER BY id LIMIT 1 OFFSET ?"));
        query.bindValue(0, systemId);
        query.bindValue(1, index - 1);
        exec(query);
        if (!next(query))
            fail(errors::IndexOutOfRange, QStringLiteral("The index %1 is out of range.").arg(index));
        return ComponentApp{query.value(0).toLongLong(), session};
    });
}

ComponentApp ComponentApps::add(const QString& name, const QString& progId, qint16 number) {
    session->requireSystemOpen(systemId);
    if (session->onServer()) {
        // Several workstations may add the same entry at the same moment: one row goes in, and
        // the others are told it is there.
        const std::optional<qint64> id =
            session->siteStore().addComponentApp(systemId, name, progId, qint32(number));
        // An empty id from the site store means another add of that name already went in.
        if (!id)
            fail(errors::EntryExists,
                 QStringLiteral("The network '%1' holds the component application '%2' already.")
                     .arg(session->network(systemId).name, name));
        session->noteServerWrite();
        return ComponentApp{*id, session};
    }
    // On the file this code makes no duplicate check; the new handle takes the id SQLite assigned
    // to the inserted row.
    QSqlQuery query(session->db());
    query.prepare(
        QStringLiteral("INSERT INTO component_app (network_id, name, prog_id, number) VALUES (?, ?, ?, ?)"));
    query.bindValue(0, systemId);
    query.bindValue(1, name);
    query.bindValue(2, progId);
    query.bindValue(3, qint32(number));
    exec(query);
    return ComponentApp{query.lastInsertId().toLongLong(), session};
}

// ---- system ----

void NetworkServiceDevice::setNetworkInterfaceNone() {
    // When there is no conflict nothing changes; the call only checks.
    session->requireNetworkOpen(networkId);
    if (session->network(networkId).attachedInOtherMode)
        fail(errors::ModeConflict, modeConflictDescription());
}

QString System::name() const {
    return session->network(networkId).name;
}

void System::open() {
    session->requireNetworkOpen(networkId);
    // A second open keeps the existing entry and the lock it holds.
    if (session->openSystems.contains(networkId))
        return;
    // Workstations share a network on a server; only the file is held by one program at a time,
    // and only by a program that may change it.
    session->openSystems.insert(networkId, session->onServer() || session->readsOnly
                                               ? nullptr
                                               : SystemLock::acquire(session->databasePath, networkId,
                                                                     session->network(networkId).name));
}

void System::close() {
    // Removing an entry that is not there does nothing, so close is harmless on a closed system.
    session->openSystems.remove(networkId);
}

bool System::isOpen() const {
    // False while the session is closed, whatever openSystems still holds.
    return session->open && session->openSystems.contains(networkId);
}

NetworkServiceDevice System::networkServiceDevice() const {
    session->requireNetworkOpen(networkId);
    return NetworkServiceDevice{networkId, session};
}

Collection<Subsystem> System::subsystems() const {
    session->requireSystemOpen(networkId);
    // The owner aliases the snapshot's first node, so the snapshot must hold at least one node.
    const std::shared_ptr<Snapshot> snapshot = session->snapshot(networkId);
    // The collection's handles keep the snapshot alive through the first node's ownership.
    const std::shared_ptr<const Node> owner(snapshot, &snapshot->nodes.front());
    // The vector overload is used, so item(name) on this collection scans the built-in and
    // top-level subsystems.
    return handles<Subsystem>(owner, snapshot->systemSubsystems, session);
}

ComponentApps System::componentApps() const {
    session->requireSystemOpen(networkId);
    return ComponentApps{networkId, session};
}

bool System::internetSwitch() const {
    // value() gives default settings for a network with none stored, without inserting; the
    // setters insert through operator[]. These settings live only in the session's map and are not
    // written to the store here.
    return session->systemSettings.value(networkId).internetSwitch;
}
void System::setInternetSwitch(bool on) {
    session->systemSettings[networkId].internetSwitch = on;
}
qint32 System::internetValue() const {
    return session->systemSettings.value(networkId).internetValue;
}
void System::setInternetValue(qint32 value) {
    session->systemSettings[networkId].internetValue = value;
}
qint32 System::pluginSetting() const {
    return session->systemSettings.value(networkId).pluginSetting;
}
void System::setPluginSetting(qint32 value) {
    session->systemSettings[networkId].pluginSetting = value;
}

// ---- network ----

QString Network::name() const {
    return session->network(networkId).name;
}
bool Network::isOpen() const {
    return session->open && session->openNetworks.contains(networkId);
}

void Network::open() {
    session->requireOpen();
    // The id is not checked against the database; any network handle's id is accepted.
    session->openNetworks.insert(networkId);
}

void Network::close() {
    // The system entry is removed too, so a closed network never leaves its system open.
    session->openSystems.remove(networkId);
    session->openNetworks.remove(networkId);
}

Collection<System> Network::systems() const {
    session->requireOpen();
    // The only item is a System with the network's own id.
    return Collection<System>({System{networkId, session}});
}

QString NetworkInterface::name() const {
    return interfaceName;
}

// ---- server ----

ObjectServer::ObjectServer(QString databasePath, QObject* parent)
    : QObject(parent)
    , m_session(std::make_shared<Session>()) {
    // An empty path selects the global database file.
    m_session->databasePath = databasePath.isEmpty() ? globalDatabasePath() : std::move(databasePath);
    // The timer is a child of this server, so Qt destroys it along with the server.
    m_session->pollTimer = new QTimer(this);
    m_session->pollTimer->setInterval(300);
    connect(m_session->pollTimer, &QTimer::timeout, this, [this] {
        try {
            const qint64 version = m_session->dataVersion();
            // The signal fires only when the version differs from the one last seen.
            if (version != m_session->polledVersion) {
                m_session->polledVersion = version;
                emit databaseChanged();
            }
        } catch (const Error&) {
            // A busy or vanished file is seen again at the next poll or the next real operation.
        }
    });
}

// The non-empty placeholder path keeps the delegated constructor from resolving the global
// database path; the path is cleared right after.
ObjectServer::ObjectServer(ServerAddress server, const SiteStores& stores, QObject* parent)
    : ObjectServer(QStringLiteral("-"), parent) {
    m_session->databasePath.clear();
    m_session->server = server.conninfo;
    m_session->siteStores = &stores;
    // A fixed server makes open() skip the remote-access choice, so the given address is always
    // used.
    m_fixedServer = true;
}

void ObjectServer::setSiteStores(const SiteStores* stores) {
    m_session->siteStores = stores;
}

ObjectServer::~ObjectServer() {
    // Handles can keep the session alive after this server is gone, so the pointer to the child
    // timer is cleared before it is destroyed.
    m_session->pollTimer = nullptr;
    m_session->closeDatabase();
}

QString ObjectServer::databasePath() const {
    return m_session->databasePath;
}

QString ObjectServer::shownName() const {
    // A connected site server names itself; a fixed but unconnected one is described from its
    // address; otherwise the file path is shown.
    if (m_session->onServer())
        return m_session->site->shownName();
    if (m_fixedServer)
        return m_session->siteStores->describe(m_session->server);
    return m_session->databasePath;
}

void ObjectServer::open() {
    if (m_session->open)
        return;
    // Remote access moves a server made for the file to the site server the environment names.
    if (!m_fixedServer) {
        // The server is chosen anew at each opening, so turning remote access off goes back to the
        // file at the next open.
        m_session->server.clear();
        if (m_session->remoteAccess) {
            m_session->server = configuredServer();
            // An unset or empty variable fails before any connection is tried.
            if (m_session->server.isEmpty())
                fail(errors::NoServer,
                     QStringLiteral(
                         "Remote access needs a site database server, and ZERVO_SERVER names none."));
        }
    }
    m_session->openDatabase();
    // Polling starts only after openDatabase returns, so a failed opening leaves the timer
    // stopped.
    m_session->pollTimer->start();
}

void ObjectServer::close() {
    // The timer stops first, so no poll runs against a closing session.
    m_session->pollTimer->stop();
    m_session->closeDatabase();
}

bool ObjectServer::isOpen() const {
    return m_session->open;
}

bool ObjectServer::remoteAccess() const {
    return m_session->remoteAccess;
}
void ObjectServer::setRemoteAccess(bool remote) {
    m_session->remoteAccess = remote;
}
bool ObjectServer::autoReconnect() const {
    return m_session->autoReconnect;
}
void ObjectServer::setAutoReconnect(bool on) {
    m_session->autoReconnect = on;
}
quint32 ObjectServer::transportFlags() const {
    return m_session->transportFlags;
}
void ObjectServer::setTransportFlags(quint32 flags) {
    m_session->transportFlags = flags;
}

void ObjectServer::setReadsOnly(bool readsOnly) {
    m_session->readsOnly = readsOnly;
}

void ObjectServer::setWhileReading(std::function<void()> call) {
    m_session->whileReading = std::move(call);
}

Collection<NetworkInterface> ObjectServer::networkInterfaces() const {
    // onStore fails on a closed server; interfaces are listed in id order.
    return onStore(*m_session, [&](auto& query) {
        query.prepare(QStringLiteral("SELECT name FROM network_interface ORDER BY id"));
        exec(query);
        std::vector<NetworkInterface> items;
        while (next(query))
            items.push_back(NetworkInterface{query.value(0).toString(), m_session});
        return Collection<NetworkInterface>(std::move(items));
    });
}

QString ObjectServer::activeNetworkInterface() const {
    return m_session->activeInterface;
}

void ObjectServer::setActiveNetworkInterface(const QString& name) {
    // The name is checked against a fresh list from the database, with an exact, case-sensitive
    // comparison.
    const Collection<NetworkInterface> listed = networkInterfaces();
    const auto& items = listed.items();
    if (std::none_of(items.begin(), items.end(),
                     [&](const NetworkInterface& i) { return i.interfaceName == name; }))
        fail(errors::UnknownInterface,
             QStringLiteral("The network interface '%1' is not listed in the network database.").arg(name));
    m_session->activeInterface = name;
}

Collection<Network> ObjectServer::networks() const {
    m_session->requireOpen();
    const qint64 version = m_session->stateVersion();
    // The cached list is reused while stateVersion is unchanged; a caller gets a copy of it.
    if (m_session->networksCache && m_session->networksVersion == version)
        return *m_session->networksCache;
    std::vector<Network> items = onStore(*m_session, [&](auto& query) {
        query.prepare(QStringLiteral("SELECT id, name, attached_other_mode FROM network ORDER BY id"));
        exec(query);
        std::vector<Network> items;
        while (next(query)) {
            const qint64 id = query.value(0).toLongLong();
            // Names and modes are cached in networkInfo as a side effect, and System::name and
            // Network::name read them from there; ids that are no longer listed keep their
            // entries.
            m_session->networkInfo.insert(id,
                                          NetworkInfo{query.value(1).toString(), query.value(2).toBool()});
            items.push_back(Network{id, m_session});
        }
        return items;
    });
    m_session->networksCache.emplace(std::move(items));
    m_session->networksVersion = version;
    return *m_session->networksCache;
}

} // namespace objectserver
