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

namespace objectserver::detail {

struct Snapshot;
struct NameIndexes;

struct Node {
    // The lists of a node that can be searched by name.
    enum class List { Subsystems, Devices, Objects, Nvs };

    enum class Kind { Subsystem, Device, CorlexObject, NetworkVariable };
    Kind kind = Kind::Subsystem;
    qint64 networkId = 0;
    QString name;

    // Subsystem
    const Node* parent = nullptr;
    std::vector<const Node*> subsystems;
    std::vector<const Node*> devices;

    // Device (its interface is the same node)
    QString programId;
    std::optional<qint32> subnetId;
    std::optional<qint32> nodeId;
    std::vector<const Node*> objects;
    // Device and Corlex object
    std::vector<const Node*> nvs;

    // NV
    std::optional<qint32> direction;
    std::optional<qint32> selector;
    std::optional<QString> formatType;
    std::optional<qint32> serviceType;
    QVariant priority; // invalid when the database holds none
    QVariant authentication;
    QVariant sync;
    std::optional<qint32> index;
    std::optional<qint32> snvtId;
    std::optional<qint32> length;

    // Made the first time one of the long lists above is searched by name.
    mutable std::shared_ptr<NameIndexes> nameIndexes;

    const std::vector<const Node*>& list(List which) const;
};

// The position of the first node of a name in the list, -1 for none. A long list is searched
// through an index made once; the snapshot never changes, so the index never goes stale.
int positionByName(const Node& owner, Node::List list, const QString& name);

// One network's subsystems, devices, objects and NVs as they were at dataVersion.
struct Snapshot {
    std::deque<Node> nodes;                    // stable addresses: nodes point at each other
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

struct Session {
    ~Session();

    QString databasePath;
    QString connectionName;
    bool open = false;
    QTimer* pollTimer = nullptr; // owned by the ObjectServer
    qint64 polledVersion = -1;

    bool remoteAccess = false;
    bool autoReconnect = true;
    quint32 transportFlags = 0;
    QString activeInterface;

    QSet<qint64> openNetworks;
    QHash<qint64, std::shared_ptr<SystemLock>> openSystems;
    QHash<qint64, SystemSettings> systemSettings;

    QHash<qint64, NetworkInfo> networkInfo;
    QHash<qint64, std::shared_ptr<Snapshot>> snapshots;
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

[[noreturn]] void fail(qint32 number, const QString& description);
[[noreturn]] void failQuery(const QSqlQuery& query);
void exec(QSqlQuery& query); // throws errors::DatabaseFailure (or DatabaseBusy)
// QSqlQuery::next() that throws when the rows ended in a failure rather than at their end.
bool next(QSqlQuery& query);

} // namespace objectserver::detail
