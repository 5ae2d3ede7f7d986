/*
 * Carries out a director's plug-in object: fixed identity properties, the network opened through
 * the wizard's object server, the wizard window's visibility, state and place, and two commands.
 * All objects reach the shared ProgramState and the wizard through the PluginWizard host.
 * objectCreated and objectDestroyed count the objects; the first binds the server, and the program
 * ends after the last unless the user sees the wizard. Setnetworkname reopens the server when
 * remote mode or transport must change, and records the open network and system in the state.
 * Failures reach the director as AutomationError.
 */
#include "zervopluginapi.h"

#include <QCoreApplication>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <limits>

#include "componentregistration.h"
#include "objectserver.h"
#include "programstate.h"
#include "registration.h"
#include "services.h"
#include "twips.h"

namespace plugin {

namespace {

const QString messageTitle = QStringLiteral("Orvane Sketra Utility");
const QString moveRefused = QStringLiteral("Plug-in can't be moved or sized while minimized or maximized");
constexpr quint32 internetTransport = 0x10;
constexpr quint32 interfaceTransport = 0x20;

// Shared by every identity setter and by SetWidth and SetHeight: each throws ReadOnlyProperty
// instead of storing the value.
[[noreturn]] void readOnly() {
    throw AutomationError{ReadOnlyProperty, QStringLiteral("Attempt to write to read-only property")};
}

// Window values are twips; a director reads whole pixels, halves to the even neighbour.
int toDirectorPixels(int twipsValue, double twipsPerPixel) {
    // At 15 twips per pixel, 1507 twips is 100.47 pixels and reads as 100.
    return int(std::nearbyint(twipsValue / twipsPerPixel));
}

} // namespace

ZervoPlugInAPI::ZervoPlugInAPI(PluginWizard& host)
    : m_host(host) {}

// The open flags are reset and the server bound only for the first object, so later objects share
// whatever network it opened; touching objectServer() here loads the wizard.
void ZervoPlugInAPI::objectCreated(PluginWizard& host) {
    ProgramState& state = host.state();
    if (state.directorCount == 0) {
        state.serverOpened = false;
        state.networkOpened = false;
        state.objectServer = &host.objectServer();
    }
    ++state.directorCount;
}

void ZervoPlugInAPI::objectDestroyed(PluginWizard& host) {
    ProgramState& state = host.state();
    // The guard keeps the count at zero when a destroy comes without a matching create.
    if (state.directorCount > 0)
        --state.directorCount;
    // A user looking at the wizard or at its page keeps the program; nobody else can end it then.
    if (state.directorCount == 0 && !host.seenByUser())
        host.endPlugIn();
}

QString ZervoPlugInAPI::Name() const {
    return registration::PlugInName;
}
QString ZervoPlugInAPI::Version() const {
    return registration::OwnVersion;
}
QString ZervoPlugInAPI::OmbrixVersion() const {
    return QStringLiteral("3.0");
}
QString ZervoPlugInAPI::ManufacturerName() const {
    return QStringLiteral("Kalvex Corporation");
}
QString ZervoPlugInAPI::ManufacturerID() const {
    return QStringLiteral("0");
}
void ZervoPlugInAPI::SetName(const QString&) {
    readOnly();
}
void ZervoPlugInAPI::SetVersion(const QString&) {
    readOnly();
}
void ZervoPlugInAPI::SetOmbrixVersion(const QString&) {
    readOnly();
}
void ZervoPlugInAPI::SetManufacturerName(const QString&) {
    readOnly();
}
void ZervoPlugInAPI::SetManufacturerID(const QString&) {
    readOnly();
}

// Only stored; it takes effect the next time Setnetworkname runs.
void ZervoPlugInAPI::SetNetworkInterfaceName(const QString& sNetworkInterface) {
    m_networkInterfaceName = sNetworkInterface;
}

QString ZervoPlugInAPI::networkname() const {
    return m_host.state().networkName;
}

void ZervoPlugInAPI::Setnetworkname(const QString& sNetworkName) {
    ProgramState& state = m_host.state();
    // The busy pointer is held for the whole call, through the early return and through a throw.
    const services::BusyPointer pointer;
    // Writing the name already open does nothing; after SetRemote closed the server, networkOpened
    // is false, so the same name opens again.
    if (sNetworkName == state.networkName && state.networkOpened)
        return;
    try {
        objectserver::ObjectServer& server = m_host.objectServer();
        const QString& interfaceName = m_networkInterfaceName;
        const bool remote = server.remoteAccess();
        // Remote mode must match the interface: a name means remote, none means local. When they
        // differ, for example remote on with an empty name, an open server is closed and its flag
        // cleared so that the block below reopens it.
        if (interfaceName.isEmpty() == remote) {
            if (server.isOpen()) {
                server.close();
                state.serverOpened = false;
            }
            server.setRemoteAccess(!interfaceName.isEmpty());
        }
        bool viaInternet = false;
        if (!state.serverOpened) {
            if (server.isOpen())
                server.close();
            server.setAutoReconnect(false);
            // The transport is chosen only when the server was in remote mode already.
            if (remote) {
                // Both transport bits are cleared before one is set: the internet bit for the name
                // "Internet", the interface bit for any other name, an empty one included.
                quint32 flags = server.transportFlags() & ~(internetTransport | interfaceTransport);
                viaInternet = interfaceName == QLatin1String("Internet");
                flags |= viaInternet ? internetTransport : interfaceTransport;
                server.setTransportFlags(flags);
            }
            server.open();
            state.serverOpened = true;
        }
        // viaInternet is set only when the server was reopened above, so with the server already
        // open even "Internet" is looked up here as an interface name.
        if (!interfaceName.isEmpty() && !viaInternet)
            server.setActiveNetworkInterface(server.networkInterfaces().item(interfaceName).name());
        state.openNetwork = server.networks().item(sNetworkName);
        state.openNetwork->open();
        // The stored name is the one the object server reports, which need not be the exact text
        // the director wrote.
        state.networkName = state.openNetwork->name();
        // Only system 1 of the network is opened and kept in the state.
        state.openSystem = state.openNetwork->systems().item(1);
        state.openSystem->open();
        if (viaInternet) {
            state.openSystem->setInternetSwitch(true);
            state.openSystem->setInternetValue(0);
            state.openSystem->setInternetSwitch(false);
        }
        // The flag is set before the plug-in setting is written; if that last call fails, the
        // catch clears it again.
        state.networkOpened = true;
        state.openSystem->setPluginSetting(200);
    } catch (const objectserver::Error& error) {
        // A failure leaves no network recorded, so the next write of any name, the same one
        // included, tries again.
        state.networkOpened = false;
        state.networkName.clear();
        // The director gets the usual error; why a site server could not be used is told here.
        if (error.number() == objectserver::errors::NoServer ||
            objectserver::errors::isDatabaseFailure(error.number()))
            std::fprintf(stderr, "sketra: %s\n", qPrintable(error.description()));
        throw AutomationError{PlugInError, QStringLiteral("Cannot open the network ") + sNetworkName};
    }
}

bool ZervoPlugInAPI::Remote() const {
    return m_host.objectServer().remoteAccess();
}

void ZervoPlugInAPI::SetRemote(bool bNewValue) {
    ProgramState& state = m_host.state();
    objectserver::ObjectServer& server = m_host.objectServer();
    try {
        // The flag is refreshed from the server itself, so it is accurate before remote mode
        // changes; the server is opened again afterwards only if it was open.
        state.serverOpened = server.isOpen();
        if (state.serverOpened) {
            server.close();
            // The director's network and system closed with the server: the next write of
            // networkname, even of the same name, opens them again.
            state.networkOpened = false;
        }
        server.setRemoteAccess(bNewValue);
        if (state.serverOpened)
            server.open();
    } catch (const objectserver::Error& error) {
        throw AutomationError{error.number(), error.description()};
    }
}

bool ZervoPlugInAPI::Visible() const {
    return m_host.window().isVisible();
}

void ZervoPlugInAPI::SetVisible(bool bNewValue) {
    QWidget& wizard = m_host.window();
    if (bNewValue) {
        // A write of true also raises and activates the window, bringing the wizard to the front.
        wizard.show();
        wizard.raise();
        wizard.activateWindow();
    } else {
        wizard.hide();
    }
}

bool ZervoPlugInAPI::Minimized() const {
    return m_host.window().windowState().testFlag(Qt::WindowMinimized);
}

void ZervoPlugInAPI::SetMinimized(bool bMinimized) {
    QWidget& wizard = m_host.window();
    // The state is applied even when the window is hidden; the throw below only tells the
    // director, and the state is kept for the next show.
    wizard.setWindowState(bMinimized ? Qt::WindowMinimized : Qt::WindowNoState);
    if (!wizard.isVisible())
        throw AutomationError{PlugInError,
                              QStringLiteral("Can not modify the minimzed property when invisble. "
                                             "The property will be applied the next time the "
                                             "plug-in is made visible")};
}

int ZervoPlugInAPI::Left() const {
    // Each getter reads the frame geometry, which includes the window frame, turns its pixels into
    // twips, then back into pixels with toDirectorPixels.
    return toDirectorPixels(twips::fromPixelsX(m_host.window().frameGeometry().x()), twips::twipsPerPixelX());
}
int ZervoPlugInAPI::Top() const {
    return toDirectorPixels(twips::fromPixelsY(m_host.window().frameGeometry().y()), twips::twipsPerPixelY());
}
int ZervoPlugInAPI::Width() const {
    return toDirectorPixels(twips::fromPixelsX(m_host.window().frameGeometry().width()),
                            twips::twipsPerPixelX());
}
int ZervoPlugInAPI::Height() const {
    return toDirectorPixels(twips::fromPixelsY(m_host.window().frameGeometry().height()),
                            twips::twipsPerPixelY());
}

void ZervoPlugInAPI::requireNormalState() const {
    // Only the minimized and maximized flags refuse a move; any other window state passes.
    if (m_host.window().windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        throw AutomationError{PlugInError, moveRefused};
}

// The director's pixels as the window's twips, refused like a move of a minimized window when
// the twips would not fit the window's 32-bit place.
int ZervoPlugInAPI::placeInTwips(int pixels, double twipsPerPixel) const {
    requireNormalState();
    // For example, 100 pixels at 15 twips per pixel gives 1500 twips, while a pixel count near the
    // int limit times 15 exceeds it and is refused.
    const double value = std::round(pixels * twipsPerPixel);
    if (value < double(std::numeric_limits<int>::min()) || value > double(std::numeric_limits<int>::max()))
        throw AutomationError{PlugInError, moveRefused};
    return int(value);
}

void ZervoPlugInAPI::SetLeft(int lLeft) {
    const int left = placeInTwips(lLeft, twips::twipsPerPixelX());
    QWidget& wizard = m_host.window();
    // The twips go back to pixels for move(); only x changes, and y is kept from the frame
    // geometry.
    wizard.move(twips::toPixelsX(left), wizard.frameGeometry().y());
}

void ZervoPlugInAPI::SetTop(int lTop) {
    const int top = placeInTwips(lTop, twips::twipsPerPixelY());
    QWidget& wizard = m_host.window();
    wizard.move(wizard.frameGeometry().x(), twips::toPixelsY(top));
}

// The user may make the wizard larger; a director can never size it.
void ZervoPlugInAPI::SetWidth(int) {
    readOnly();
}
void ZervoPlugInAPI::SetHeight(int) {
    readOnly();
}

void ZervoPlugInAPI::SendCommand(qint32 commandId, Completion done) {
    // The id is cast to the enum without a check; ids other than 23 and 50 match no case and reach
    // the box below.
    switch (DirectorCommand(commandId)) {
    case DirectorCommand::RegisterComponent: {
        m_host.showProgress(QCoreApplication::translate("plugin", "Registering plug-in . . ."));
        // Lets the progress window paint before registration starts its object server lookups.
        QCoreApplication::processEvents();
        // The lambda captures the host reference rather than this, so when it runs after the boxes
        // close it does not go through this object.
        PluginWizard& host = m_host;
        registerComponentApp(host.objectServer(), host.state().networkName, &host.window(),
                             [&host, done](const std::optional<AutomationError>& error) {
                                 // The window's work is over: it goes, and its hourglass with it.
                                 // At once, not later: a command 50 that waited behind this one
                                 // runs next and must get a window of its own, not this one.
                                 host.closeProgress();
                                 done(error);
                             });
        return;
    }
    case DirectorCommand::ShowFirstStep:
        m_host.showAtFirstStep();
        // Completes at once with no error.
        done(std::nullopt);
        return;
    }
    // Unknown ids also complete with no error, but only after the user closes the error box.
    services::messageLater(
        &m_host.window(),
        QCoreApplication::translate("plugin", "Sketra Error: director sent unknown command."),
        services::Icon::Error, messageTitle, [done] { done(std::nullopt); });
}

} // namespace plugin
