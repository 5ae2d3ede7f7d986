/*
 * Gives the program's widgets spoken names and descriptions from one fixed table, keyed by the
 * object name of a widget's window and of the widget itself. An application-wide event filter
 * applies a row to each widget as it is polished, just before it is first shown. It also installs
 * an accessibility factory for tab widgets, which reports the container as not focusable while its
 * focus proxy is hidden. install() wires both once. The lookup table is built from the array on
 * first use.
 */
#include "accessiblenames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QWidget>

namespace {

struct Naming {
    const char* window; // the window's object name; "*" for any
    // The widget's object name; together with window it forms the lookup key.
    const char* object;
    // Source text only; it is translated in the "accessiblenames" context each time a widget is
    // named, so the current translator applies.
    const char* name;
    const char* description; // empty when the name says it all
};

// The texts are the program's own, exact; a translation is looked up when a widget is named.
const Naming namings[] = {
    // The wizard's pages.
    {"fMain", "tabWizardUI", QT_TRANSLATE_NOOP("accessiblenames", "Wizard steps"), ""},
    {"fMain", "lstNetworks", QT_TRANSLATE_NOOP("accessiblenames", "Networks"),
     QT_TRANSLATE_NOOP("accessiblenames", "The Zervo networks of the database; Next opens the selected one")},
    {"fMain", "barOpeningSystem", QT_TRANSLATE_NOOP("accessiblenames", "Opening system"), ""},
    {"fMain", "barSubsystems", QT_TRANSLATE_NOOP("accessiblenames", "Processing subsystems"), ""},
    {"fMain", "barDevices", QT_TRANSLATE_NOOP("accessiblenames", "Processing devices"), ""},
    {"fMain", "barNVs", QT_TRANSLATE_NOOP("accessiblenames", "Processing NVs"), ""},
    {"*", "tvwZervoNetwork", QT_TRANSLATE_NOOP("accessiblenames", "Network variables"),
     QT_TRANSLATE_NOOP("accessiblenames",
                       "Network variables to include in HTML webpage creation: Space ticks the current node "
                       "and the three levels below it, Ctrl+F finds")},
    {"fMain", "cmdFloat", QT_TRANSLATE_NOOP("accessiblenames", "Float"),
     QT_TRANSLATE_NOOP("accessiblenames", "Shows the tree in a window of its own")},
    {"fMain", "lstVerifiedNVs", QT_TRANSLATE_NOOP("accessiblenames", "Verified NVs"),
     QT_TRANSLATE_NOOP("accessiblenames", "The ticked NVs; the selected one's Orvane WebTag shows below")},
    {"fMain", "txtCurrentWebTag", QT_TRANSLATE_NOOP("accessiblenames", "Current WebTag"),
     QT_TRANSLATE_NOOP("accessiblenames", "The Orvane WebTag of the selected NV")},
    {"fMain", "barGetNvInfoProgress", QT_TRANSLATE_NOOP("accessiblenames", "Gathering information"), ""},
    {"fMain", "barInputNVs", QT_TRANSLATE_NOOP("accessiblenames", "Generating HTML for INPUT NVs"), ""},
    {"fMain", "barOutputNVs", QT_TRANSLATE_NOOP("accessiblenames", "Generating HTML for OUTPUT NVs"), ""},
    {"fMain", "barBuildingStrings", QT_TRANSLATE_NOOP("accessiblenames", "Building strings"), ""},
    {"fMain", "cmdPlugin", QT_TRANSLATE_NOOP("accessiblenames", "Plugin..."),
     QT_TRANSLATE_NOOP("accessiblenames", "The plug-in's registration")},
    {"fMain", "barStatusMsg", QT_TRANSLATE_NOOP("accessiblenames", "Status"), ""},
    {"fMain", "Picture1", QT_TRANSLATE_NOOP("accessiblenames", "Sketra"), ""},
    // The floating tree and the tree's find bar.
    {"frmTreeFloat", "cmdUnFloat", QT_TRANSLATE_NOOP("accessiblenames", "Un-float"),
     QT_TRANSLATE_NOOP("accessiblenames", "Puts the tree back into the wizard")},
    {"*", "txtFind", QT_TRANSLATE_NOOP("accessiblenames", "Find"),
     QT_TRANSLATE_NOOP("accessiblenames", "Find NV, device or subsystem")},
    {"*", "lblFindCount", QT_TRANSLATE_NOOP("accessiblenames", "Matches"), ""},
    {"*", "cmdTickAllMatches", QT_TRANSLATE_NOOP("accessiblenames", "Tick all matches"),
     QT_TRANSLATE_NOOP("accessiblenames", "Ticks every match as a tick of each would")},
    // The output window.
    {"fHTMLOutput", "txtHTMLOutput", QT_TRANSLATE_NOOP("accessiblenames", "HTML output"),
     QT_TRANSLATE_NOOP("accessiblenames", "The generated webpage, line by line")},
    {"fHTMLOutput", "barPreview", QT_TRANSLATE_NOOP("accessiblenames", "Preview"), ""},
    {"fHTMLOutput", "lblPreview", QT_TRANSLATE_NOOP("accessiblenames", "Preview address"), ""},
    {"fHTMLOutput", "cmdCopyPreviewAddress", QT_TRANSLATE_NOOP("accessiblenames", "Copy Address"),
     QT_TRANSLATE_NOOP("accessiblenames", "Copies the preview's address")},
    {"fHTMLOutput", "cmdCopyToClipboard", QT_TRANSLATE_NOOP("accessiblenames", "Copy to Clipboard"),
     QT_TRANSLATE_NOOP("accessiblenames", "Copies the webpage")},
    {"fHTMLOutput", "cmdSaveAs", QT_TRANSLATE_NOOP("accessiblenames", "Save As..."),
     QT_TRANSLATE_NOOP("accessiblenames", "Saves the webpage to a file")},
    {"fHTMLOutput", "cmdExit", QT_TRANSLATE_NOOP("accessiblenames", "Exit"),
     QT_TRANSLATE_NOOP("accessiblenames", "Ends the program")},
    // Send to Device, from the output window.
    {"dlgSendToDevice", "lstDevices", QT_TRANSLATE_NOOP("accessiblenames", "Devices"),
     QT_TRANSLATE_NOOP("accessiblenames",
                       "The remembered devices; ticked ones get the page. Space ticks the current one")},
    {"dlgSendToDevice", "txtDevice", QT_TRANSLATE_NOOP("accessiblenames", "New device"),
     QT_TRANSLATE_NOOP(
         "accessiblenames",
         "A device as a line of a devices file: URL, then name= and budget= if wanted; Enter adds it")},
    {"dlgSendToDevice", "cmdAddDevice", QT_TRANSLATE_NOOP("accessiblenames", "Add"),
     QT_TRANSLATE_NOOP("accessiblenames", "Adds the typed device to the list")},
    {"dlgSendToDevice", "cmdRemoveDevice", QT_TRANSLATE_NOOP("accessiblenames", "Remove"),
     QT_TRANSLATE_NOOP("accessiblenames", "Takes the current device off the list")},
    {"dlgSendToDevice", "lstResults", QT_TRANSLATE_NOOP("accessiblenames", "Results"),
     QT_TRANSLATE_NOOP(
         "accessiblenames",
         "Each device and what happens to each file: new, changed, unchanged, too large or failed")},
    {"dlgSendToDevice", "txtCheck", QT_TRANSLATE_NOOP("accessiblenames", "Page check"),
     QT_TRANSLATE_NOOP("accessiblenames", "The tags that do not check against the network")},
    {"dlgSendToDevice", "lblStatus", QT_TRANSLATE_NOOP("accessiblenames", "Status"), ""},
    {"dlgSendToDevice", "cmdDryRun", QT_TRANSLATE_NOOP("accessiblenames", "Dry Run"),
     QT_TRANSLATE_NOOP("accessiblenames", "Reads the devices and shows what a send would do; sends nothing")},
    {"dlgSendToDevice", "cmdSend", QT_TRANSLATE_NOOP("accessiblenames", "Send"),
     QT_TRANSLATE_NOOP("accessiblenames", "Sends the page to the ticked devices, after a question")},
    {"dlgSendToDevice", "cmdSendAnyway", QT_TRANSLATE_NOOP("accessiblenames", "Send Anyway"),
     QT_TRANSLATE_NOOP("accessiblenames", "Sends the page although its tags do not check")},
    {"dlgSendToDevice", "cmdCancel", QT_TRANSLATE_NOOP("accessiblenames", "Cancel"),
     QT_TRANSLATE_NOOP("accessiblenames", "Stops the transfers; the devices keep their pages")},
    {"dlgSendToDevice", "cmdClose", QT_TRANSLATE_NOOP("accessiblenames", "Close"), ""},
    // The plug-in's windows.
    {"fProgress", "Status", QT_TRANSLATE_NOOP("accessiblenames", "Status"), ""},
    {"fProgress", "Picture1", QT_TRANSLATE_NOOP("accessiblenames", "Sketra"), ""},
    {"fRegisterPlugIn", "bRegister", QT_TRANSLATE_NOOP("accessiblenames", "Register Plug-in"),
     QT_TRANSLATE_NOOP("accessiblenames", "Registers the plug-in for the directors")},
    {"fRegisterPlugIn", "bDeregister", QT_TRANSLATE_NOOP("accessiblenames", "Deregister Plug-in"),
     QT_TRANSLATE_NOOP("accessiblenames", "Takes the plug-in's registration away")},
    {"fRegisterPlugIn", "bExit", QT_TRANSLATE_NOOP("accessiblenames", "Back to Wizard Interface"), ""},
};

QString keyOf(const QString& window, const QString& object) {
    return window + u'/' + object;
}

// The hash holds pointers into the static array, so they stay valid for the program's life.
const QHash<QString, const Naming*>& table() {
    // A function-local static: the lambda runs once, on the first lookup, not at program start.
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
    // Unnamed widgets are never matched, not even by a wildcard row.
    if (object.isEmpty())
        return;
    const QWidget* window = widget.window();
    // A missing window is looked up with an empty window name, which no row has, so only a "*" row
    // can match.
    const Naming* naming = table().value(keyOf(window ? window->objectName() : QString(), object));
    if (!naming)
        naming = table().value(keyOf(QStringLiteral("*"), object));
    if (!naming)
        return;
    // Only fills gaps: a name the widget's own code set, such as the template box's, is kept.
    if (widget.accessibleName().isEmpty())
        widget.setAccessibleName(QCoreApplication::translate("accessiblenames", naming->name));
    // Testing the first character skips rows whose description is the empty string, so an existing
    // or default description stays untouched.
    if (widget.accessibleDescription().isEmpty() && *naming->description)
        widget.setAccessibleDescription(QCoreApplication::translate("accessiblenames", naming->description));
}

class Namer : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application object, so it sees the events of every object. The object name
    // must be set before the widget is first polished, or this pass finds nothing and does not
    // come back.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->isWidgetType())
            name(*static_cast<QWidget*>(watched));
        // Never consumes the event; polishing goes on as usual.
        return false;
    }
};

// A page container whose tab bar is hidden passes the focus to that bar, which never takes it:
// nothing there for a screen reader to reach.
class PagesAccessible : public QAccessibleWidget {
public:
    // Reported with the Client role.
    explicit PagesAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Client) {}
    // The proxy's visibility is read on every query, so the container becomes focusable again as
    // soon as its bar is shown.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const QWidget* proxy = widget()->focusProxy();
        // With no focus proxy, the base state is returned unchanged.
        if (proxy && !proxy->isVisible()) {
            s.focusable = false;
            s.focused = false;
        }
        return s;
    }
};

// Called by Qt with a class name and an object; returning nullptr lets Qt fall back to its other
// factories and its default interfaces.
QAccessibleInterface* pagesFactory(const QString& className, QObject* object) {
    // Only widgets can carry a QAccessibleWidget, so other objects are declined first.
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Matches the class name exactly; every other name is declined.
    if (className == QLatin1String("QTabWidget"))
        return new PagesAccessible(widget);
    return nullptr;
}

} // namespace

namespace accessiblenames {

// Safe to call again: the static flag makes repeated calls do nothing.
void install() {
    static bool installed = false;
    // Without an application object nothing is done and the flag stays false, so a later call,
    // made once the application exists, still installs.
    if (installed || !qApp)
        return;
    installed = true;
    // Parented to the application, so the filter is destroyed with it.
    qApp->installEventFilter(new Namer(qApp));
    // The factory is registered once for the whole process, alongside the event filter.
    QAccessible::installFactory(pagesFactory);
}

} // namespace accessiblenames
