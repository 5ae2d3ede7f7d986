#pragma once
// The network object server: the object model of a network database (networks, systems,
// subsystems, devices, Corlex objects, NVs, component applications) over one SQLite file, or over
// a site server through the SiteStores its maker hands it (sitestore.h).
//
// Every object below is a small value handle. Every operation that fails throws
// objectserver::Error (a number and a description); nothing fails silently. Collections
// are 1-based; item(name) is an exact, case-sensitive match and returns the first of equal names.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace objectserver {

class Error : public std::exception {
public:
    Error(qint32 number, QString description);
    qint32 number() const { return m_number; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    qint32 m_number;
    QString m_description;
    QByteArray m_what;
};

// Error numbers. Each is an HRESULT-style 32-bit value, as the automation world expects.
namespace errors {
constexpr qint32 UnknownName = qint32(0x80040401);      // no item of that name
constexpr qint32 IndexOutOfRange = qint32(0x80040402);  // index outside 1..count
constexpr qint32 ServerClosed = qint32(0x80040410);     // operation on a closed server
constexpr qint32 NetworkClosed = qint32(0x80040411);    // operation needing an open network
constexpr qint32 SystemClosed = qint32(0x80040412);     // operation needing an open system
constexpr qint32 PropertyNotHeld = qint32(0x80040420);  // the database holds no value for it
constexpr qint32 SystemLocked = qint32(0x80040430);     // system opened by another process
constexpr qint32 DatabaseInvalid = qint32(0x80040440);  // missing, not a network database, wrong schema
constexpr qint32 DatabaseFailure = qint32(0x80040441);  // SQLite reported an error
constexpr qint32 DatabaseBusy = qint32(0x80040442);     // another program held the file too long
constexpr qint32 UnknownInterface = qint32(0x80040450); // active network interface not listed
constexpr qint32 ModeConflict = qint32(0x8004047D);     // engineered mode refused
constexpr qint32 NoServer = qint32(0x80040443);         // remote access without a site server configured
constexpr qint32 EntryExists = qint32(0x80040444);      // another workstation added that entry already
constexpr qint32 ConnectionLost = qint32(0x80040445);   // the site server's connection dropped; the next
                                                        // question connects again

// The database itself failed (as opposed to a network that lacks what was asked for).
constexpr bool isDatabaseFailure(qint32 number) {
    return number == DatabaseInvalid || number == DatabaseFailure || number == DatabaseBusy ||
           number == ConnectionLost;
}
} // namespace errors

// The failure of item(name) when no item has that name.
Error noItemNamed(const QString& name);

// The exact description that comes with errors::ModeConflict.
QString modeConflictDescription();

// The Tavik device program ID (exact, case-sensitive comparison is the caller's job).
inline constexpr const char* TavikProgramId = "8F02C5A1B3E7D946";

namespace detail {
struct Session; // one server instance's connection and state
struct Node;    // a row of the model, shared by handles
} // namespace detail

template <class T> class Collection;

class NetworkVariable {
public:
    QString name() const;
    qint32 direction() const; // 0 input, 1 output, other values possible
    qint32 selector() const;
    QString dsFormatType() const;
    qint32 serviceType() const; // 0, 1, 2, other values possible
    // The three flags are JSON values in the description; read them as they read as text:
    // a boolean gives "True" or "False", a string itself, a number its decimal text.
    QVariant priority() const;
    QVariant authenticationFlag() const;
    QVariant syncFlag() const;
    qint32 index() const;
    qint32 snvtId() const;
    qint32 length() const;

    std::shared_ptr<const detail::Node> node;
    std::shared_ptr<detail::Session> session;
};

class CorlexObject {
public:
    QString name() const;
    Collection<NetworkVariable> networkVariables() const;
    // The first NV of that name, or none; no collection is built. Fails as networkVariables() does.
    std::optional<NetworkVariable> findNetworkVariable(const QString& name) const;

    std::shared_ptr<const detail::Node> node;
    std::shared_ptr<detail::Session> session;
};

class Interface {
public:
    Collection<NetworkVariable> networkVariables() const;
    Collection<CorlexObject> corlexObjects() const;
    // Without building a collection; each fails as the collection's own read does.
    int corlexObjectCount() const;
    std::optional<NetworkVariable> findNetworkVariable(const QString& name) const;
    std::optional<CorlexObject> findCorlexObject(const QString& name) const;

    std::shared_ptr<const detail::Node> node;
    std::shared_ptr<detail::Session> session;
};

class Device {
public:
    QString name() const;
    QString programId() const;
    qint32 subnetId() const;
    qint32 nodeId() const;
    Interface interface() const;

    std::shared_ptr<const detail::Node> node;
    std::shared_ptr<detail::Session> session;
};

class Subsystem {
public:
    QString name() const;
    Subsystem parent() const; // fails for a subsystem without an enclosing one
    Collection<Device> appDevices() const;
    Collection<Subsystem> subsystems() const;
    // The first of that name, or none, without building a collection: "ALL" lists every subsystem
    // of the network. Each fails as the collection's own read does.
    std::optional<Device> findAppDevice(const QString& name) const;
    std::optional<Subsystem> findSubsystem(const QString& name) const;

    std::shared_ptr<const detail::Node> node;
    std::shared_ptr<detail::Session> session;
};

class ComponentApp {
public:
    QString name() const; // the entry's default value
    QString progId() const;
    qint32 number() const;
    qint32 command() const;
    void setCommand(qint32 command);
    QString text1() const;
    void setText1(const QString& text);
    QString text2() const;
    void setText2(const QString& text);

    qint64 rowId = 0;
    std::shared_ptr<detail::Session> session;
};

class ComponentApps {
public:
    int count() const;
    ComponentApp item(int index) const;
    // Written to the database at once; another process sees it. On a site server an entry of that
    // name added by a program is there once: a second add fails with errors::EntryExists.
    ComponentApp add(const QString& name, const QString& progId, qint16 number);

    qint64 systemId = 0;
    std::shared_ptr<detail::Session> session;
};

class NetworkServiceDevice {
public:
    // The request for engineered mode. Fails with errors::ModeConflict and
    // modeConflictDescription() on a network attached in another mode.
    void setNetworkInterfaceNone();

    qint64 networkId = 0;
    std::shared_ptr<detail::Session> session;
};

class System {
public:
    QString name() const;
    // Takes the network's lock (unless the server reads only); fails with errors::SystemLocked,
    // naming the holder when it can, if another process holds it.
    void open();
    void close();
    bool isOpen() const;
    NetworkServiceDevice networkServiceDevice() const;
    // Item 1 is "ALL" (whose subsystems() finds every subsystem by name, top-level or nested),
    // item 2 a second built-in, then the network's top-level subsystems in order.
    Collection<Subsystem> subsystems() const;
    ComponentApps componentApps() const;

    bool internetSwitch() const;
    void setInternetSwitch(bool on);
    qint32 internetValue() const;
    void setInternetValue(qint32 value);
    qint32 pluginSetting() const; // the 32-bit setting a director's plug-in fixes
    void setPluginSetting(qint32 value);

    qint64 networkId = 0;
    std::shared_ptr<detail::Session> session;
};

class Network {
public:
    QString name() const;
    bool isOpen() const;
    void open();
    void close();
    Collection<System> systems() const; // item 1 is the network's system

    qint64 networkId = 0;
    std::shared_ptr<detail::Session> session;
};

class NetworkInterface {
public:
    QString name() const;

    QString interfaceName;
    std::shared_ptr<detail::Session> session;
};

// A 1-based collection; a cheap value that keeps what it lists alive.
template <class T> class Collection {
public:
    // Finds the position (0-based) of the first item of a name, -1 for none.
    using Finder = std::function<int(const QString&)>;

    Collection() = default;
    explicit Collection(std::vector<T> items, Finder find = {})
        : m_items(std::move(items))
        , m_find(std::move(find)) {}
    int count() const { return int(m_items.size()); }
    const T& item(int index) const;
    const T& item(const QString& name) const;
    const std::vector<T>& items() const& { return m_items; }
    // A temporary collection hands its items over, so a range-for over
    // `sub.appDevices().items()` does not read a destroyed vector.
    std::vector<T> items() && { return std::move(m_items); }

private:
    std::vector<T> m_items;
    Finder m_find; // empty: a search through the items
};

// A site database server: a libpq connection string ("host=... dbname=...", a URI) or
// "service=NAME" from pg_service.conf. Passwords come from libpq's own means (~/.pgpass, PGPASSFILE,
// peer or SCRAM authentication); a password that is part of the string is never shown.
struct ServerAddress {
    QString conninfo;
};

// The server ZERVO_SERVER names; empty when it names none.
QString configuredServer();

class SiteStores;

// One instance of the object server, bound to one database file or site server. Several may exist in one
// process; each keeps its own open states and connection settings.
class ObjectServer : public QObject {
    Q_OBJECT
public:
    // An empty path means the global database (see globalDatabasePath()).
    explicit ObjectServer(QString databasePath = {}, QObject* parent = nullptr);
    // On a site server, whatever the remote-access flag says, reached through stores.
    ObjectServer(ServerAddress server, const SiteStores& stores, QObject* parent = nullptr);
    ~ObjectServer() override;

    QString databasePath() const; // empty on a server
    // What messages name the database by: the file's path, or the server (never a password).
    QString shownName() const;

    void open(); // fails with errors::DatabaseInvalid for a missing or foreign file
    void close();
    bool isOpen() const;

    // With remote access on, a server made for a file opens the site server ZERVO_SERVER names
    // instead (errors::NoServer when it names none, or when no stores were given); the file again
    // once it is off.
    bool remoteAccess() const;
    // How remote access reaches a site server; they must outlive this server.
    void setSiteStores(const SiteStores* stores);
    void setRemoteAccess(bool remote);
    bool autoReconnect() const; // the boolean a client clears before each opening
    void setAutoReconnect(bool on);
    quint32 transportFlags() const;
    void setTransportFlags(quint32 flags);
    Collection<NetworkInterface> networkInterfaces() const;
    QString activeNetworkInterface() const;
    void setActiveNetworkInterface(const QString& name); // errors::UnknownInterface when not listed

    Collection<Network> networks() const; // needs an open server

    // Called now and then while a network's tree is read from the file (seconds for a whole
    // domain), so that a window can let its events run. A tree asked for from inside the call
    // is the one read before, or an error while there is none yet.
    void setWhileReading(std::function<void()> call);

    // For a program that reads the database and never changes it (page generation, the page check,
    // the path list): its systems open without the network's lock, so it neither waits for nor
    // refuses the program that holds the network. Set before the systems are opened.
    void setReadsOnly(bool readsOnly);

signals:
    // The database changed under the open server (another process or instance wrote to it).
    void databaseChanged();

private:
    std::shared_ptr<detail::Session> m_session;
    bool m_fixedServer = false;
};

// The global network database: $ZERVO_DATABASE, else zervo/network.db in the per-user data folder
// (~/.local/share), the same file for every program, created from the bundled sample the first
// time it is missing.
QString globalDatabasePath();

// The JSON network description: import (all or nothing) and export.
struct ImportResult {
    bool ok = false;
    QString
        error; // "<location>: <problem>", e.g. "networks[0].subsystems[2].devices[5].nvs[1].direction: ..."
};
ImportResult importDescription(const QString& databasePath, const QByteArray& json);
QByteArray exportNetwork(const QString& databasePath, const QString& networkName); // throws Error
QStringList listNetworks(const QString& databasePath);                             // throws Error

} // namespace objectserver
