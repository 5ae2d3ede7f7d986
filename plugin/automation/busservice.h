#pragma once
// The plug-in on the session bus: the bus name, the class factory that creates one plug-in object
// per request, and the objects themselves, each owned by the connection that created it.
//
// While a member shows a modal box the bus is not served re-entrantly: no nested event loop runs,
// the member answers once the box is closed, and the methods called meanwhile wait their turn (a
// property read answers at once: it changes nothing and shows no box).

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "automationerror.h"
#include "zervopluginapi.h"

class QDBusServiceWatcher;

namespace plugin {

inline const QString FactoryPath = QStringLiteral("/KalvexOrvaneSketraUtility/ZervoPlugInAPI");
inline const QString InterfaceName = QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI");

// The error a director gets: the number in the name; the message is the description, then the
// source that raised it.
QString errorName(qint32 number);
QString errorMessage(const AutomationError& error);

// A caller's bus library gives up after 25 s by default; a call still waiting behind a box after
// this long is refused, so that its caller hears why before it stops listening.
constexpr std::chrono::milliseconds QueuedCallLimit{20000};
// A process the bus started ends when it has held no object for this long.
constexpr std::chrono::milliseconds IdleLimit{5000};

inline const QString BusyErrorName = QStringLiteral("KalvexOrvaneSketraUtility.Error.Busy");

// Calls that must not run while a box is up wait here, in order of arrival. A call either runs
// or is refused, never both: one still waiting when its time runs out is refused and forgotten,
// and one whose caller has left the bus by its turn is dropped unanswered.
class BusCallGate : public QObject {
    Q_OBJECT
public:
    struct Waiting {
        QString caller; // its unique bus name; empty: the service's own work, which always runs
        std::function<void()> run;
        std::function<void()> refuse; // tells the caller that the call will not run
    };

    bool busy() const { return m_busy; }
    void hold() { m_busy = true; }
    // Runs what waited, until one of those calls holds the gate again.
    void release();
    void enqueue(Waiting call);
    std::size_t waiting() const { return m_waiting.size(); }

    void setWaitLimit(std::chrono::milliseconds limit) { m_limit = limit; }
    // Asked just before a waiting call runs.
    void setCallerPresent(std::function<bool(const QString&)> present) { m_present = std::move(present); }

private:
    void expire(quint64 id);

    struct Entry {
        quint64 id;
        Waiting call;
    };
    bool m_busy = false;
    bool m_draining = false;
    std::deque<Entry> m_waiting;
    quint64 m_nextId = 1;
    std::chrono::milliseconds m_limit = QueuedCallLimit;
    std::function<bool(const QString&)> m_present;
};

class BusService;

// One plug-in object on the bus. The generated adaptor reads its properties and calls its slots.
class PlugInBusObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible)
    Q_PROPERTY(QString networkname READ networkname)
    Q_PROPERTY(QString NetworkInterfaceName READ NetworkInterfaceName)
    Q_PROPERTY(bool Remote READ Remote)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(int Width READ Width)
    Q_PROPERTY(int Left READ Left)
    Q_PROPERTY(int Top READ Top)
    Q_PROPERTY(bool Minimized READ Minimized)
    Q_PROPERTY(QString ManufacturerID READ ManufacturerID)
    Q_PROPERTY(QString ManufacturerName READ ManufacturerName)
    Q_PROPERTY(QString OmbrixVersion READ OmbrixVersion)
    Q_PROPERTY(QString Version READ Version)
    Q_PROPERTY(QString Name READ Name)
public:
    PlugInBusObject(BusService& service, PluginWizard& host, QString owner);

    const QString& owner() const { return m_owner; }
    ZervoPlugInAPI& api() { return m_api; }

    bool Visible() const;
    QString networkname() const;
    QString NetworkInterfaceName() const;
    bool Remote() const;
    int Height() const;
    int Width() const;
    int Left() const;
    int Top() const;
    bool Minimized() const;
    QString ManufacturerID() const;
    QString ManufacturerName() const;
    QString OmbrixVersion() const;
    QString Version() const;
    QString Name() const;

public slots:
    int SendCommand(int commandId, short objectClassId, const QString& objectName, short& objectClassIdOut,
                    QString& objectNameOut);
    void SetVisible(bool bNewValue);
    void Setnetworkname(const QString& sNetworkName);
    void SetNetworkInterfaceName(const QString& sNetworkInterface);
    void SetRemote(bool bNewValue);
    void SetHeight(int lHeight);
    void SetWidth(int lWidth);
    void SetLeft(int lLeft);
    void SetTop(int lTop);
    void SetMinimized(bool bMinimized);
    void SetManufacturerID(const QString& newVal);
    void SetManufacturerName(const QString& newVal);
    void SetOmbrixVersion(const QString& newVal);
    void SetVersion(const QString& newVal);
    void SetName(const QString& newVal);

private:
    template <class Read> auto read(Read member) const -> decltype(member());
    void serve(std::function<void()> member);

    BusService& m_service;
    ZervoPlugInAPI m_api;
    QString m_owner;
};

// The factory object at FactoryPath.
class ClassFactoryBusObject : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit ClassFactoryBusObject(BusService& service);

public slots:
    QDBusObjectPath CreateObject();
    void Release(const QDBusObjectPath& object);

private:
    BusService& m_service;
};

class BusService : public QObject {
    Q_OBJECT
public:
    explicit BusService(PluginWizard& host, QDBusConnection connection = QDBusConnection::sessionBus());
    ~BusService() override;

    // Takes the bus name and offers the factory. False with the reason when there is no bus or
    // another program holds the name; the program then goes on without serving directors.
    bool start(QString* problem);
    QDBusConnection connection() const { return m_connection; }
    BusCallGate& gate() { return m_gate; }
    std::size_t objectCount() const { return m_objects.size(); }
    bool hasObject(const QString& path) const { return m_objects.count(path) != 0; }

    // The factory's work, for a caller known by its unique bus name.
    QDBusObjectPath createObject(const QString& owner);
    // False when the object does not exist or belongs to another connection.
    enum class ReleaseResult { Released, Unknown, NotOwner };
    ReleaseResult checkRelease(const QString& path, const QString& caller) const;
    void releaseObject(const QString& path);

    // Sends a reply made by a call that waited or answered late.
    void reply(const QDBusMessage& call, const QList<QVariant>& arguments);
    void replyError(const QDBusMessage& call, const AutomationError& error);
    // Waits behind the box that is up, or runs at once when none is.
    void whenFree(const QDBusMessage& call, std::function<void()> run);

private:
    void ownerLeft(const QString& owner);
    void releaseAll(const QString& owner);
    // A process the bus started, holding no object and showing no window, has nothing to do.
    void checkIdle();
    void connectionCheck();
    void endProcess();

    PluginWizard& m_host;
    QDBusConnection m_connection;
    BusCallGate m_gate;
    std::unique_ptr<ClassFactoryBusObject> m_factory;
    std::map<QString, std::unique_ptr<PlugInBusObject>> m_objects;
    QDBusServiceWatcher* m_watcher = nullptr;
    quint64 m_nextNumber = 1;
    bool m_registered = false;
    QTimer m_idle;
    QTimer m_connectionCheck;
};

} // namespace plugin
