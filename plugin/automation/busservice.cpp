/*
 * Serves the plug-in on the session bus. BusService registers the factory object and then the bus
 * name; the factory makes one PlugInBusObject per CreateObject, registered under FactoryPath plus
 * a number and tied to the caller's unique name. Property reads go straight to ZervoPlugInAPI,
 * while every changing call goes through whenFree: it runs at once when the gate is open, or else
 * waits in BusCallGate and is refused if its time runs out. SendCommand holds the gate until its
 * completion has replied, and the release then runs what waited. Owners leaving the bus, a lost
 * connection and the idle timer release objects and may end a process the bus started.
 */
#include "busservice.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QPointer>

#include <algorithm>

#include "busactivation.h"
#include "classfactory_adaptor.h"
#include "programstate.h"
#include "services.h"
#include "zervopluginapi_adaptor.h"

namespace plugin {

namespace {

// Standard D-Bus error names, used when a path is not, or no longer, in the object map.
const QString unknownObjectError = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
// Sent when Release names an object that another connection created.
const QString accessDeniedError = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");

// Answer for a call that waited while an earlier Release removed its object; it names the path
// that was asked for.
QDBusMessage releasedObjectReply(const QDBusMessage& call) {
    return call.createErrorReply(unknownObjectError, QStringLiteral("The plug-in object ") + call.path() +
                                                         QStringLiteral(" was released"));
}

} // namespace

// For example, the description "Bad value" gives "Bad value (source: Kalvex Orvane Sketra
// Utility)".
QString errorMessage(const AutomationError& error) {
    return error.description + QStringLiteral(" (source: ") + ErrorSource + QLatin1Char(')');
}

// The two named numbers keep their decimal digits; any other number is shown as unsigned
// hexadecimal in capitals, so 20002 gives "…E20002", 20003 gives "…E4E23" and -1 gives
// "…EFFFFFFFF".
QString errorName(qint32 number) {
    const QString digits = number == ReadOnlyProperty || number == PlugInError
                               ? QString::number(number)
                               : QString::number(quint32(number), 16).toUpper();
    return QStringLiteral("KalvexOrvaneSketraUtility.Error.E") + digits;
}

// ---- the gate ---------------------------------------------------------------------------------

void BusCallGate::enqueue(Waiting call) {
    // Ids only grow, so expire can find this entry later even after entries ahead of it have been
    // popped.
    const quint64 id = m_nextId++;
    // Only a call with a caller gets a time limit; the service's own work (empty caller) waits as
    // long as the gate is held.
    const bool answerable = !call.caller.isEmpty();
    m_waiting.push_back({id, std::move(call)});
    if (answerable)
        QTimer::singleShot(m_limit, this, [this, id] { expire(id); });
}

// The timer fires for every timed entry; an entry that already ran or was dropped is simply not
// found.
void BusCallGate::expire(quint64 id) {
    const auto found =
        std::find_if(m_waiting.begin(), m_waiting.end(), [id](const Entry& entry) { return entry.id == id; });
    if (found == m_waiting.end())
        return; // it ran, or was dropped, in time
    // The refusal is moved out before the erase destroys the entry, and it is called only after
    // the deque is consistent again.
    const std::function<void()> refuse = std::move(found->call.refuse);
    m_waiting.erase(found);
    if (refuse)
        refuse();
}

// A run may release the gate again while the loop below is still going, for instance when a
// command finishes at once; m_draining turns that inner call into a plain reopening of the gate.
void BusCallGate::release() {
    m_busy = false;
    if (m_draining)
        return; // the loop below, further up the stack, goes on
    m_draining = true;
    // The loop stops as soon as a run holds the gate again, which leaves the rest queued for the
    // next release.
    while (!m_busy && !m_waiting.empty()) {
        // Popping before the run means expire for this id finds nothing, so a call that has
        // started is never refused as well.
        Waiting call = std::move(m_waiting.front().call);
        m_waiting.pop_front();
        // Nobody is waiting for the answer any more: what it asked for must not happen.
        if (!call.caller.isEmpty() && m_present && !m_present(call.caller))
            continue;
        call.run();
    }
    m_draining = false;
}

// ---- one plug-in object -----------------------------------------------------------------------

PlugInBusObject::PlugInBusObject(BusService& service, PluginWizard& host, QString owner)
    : m_service(service)
    , m_api(host)
    , m_owner(std::move(owner)) {}

// Reads answer at once, even while the gate is held.
bool PlugInBusObject::Visible() const {
    return m_api.Visible();
}
QString PlugInBusObject::networkname() const {
    return m_api.networkname();
}
QString PlugInBusObject::NetworkInterfaceName() const {
    return m_api.NetworkInterfaceName();
}
bool PlugInBusObject::Remote() const {
    return m_api.Remote();
}
int PlugInBusObject::Height() const {
    return m_api.Height();
}
int PlugInBusObject::Width() const {
    return m_api.Width();
}
int PlugInBusObject::Left() const {
    return m_api.Left();
}
int PlugInBusObject::Top() const {
    return m_api.Top();
}
bool PlugInBusObject::Minimized() const {
    return m_api.Minimized();
}
QString PlugInBusObject::ManufacturerID() const {
    return m_api.ManufacturerID();
}
QString PlugInBusObject::ManufacturerName() const {
    return m_api.ManufacturerName();
}
QString PlugInBusObject::OmbrixVersion() const {
    return m_api.OmbrixVersion();
}
QString PlugInBusObject::Version() const {
    return m_api.Version();
}
QString PlugInBusObject::Name() const {
    return m_api.Name();
}

// A member that changes something waits while a box is up; its error goes back to the caller.
void PlugInBusObject::serve(std::function<void()> member) {
    // A direct C++ call runs at once, and any AutomationError goes to its own caller.
    if (!calledFromDBus()) {
        member();
        return;
    }
    // With the gate open, a normal return lets Qt send the empty reply; a thrown error becomes an
    // error reply instead.
    if (!m_service.gate().busy()) {
        try {
            member();
        } catch (const AutomationError& error) {
            sendErrorReply(errorName(error.number), errorMessage(error));
        }
        return;
    }
    // The reply is delayed and the message is kept, so the answer can go out whenever the queued
    // call runs.
    setDelayedReply(true);
    const QDBusMessage call = message();
    BusService* service = &m_service;
    // The member captures this object, so it runs only while the path is still in the map;
    // releaseObject erases the path before it deletes the object later, and numbers are never
    // reused.
    m_service.whenFree(call, [service, call, member] {
        // A Release that waited before this call took the object away.
        if (!service->hasObject(call.path())) {
            service->connection().send(releasedObjectReply(call));
            return;
        }
        try {
            member();
            service->reply(call, {});
        } catch (const AutomationError& error) {
            service->replyError(call, error);
        }
    });
}

// The return value and the out arguments are only what a direct caller sees; a bus caller gets its
// reply from the completion.
int PlugInBusObject::SendCommand(int commandId, short objectClassId, const QString& objectName,
                                 short& objectClassIdOut, QString& objectNameOut) {
    // Only the command is used; all three go back as they came.
    objectClassIdOut = objectClassId;
    // The outs are set before the direct-call return, so both kinds of caller get them.
    objectNameOut = objectName;
    if (!calledFromDBus())
        return commandId;
    setDelayedReply(true);
    const QDBusMessage call = message();
    BusService* service = &m_service;
    // Both the QPointer and the map lookup must pass before the command runs.
    const QPointer<PlugInBusObject> self(this);
    // The reply's arguments in order: the returned command id, then the two outs.
    const QList<QVariant> out = {commandId, QVariant::fromValue(objectClassId), objectName};
    const auto run = [self, service, call, commandId, out] {
        if (!self || !service->hasObject(call.path())) {
            service->connection().send(releasedObjectReply(call));
            return;
        }
        // Held until the command's boxes are closed: nothing else of the bus runs in between.
        service->gate().hold();
        // Done sends exactly one reply and then releases, which drains the queue; it may be called
        // at once or only after the command's boxes close.
        const Completion done = [service, call, out](const std::optional<AutomationError>& error) {
            if (error)
                service->replyError(call, *error);
            else
                service->reply(call, out);
            service->gate().release();
        };
        try {
            // A command that throws instead of calling done is answered through the same path, so
            // the gate is released either way.
            self->m_api.SendCommand(commandId, done);
        } catch (const AutomationError& error) {
            done(error);
        }
    };
    m_service.whenFree(call, run);
    // With the reply delayed, this value does not reach the bus.
    return commandId;
}

void PlugInBusObject::SetVisible(bool bNewValue) {
    // Every setter goes through serve, so it waits behind an open box just like the others.
    serve([this, bNewValue] { m_api.SetVisible(bNewValue); });
}
void PlugInBusObject::Setnetworkname(const QString& sNetworkName) {
    serve([this, sNetworkName] { m_api.Setnetworkname(sNetworkName); });
}
void PlugInBusObject::SetNetworkInterfaceName(const QString& sNetworkInterface) {
    serve([this, sNetworkInterface] { m_api.SetNetworkInterfaceName(sNetworkInterface); });
}
void PlugInBusObject::SetRemote(bool bNewValue) {
    serve([this, bNewValue] { m_api.SetRemote(bNewValue); });
}
void PlugInBusObject::SetHeight(int lHeight) {
    serve([this, lHeight] { m_api.SetHeight(lHeight); });
}
void PlugInBusObject::SetWidth(int lWidth) {
    serve([this, lWidth] { m_api.SetWidth(lWidth); });
}
void PlugInBusObject::SetLeft(int lLeft) {
    serve([this, lLeft] { m_api.SetLeft(lLeft); });
}
void PlugInBusObject::SetTop(int lTop) {
    serve([this, lTop] { m_api.SetTop(lTop); });
}
void PlugInBusObject::SetMinimized(bool bMinimized) {
    serve([this, bMinimized] { m_api.SetMinimized(bMinimized); });
}
void PlugInBusObject::SetManufacturerID(const QString& newVal) {
    serve([this, newVal] { m_api.SetManufacturerID(newVal); });
}
void PlugInBusObject::SetManufacturerName(const QString& newVal) {
    serve([this, newVal] { m_api.SetManufacturerName(newVal); });
}
void PlugInBusObject::SetOmbrixVersion(const QString& newVal) {
    serve([this, newVal] { m_api.SetOmbrixVersion(newVal); });
}
void PlugInBusObject::SetVersion(const QString& newVal) {
    serve([this, newVal] { m_api.SetVersion(newVal); });
}
void PlugInBusObject::SetName(const QString& newVal) {
    serve([this, newVal] { m_api.SetName(newVal); });
}

// ---- the factory ------------------------------------------------------------------------------

ClassFactoryBusObject::ClassFactoryBusObject(BusService& service)
    : m_service(service) {}

QDBusObjectPath ClassFactoryBusObject::CreateObject() {
    // A direct call gives an empty owner, which is never watched and cannot be released over the
    // bus.
    const QString owner = calledFromDBus() ? message().service() : QString();
    if (!m_service.gate().busy() || !calledFromDBus())
        return m_service.createObject(owner);
    setDelayedReply(true);
    const QDBusMessage call = message();
    BusService* service = &m_service;
    m_service.whenFree(call, [service, call, owner] {
        service->reply(call, {QVariant::fromValue(service->createObject(owner))});
    });
    // Discarded: the reply is delayed, and the queued run sends the real path.
    return {};
}

void ClassFactoryBusObject::Release(const QDBusObjectPath& object) {
    if (!calledFromDBus()) {
        // A direct Release skips the owner check.
        m_service.releaseObject(object.path());
        return;
    }
    setDelayedReply(true);
    const QDBusMessage call = message();
    BusService* service = &m_service;
    const QString path = object.path();
    const auto run = [service, call, path] {
        // Ownership is judged when the call runs, because calls queued ahead of it may already
        // have changed the map.
        switch (service->checkRelease(path, call.service())) {
        case BusService::ReleaseResult::Unknown:
            service->connection().send(
                call.createErrorReply(unknownObjectError, QStringLiteral("No plug-in object ") + path));
            return;
        case BusService::ReleaseResult::NotOwner:
            service->connection().send(call.createErrorReply(
                accessDeniedError, QStringLiteral("The plug-in object ") + path +
                                       QStringLiteral(" belongs to another connection")));
            return;
        case BusService::ReleaseResult::Released:
            break;
        }
        // The answer goes out before the release, which may end the program.
        service->reply(call, {});
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        // The blocking Ping to the bus daemon, with a 2000 ms limit, makes the reply queued before
        // it go out before releaseObject can end the process.
        service->connection().call(ping, QDBus::Block, 2000);
        service->releaseObject(path);
    };
    m_service.whenFree(call, run);
}

// ---- the service ------------------------------------------------------------------------------

BusService::BusService(PluginWizard& host, QDBusConnection connection)
    : m_host(host)
    , m_connection(std::move(connection)) {
    // The check asks the bus daemon synchronously; a failed query gives false, so that caller's
    // call is dropped.
    m_gate.setCallerPresent([this](const QString& caller) {
        return m_connection.interface()->isServiceRegistered(caller).value();
    });
    // The idle timer is single-shot: createObject stops it, and releasing the last object restarts
    // it.
    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleLimit);
    connect(&m_idle, &QTimer::timeout, this, &BusService::checkIdle);
    // The bus library tells nobody that the bus went away; the connection's state does.
    m_connectionCheck.setInterval(std::chrono::seconds(1));
    connect(&m_connectionCheck, &QTimer::timeout, this, &BusService::connectionCheck);
}

BusService::~BusService() {
    // Only a start that got both the object and the name has anything to undo.
    if (m_registered) {
        m_connection.unregisterService(busactivation::BusName);
        m_connection.unregisterObject(FactoryPath, QDBusConnection::UnregisterTree);
    }
}

// Problem is written on each failure, so it must not be null.
bool BusService::start(QString* problem) {
    if (!m_connection.isConnected()) {
        *problem = QCoreApplication::translate("plugin::BusService", "no session bus");
        return false;
    }
    m_factory = std::make_unique<ClassFactoryBusObject>(*this);
    // The adaptor is a child of the factory, so m_factory.reset() removes it too.
    new ClassFactoryAdaptor(m_factory.get());
    // The factory is there before the name, so a director that the name's arrival wakes finds it.
    if (!m_connection.registerObject(FactoryPath, m_factory.get(), QDBusConnection::ExportAdaptors)) {
        *problem = QCoreApplication::translate("plugin::BusService", "%1 is taken on this connection")
                       .arg(FactoryPath);
        m_factory.reset();
        return false;
    }
    // On failure the object is unregistered again, so a failed start leaves nothing on the
    // connection.
    if (!m_connection.registerService(busactivation::BusName)) {
        m_connection.unregisterObject(FactoryPath);
        m_factory.reset();
        *problem =
            QCoreApplication::translate("plugin::BusService", "the bus name %1 is held by another program")
                .arg(busactivation::BusName);
        return false;
    }
    m_registered = true;
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(m_connection);
    // Only departures matter: they trigger ownerLeft for the owner's objects.
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &BusService::ownerLeft);
    // Polled every second, because nothing announces a lost connection.
    m_connectionCheck.start();
    // Anything sent to the name starts the program, a look at its objects as well as a director.
    if (m_host.state().startedByDirector())
        m_idle.start();
    return true;
}

QDBusObjectPath BusService::createObject(const QString& owner) {
    m_idle.stop();
    // The API hears of the object before it is reachable on the bus.
    ZervoPlugInAPI::objectCreated(m_host);
    // Numbers start at 1 and never repeat, so the first object is FactoryPath + "/1".
    const QString path = FactoryPath + QLatin1Char('/') + QString::number(m_nextNumber++);
    auto object = std::make_unique<PlugInBusObject>(*this, m_host, owner);
    new ZervoPlugInAPIAdaptor(object.get());
    m_connection.registerObject(path, object.get(), QDBusConnection::ExportAdaptors);
    // Counted before the emplace, so only the owner's first object adds a watch.
    const bool firstOfOwner = std::none_of(m_objects.begin(), m_objects.end(),
                                           [&](const auto& entry) { return entry.second->owner() == owner; });
    m_objects.emplace(path, std::move(object));
    if (firstOfOwner && m_watcher && !owner.isEmpty()) {
        m_watcher->addWatchedService(owner);
        // A caller that left before the watch began would keep its objects for ever.
        if (!m_connection.interface()->isServiceRegistered(owner).value())
            QMetaObject::invokeMethod(
                this, [this, owner] { ownerLeft(owner); }, Qt::QueuedConnection);
    }
    return QDBusObjectPath(path);
}

BusService::ReleaseResult BusService::checkRelease(const QString& path, const QString& caller) const {
    const auto found = m_objects.find(path);
    if (found == m_objects.end())
        return ReleaseResult::Unknown;
    // An object made by a direct call has an empty owner, which no bus caller matches, so it gives
    // NotOwner.
    return found->second->owner() == caller ? ReleaseResult::Released : ReleaseResult::NotOwner;
}

void BusService::releaseObject(const QString& path) {
    auto found = m_objects.find(path);
    if (found == m_objects.end())
        return;
    m_connection.unregisterObject(path);
    const QString owner = found->second->owner();
    // Deletion waits for the event loop, so an object whose member is still on the stack is not
    // destroyed under it.
    found->second.release()->deleteLater();
    m_objects.erase(found);
    // Counted after the erase; the watch ends with the owner's last object.
    const bool lastOfOwner = std::none_of(m_objects.begin(), m_objects.end(),
                                          [&](const auto& entry) { return entry.second->owner() == owner; });
    if (lastOfOwner && m_watcher && !owner.isEmpty())
        m_watcher->removeWatchedService(owner);
    try {
        // The host may end the process when an object goes away.
        ZervoPlugInAPI::objectDestroyed(m_host);
    } catch (const services::ProcessExit&) {
        // Only under test does the end of the process come back here; it has been recorded.
    }
    // A process the bus started begins its idle count once it has no objects left.
    if (m_objects.empty() && m_host.state().startedByDirector())
        m_idle.start();
}

void BusService::releaseAll(const QString& owner) {
    // Paths are gathered first because releaseObject erases from the map being walked; a null
    // owner selects every object.
    std::vector<QString> paths;
    for (const auto& [path, object] : m_objects) {
        if (owner.isNull() || object->owner() == owner)
            paths.push_back(path);
    }
    for (const QString& path : paths)
        releaseObject(path);
}

void BusService::ownerLeft(const QString& owner) {
    // While a box is up the release waits as the service's own work: no caller, no refusal, no
    // time limit.
    if (m_gate.busy())
        m_gate.enqueue({QString(), [this, owner] { releaseAll(owner); }, {}});
    else
        releaseAll(owner);
}

void BusService::checkIdle() {
    if (!m_objects.empty() || m_host.seenByUser())
        return;
    // While the gate is held the check waits another IdleLimit, because a held command may still
    // want the process.
    if (m_gate.busy()) {
        m_idle.start();
        return;
    }
    endProcess();
}

void BusService::connectionCheck() {
    if (m_connection.isConnected())
        return;
    m_connectionCheck.stop();
    // No director can reach its objects again: they all go, as when their owners leave.
    releaseAll(QString());
    // A process the user can see stays running without the bus.
    if (m_host.state().startedByDirector() && !m_host.seenByUser())
        endProcess();
}

void BusService::endProcess() {
    try {
        // The plug-in is ended only if it was loaded, and then the process exits with status 0.
        if (m_host.loaded())
            m_host.endPlugIn();
        services::exitProcess(0);
    } catch (const services::ProcessExit&) {
        // Under test the end is recorded and the test goes on.
    }
}

void BusService::reply(const QDBusMessage& call, const QList<QVariant>& arguments) {
    m_connection.send(call.createReply(arguments));
}

void BusService::replyError(const QDBusMessage& call, const AutomationError& error) {
    m_connection.send(call.createErrorReply(errorName(error.number), errorMessage(error)));
}

void BusService::whenFree(const QDBusMessage& call, std::function<void()> run) {
    if (!m_gate.busy()) {
        run();
        return;
    }
    const QString caller = call.service();
    QDBusConnection connection = m_connection;
    // The refusal keeps its own copies of the connection and the call, so it can send the Busy
    // error however long the entry waits.
    m_gate.enqueue({caller, std::move(run), [connection, call]() mutable {
                        connection.send(call.createErrorReply(
                            BusyErrorName, QStringLiteral("Busy: a message box of the plug-in is open; "
                                                          "the call was not run")));
                    }});
}

} // namespace plugin
