#include "busservice.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QPointer>

#include "busactivation.h"
#include "classfactory_adaptor.h"
#include "services.h"
#include "wizardhost.h"
#include "zervopluginapi_adaptor.h"

namespace plugin {

namespace {

const QString unknownObjectError = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
const QString accessDeniedError = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");

} // namespace

QString errorName(qint32 number) {
    const QString digits = number == ReadOnlyProperty || number == PlugInError
                               ? QString::number(number)
                               : QString::number(quint32(number), 16).toUpper();
    return QStringLiteral("KalvexOrvaneSketraUtility.Error.E") + digits;
}

// ---- the gate ---------------------------------------------------------------------------------

void BusCallGate::release() {
    m_busy = false;
    if (m_draining)
        return; // the loop below, further up the stack, goes on
    m_draining = true;
    while (!m_busy && !m_waiting.empty()) {
        std::function<void()> call = std::move(m_waiting.front());
        m_waiting.pop_front();
        call();
    }
    m_draining = false;
}

// ---- one plug-in object -----------------------------------------------------------------------

PlugInBusObject::PlugInBusObject(BusService& service, WizardHost& host, QString owner)
    : m_service(service)
    , m_api(host)
    , m_owner(std::move(owner)) {}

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
    BusCallGate& gate = m_service.gate();
    if (gate.busy() && calledFromDBus()) {
        setDelayedReply(true);
        const QDBusMessage call = message();
        BusService* service = &m_service;
        const QPointer<PlugInBusObject> self(this);
        gate.enqueue([self, service, call, member] {
            if (!self) {
                service->connection().send(call.createErrorReply(
                    unknownObjectError, QStringLiteral("The plug-in object was released")));
                return;
            }
            try {
                member();
                service->reply(call, {});
            } catch (const AutomationError& error) {
                service->replyError(call, error);
            }
        });
        return;
    }
    try {
        member();
    } catch (const AutomationError& error) {
        if (!calledFromDBus())
            throw;
        sendErrorReply(errorName(error.number), error.description);
    }
}

int PlugInBusObject::SendCommand(int commandId, short objectClassId, const QString& objectName,
                                 short& objectClassIdOut, QString& objectNameOut) {
    // Only the command is used; all three go back as they came.
    objectClassIdOut = objectClassId;
    objectNameOut = objectName;
    if (!calledFromDBus())
        return commandId;
    setDelayedReply(true);
    const QDBusMessage call = message();
    BusService* service = &m_service;
    const QPointer<PlugInBusObject> self(this);
    const QList<QVariant> out = {commandId, QVariant::fromValue(objectClassId), objectName};
    const auto run = [self, service, call, commandId, out] {
        if (!self) {
            service->connection().send(
                call.createErrorReply(unknownObjectError, QStringLiteral("The plug-in object was released")));
            return;
        }
        // Held until the command's boxes are closed: nothing else of the bus runs in between.
        service->gate().hold();
        const Completion done = [service, call, out](const std::optional<AutomationError>& error) {
            if (error)
                service->replyError(call, *error);
            else
                service->reply(call, out);
            service->gate().release();
        };
        try {
            self->m_api.SendCommand(commandId, done);
        } catch (const AutomationError& error) {
            done(error);
        }
    };
    if (m_service.gate().busy())
        m_service.gate().enqueue(run);
    else
        run();
    return commandId;
}

void PlugInBusObject::SetVisible(bool bNewValue) {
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
    const QString owner = calledFromDBus() ? message().service() : QString();
    if (!m_service.gate().busy() || !calledFromDBus())
        return m_service.createObject(owner);
    setDelayedReply(true);
    const QDBusMessage call = message();
    BusService* service = &m_service;
    m_service.gate().enqueue([service, call, owner] {
        service->reply(call, {QVariant::fromValue(service->createObject(owner))});
    });
    return {};
}

void ClassFactoryBusObject::Release(const QDBusObjectPath& object) {
    if (!calledFromDBus()) {
        m_service.releaseObject(object.path());
        return;
    }
    setDelayedReply(true);
    const QDBusMessage call = message();
    BusService* service = &m_service;
    const QString path = object.path();
    const auto run = [service, call, path] {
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
        service->connection().call(ping, QDBus::Block, 2000);
        service->releaseObject(path);
    };
    if (m_service.gate().busy())
        m_service.gate().enqueue(run);
    else
        run();
}

// ---- the service ------------------------------------------------------------------------------

BusService::BusService(WizardHost& host, QDBusConnection connection)
    : m_host(host)
    , m_connection(std::move(connection)) {}

BusService::~BusService() {
    if (m_registered) {
        m_connection.unregisterService(busactivation::BusName);
        m_connection.unregisterObject(FactoryPath, QDBusConnection::UnregisterTree);
    }
}

bool BusService::start(QString* problem) {
    if (!m_connection.isConnected()) {
        *problem = QStringLiteral("no session bus");
        return false;
    }
    m_factory = std::make_unique<ClassFactoryBusObject>(*this);
    new ClassFactoryAdaptor(m_factory.get());
    // The factory is there before the name, so a director that the name's arrival wakes finds it.
    if (!m_connection.registerObject(FactoryPath, m_factory.get(), QDBusConnection::ExportAdaptors)) {
        *problem = FactoryPath + QStringLiteral(" is taken on this connection");
        m_factory.reset();
        return false;
    }
    if (!m_connection.registerService(busactivation::BusName)) {
        m_connection.unregisterObject(FactoryPath);
        m_factory.reset();
        *problem = QStringLiteral("the bus name ") + busactivation::BusName +
                   QStringLiteral(" is held by another program");
        return false;
    }
    m_registered = true;
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(m_connection);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &BusService::ownerLeft);
    return true;
}

QDBusObjectPath BusService::createObject(const QString& owner) {
    ZervoPlugInAPI::objectCreated(m_host);
    const QString path = FactoryPath + QLatin1Char('/') + QString::number(m_nextNumber++);
    auto object = std::make_unique<PlugInBusObject>(*this, m_host, owner);
    new ZervoPlugInAPIAdaptor(object.get());
    m_connection.registerObject(path, object.get(), QDBusConnection::ExportAdaptors);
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
    return found->second->owner() == caller ? ReleaseResult::Released : ReleaseResult::NotOwner;
}

void BusService::releaseObject(const QString& path) {
    auto found = m_objects.find(path);
    if (found == m_objects.end())
        return;
    m_connection.unregisterObject(path);
    const QString owner = found->second->owner();
    found->second.release()->deleteLater();
    m_objects.erase(found);
    const bool lastOfOwner = std::none_of(m_objects.begin(), m_objects.end(),
                                          [&](const auto& entry) { return entry.second->owner() == owner; });
    if (lastOfOwner && m_watcher && !owner.isEmpty())
        m_watcher->removeWatchedService(owner);
    try {
        ZervoPlugInAPI::objectDestroyed(m_host);
    } catch (const services::ProcessExit&) {
        // Only under test does the end of the process come back here; it has been recorded.
    }
}

void BusService::ownerLeft(const QString& owner) {
    const auto releaseAll = [this, owner] {
        std::vector<QString> paths;
        for (const auto& [path, object] : m_objects) {
            if (object->owner() == owner)
                paths.push_back(path);
        }
        for (const QString& path : paths)
            releaseObject(path);
    };
    if (m_gate.busy())
        m_gate.enqueue(releaseAll);
    else
        releaseAll();
}

void BusService::reply(const QDBusMessage& call, const QList<QVariant>& arguments) {
    m_connection.send(call.createReply(arguments));
}

void BusService::replyError(const QDBusMessage& call, const AutomationError& error) {
    m_connection.send(call.createErrorReply(errorName(error.number), error.description));
}

} // namespace plugin
