#pragma once
// Internal state behind the object server's handles: one Session per ObjectServer instance and
// the in-memory tree of one network, read in a few queries and shared by every handle into it.

#include "objectserver.h"
#include "systemlock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <deque>
#include <optional>

class QTimer;

namespace objectserver {
class SiteStores;
}

namespace objectserver::detail {

struct Snapshot;
struct NameIndexes;

// The lists, parent and device fields of a node that has any: a network's nodes are mostly NVs,
// which hold none of them, so they live apart and an NV node stays small.
struct Branch {
    const Node* parent = nullptr; // Subsystem
    std::vector<const Node*> subsystems;
    std::vector<const Node*> devices;
    std::vector<const Node*> objects; // Device (its interface is the same node)
    std::vector<const Node*> nvs;     // Device and Corlex object
    QString programId;                // Device
    std::optional<qint32> subnetId;
    std::optional<qint32> nodeId;
    // Made the first time one of the long lists above is searched by name.
    std::shared_ptr<NameIndexes> nameIndexes;
};

struct Node {
    // The lists of a node that can be searched by name.
    enum class List { Subsystems, Devices, Objects, Nvs };
    // The integer properties of an NV; each may be missing from the database.
    enum NvInt { Direction, Selector, ServiceType, Index, SnvtId, Length, NvIntCount };

    enum class Kind : quint8 { Subsystem, Device, CorlexObject, NetworkVariable };
    Kind kind = Kind::Subsystem;
    quint8 heldInts = 0;       // NV: bit i set when NvInt i is held
    bool formatHeld = false;   // NV
    qint32 ints[NvIntCount]{}; // NV
    qint64 networkId = 0;
    QString name;
    QString formatType; // NV
    // NV flags, shared among the snapshot's nodes; null when the database holds none.
    const QVariant* priority = nullptr;
    const QVariant* authentication = nullptr;
    const QVariant* sync = nullptr;
    std::unique_ptr<Branch> branch; // every kind but NV

    std::optional<qint32> nvInt(NvInt which) const {
        return (heldInts >> which) & 1 ? std::optional<qint32>(ints[which]) : std::nullopt;
    }
    void setNvInt(NvInt which, std::optional<qint32> value) {
        if (value) {
            ints[which] = *value;
            heldInts |= quint8(1u << which);
        }
    }
    const Node* parent() const { return branch ? branch->parent : nullptr; }
    const std::vector<const Node*>& list(List which) const;
};

// The position of the first node of a name in the list, -1 for none. A long list is searched
// through an index made once; the snapshot never changes, so the index never goes stale.
int positionByName(const Node& owner, Node::List list, const QString& name);

// Nodes made one after another that never move, since they point at each other: in chunks of
// thousands, so that a million NVs cost a few hundred allocations, not a quarter million.
class NodeArena {
public:
    Node& emplace_back() {
        if (m_used == ChunkSize) {
            m_chunks.push_back(std::make_unique<Node[]>(ChunkSize));
            m_used = 0;
        }
        return m_chunks.back()[m_used++];
    }
    Node& front() { return m_chunks.front()[0]; }

private:
    static constexpr size_t ChunkSize = 8192;
    std::vector<std::unique_ptr<Node[]>> m_chunks;
    size_t m_used = ChunkSize;
};

// One network's subsystems, devices, objects and NVs as they were at dataVersion.
struct Snapshot {
    NodeArena nodes;
    std::deque<QVariant> flags;                // the distinct NV flag values the nodes point at
    std::vector<const Node*> systemSubsystems; // "ALL", the second built-in, the top-level ones
    qint64 stateVersion = -1;
};

struct NetworkInfo {
    QString name;
    bool attachedInOtherMode = false;
};

struct SystemSettings {
    bool internetSwitch = false;
    qint32 internetValue = 0;
    qint32 pluginSetting = 0;
};

class SiteStore;

struct Session {
    ~Session();

    QString databasePath;
    // The site server a remote session works on (a libpq connection string); empty: the file.
    QString server;
    // How a remote session reaches its server; none: this server works on files only.
    const SiteStores* siteStores = nullptr;
    std::unique_ptr<SiteStore> site;
    bool onServer() const { return site != nullptr; }
    // The store of an open remote session.
    SiteStore& siteStore();
    QString connectionName;
    bool open = false;
    QTimer* pollTimer = nullptr; // owned by the ObjectServer
    qint64 polledVersion = -1;

    bool remoteAccess = false;
    bool autoReconnect = true;
    quint32 transportFlags = 0;
    QString activeInterface;

    QSet<qint64> openNetworks;
    // A program that only reads opens systems without their lock (see ObjectServer::setReadsOnly).
    bool readsOnly = false;
    QHash<qint64, std::shared_ptr<SystemLock>> openSystems;
    QHash<qint64, SystemSettings> systemSettings;

    QHash<qint64, NetworkInfo> networkInfo;
    QHash<qint64, std::shared_ptr<Snapshot>> snapshots;
    bool readingSnapshot = false;
    std::function<void()> whileReading;
    std::optional<Collection<Network>> networksCache;
    qint64 networksVersion = -1;

    QSqlDatabase db() const { return QSqlDatabase::database(connectionName, false); }
    std::optional<QSqlQuery> dataVersionQuery;

    void openDatabase();
    void closeDatabase();
    // PRAGMA data_version of this session's connection: changes when another connection commits.
    qint64 dataVersion();
    // A number that changes when the database may have changed since the last call: another
    // connection committed, or this process imported. The file is asked at most every few
    // milliseconds, since each question takes and drops its file locks; writes of this process
    // are seen at once, other processes' within that time.
    qint64 stateVersion();
    // After a write on the site server: the other workstations' open servers see it by the
    // schema's generation, and this session takes its own write for no change under it.
    void noteServerWrite();
    QElapsedTimer lastCheck;
    qint64 checkedDataVersion = -1;
    quint64 checkedGeneration = 0;
    qint64 state = 0;

    void requireOpen() const;
    void requireNetworkOpen(qint64 networkId) const;
    void requireSystemOpen(qint64 networkId) const;
    const NetworkInfo& network(qint64 networkId) const;

    // The network's tree, read again when the database changed since it was last read.
    std::shared_ptr<Snapshot> snapshot(qint64 networkId);
};

// A network's tree from the file, read in the transaction the caller holds; a damaged row fails it
// (errors::DatabaseFailure, "... is inconsistent (table row id).").
std::shared_ptr<Snapshot> loadSnapshot(QSqlDatabase db, qint64 networkId, qint64 stateVersion,
                                       const std::function<void()>& whileReading);

[[noreturn]] void fail(qint32 number, const QString& description);
[[noreturn]] void failQuery(const QSqlQuery& query);
void exec(QSqlQuery& query); // throws errors::DatabaseFailure (or DatabaseBusy)
// QSqlQuery::next() that throws when the rows ended in a failure rather than at their end.
bool next(QSqlQuery& query);

} // namespace objectserver::detail
