#pragma once
// One director's plug-in object: the identity of the plug-in, the network it opens for the
// director, the wizard window it shows, moves and hides, and the commands it carries out. Every
// member either succeeds or throws plugin::AutomationError; all objects share the program's state.

#include <QString>

#include "automationerror.h"
#include "pluginwizard.h"

namespace plugin {

// The commands a director sends (SendCommand).
enum class DirectorCommand : qint32 { ShowFirstStep = 23, RegisterComponent = 50 };

class ZervoPlugInAPI {
public:
    explicit ZervoPlugInAPI(PluginWizard& host);

    // The process's objects: the first one binds the object server (which loads the wizard,
    // hidden); when the last one goes while the user sees no wizard, the program ends.
    static void objectCreated(PluginWizard& host);
    static void objectDestroyed(PluginWizard& host);

    QString Name() const;
    QString Version() const;
    QString OmbrixVersion() const;
    QString ManufacturerName() const;
    QString ManufacturerID() const;
    // The identity cannot be changed: each of these raises 20002.
    [[noreturn]] void SetName(const QString& newVal);
    [[noreturn]] void SetVersion(const QString& newVal);
    [[noreturn]] void SetOmbrixVersion(const QString& newVal);
    [[noreturn]] void SetManufacturerName(const QString& newVal);
    [[noreturn]] void SetManufacturerID(const QString& newVal);

    QString NetworkInterfaceName() const { return m_networkInterfaceName; }
    void SetNetworkInterfaceName(const QString& sNetworkInterface);
    QString networkname() const;
    void Setnetworkname(const QString& sNetworkName);
    bool Remote() const;
    void SetRemote(bool bNewValue);

    bool Visible() const;
    void SetVisible(bool bNewValue);
    bool Minimized() const;
    void SetMinimized(bool bMinimized);
    // In pixels; the window keeps twips.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int lLeft);
    void SetTop(int lTop);
    void SetWidth(int lWidth);
    void SetHeight(int lHeight);

    // 23 shows the wizard at step 0, 50 records the plug-in in the director's network, anything
    // else is answered with a box. `done` runs when the command is over (after its boxes closed).
    void SendCommand(qint32 commandId, Completion done);

private:
    void requireNormalState() const;
    int placeInTwips(int pixels, double twipsPerPixel) const;

    PluginWizard& m_host;
    QString m_networkInterfaceName;
};

} // namespace plugin
