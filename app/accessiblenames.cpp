#include "accessiblenames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QWidget>

namespace {

struct Naming {
    const char* window; // the window's object name; "*" for any
    const char* object;
    const char* name;
    const char* description; // empty when the name says it all
};

// The texts are the program's own, exact.
const Naming namings[] = {
    // The wizard's pages.
    {"fMain", "tabWizardUI", "Wizard steps", ""},
    {"fMain", "lstNetworks", "Networks", "The Zervo networks of the database; Next opens the selected one"},
    {"fMain", "barOpeningSystem", "Opening system", ""},
    {"fMain", "barSubsystems", "Processing subsystems", ""},
    {"fMain", "barDevices", "Processing devices", ""},
    {"fMain", "barNVs", "Processing NVs", ""},
    {"*", "tvwZervoNetwork", "Network variables",
     "Network variables to include in HTML webpage creation: Space ticks the current node and the three "
     "levels "
     "below it, Ctrl+F finds"},
    {"fMain", "cmdFloat", "Float", "Shows the tree in a window of its own"},
    {"fMain", "lstVerifiedNVs", "Verified NVs",
     "The ticked NVs; the selected one's Orvane WebTag shows below"},
    {"fMain", "txtCurrentWebTag", "Current WebTag", "The Orvane WebTag of the selected NV"},
    {"fMain", "barGetNvInfoProgress", "Gathering information", ""},
    {"fMain", "barInputNVs", "Generating HTML for INPUT NVs", ""},
    {"fMain", "barOutputNVs", "Generating HTML for OUTPUT NVs", ""},
    {"fMain", "barBuildingStrings", "Building strings", ""},
    {"fMain", "cmdPlugin", "Plugin...", "The plug-in's registration"},
    {"fMain", "barStatusMsg", "Status", ""},
    {"fMain", "Picture1", "Sketra", ""},
    // The floating tree and the tree's find bar.
    {"frmTreeFloat", "cmdUnFloat", "Un-float", "Puts the tree back into the wizard"},
    {"*", "txtFind", "Find", "Find NV, device or subsystem"},
    {"*", "lblFindCount", "Matches", ""},
    {"*", "cmdTickAllMatches", "Tick all matches", "Ticks every match as a tick of each would"},
    // The output window.
    {"fHTMLOutput", "txtHTMLOutput", "HTML output", "The generated webpage, line by line"},
    {"fHTMLOutput", "barPreview", "Preview", ""},
    {"fHTMLOutput", "lblPreview", "Preview address", ""},
    {"fHTMLOutput", "cmdCopyPreviewAddress", "Copy Address", "Copies the preview's address"},
    {"fHTMLOutput", "cmdCopyToClipboard", "Copy to Clipboard", "Copies the webpage"},
    {"fHTMLOutput", "cmdSaveAs", "Save As...", "Saves the webpage to a file"},
    {"fHTMLOutput", "cmdExit", "Exit", "Ends the program"},
    // Send to Device, from the output window.
    {"dlgSendToDevice", "lstDevices", "Devices",
     "The remembered devices; ticked ones get the page. Space ticks the current one"},
    {"dlgSendToDevice", "txtDevice", "New device",
     "A device as a line of a devices file: URL, then name= and budget= if wanted; Enter adds it"},
    {"dlgSendToDevice", "cmdAddDevice", "Add", "Adds the typed device to the list"},
    {"dlgSendToDevice", "cmdRemoveDevice", "Remove", "Takes the current device off the list"},
    {"dlgSendToDevice", "lstResults", "Results",
     "Each device and what happens to each file: new, changed, unchanged, too large or failed"},
    {"dlgSendToDevice", "txtCheck", "Page check", "The tags that do not check against the network"},
    {"dlgSendToDevice", "lblStatus", "Status", ""},
    {"dlgSendToDevice", "cmdDryRun", "Dry Run",
     "Reads the devices and shows what a send would do; sends nothing"},
    {"dlgSendToDevice", "cmdSend", "Send", "Sends the page to the ticked devices, after a question"},
    {"dlgSendToDevice", "cmdSendAnyway", "Send Anyway", "Sends the page although its tags do not check"},
    {"dlgSendToDevice", "cmdCancel", "Cancel", "Stops the transfers; the devices keep their pages"},
    {"dlgSendToDevice", "cmdClose", "Close", ""},
    // The plug-in's windows.
    {"fProgress", "Status", "Status", ""},
    {"fProgress", "Picture1", "Sketra", ""},
    {"fRegisterPlugIn", "bRegister", "Register Plug-in", "Registers the plug-in for the directors"},
    {"fRegisterPlugIn", "bDeregister", "Deregister Plug-in", "Takes the plug-in's registration away"},
    {"fRegisterPlugIn", "bExit", "Back to Wizard Interface", ""},
};

QString keyOf(const QString& window, const QString& object) {
    return window + u'/' + object;
}

const QHash<QString, const Naming*>& table() {
    static const QHash<QString, const Naming*> byKey = [] {
        QHash<QString, const Naming*> made;
        for (const Naming& naming : namings)
            made.insert(keyOf(QLatin1String(naming.window), QLatin1String(naming.object)), &naming);
        return made;
    }();
    return byKey;
}

void name(QWidget& widget) {
    const QString object = widget.objectName();
    if (object.isEmpty())
        return;
    const QWidget* window = widget.window();
    const Naming* naming = table().value(keyOf(window ? window->objectName() : QString(), object));
    if (!naming)
        naming = table().value(keyOf(QStringLiteral("*"), object));
    if (!naming)
        return;
    if (widget.accessibleName().isEmpty())
        widget.setAccessibleName(QLatin1String(naming->name));
    if (widget.accessibleDescription().isEmpty() && *naming->description)
        widget.setAccessibleDescription(QLatin1String(naming->description));
}

class Namer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->isWidgetType())
            name(*static_cast<QWidget*>(watched));
        return false;
    }
};

// A page container whose tab bar is hidden passes the focus to that bar, which never takes it:
// nothing there for a screen reader to reach.
class PagesAccessible : public QAccessibleWidget {
public:
    explicit PagesAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Client) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const QWidget* proxy = widget()->focusProxy();
        if (proxy && !proxy->isVisible()) {
            s.focusable = false;
            s.focused = false;
        }
        return s;
    }
};

QAccessibleInterface* pagesFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("QTabWidget"))
        return new PagesAccessible(widget);
    return nullptr;
}

} // namespace

namespace accessiblenames {

void install() {
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new Namer(qApp));
    QAccessible::installFactory(pagesFactory);
}

} // namespace accessiblenames
