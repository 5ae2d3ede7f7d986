#pragma once
// All that the plug-in's objects reach of the wizard, and the plug-in's own: the wizard's host
// implements it, so that the plug-in includes nothing of the wizard's and only the program's entry
// point sees both.

#include <QString>

class ProgramState;
class QWidget;

namespace objectserver {
class ObjectServer;
}

namespace plugin {

class PluginWizard {
public:
    virtual ~PluginWizard() = default;

    // The run's state, which a director's objects keep their hold on the network in.
    virtual ProgramState& state() = 0;
    // The wizard's object server; the wizard is loaded (hidden) on first touch.
    virtual objectserver::ObjectServer& objectServer() = 0;
    // The wizard's window, for its place, size, visibility and window state; loaded on first touch.
    virtual QWidget& window() = 0;
    virtual bool loaded() const = 0;
    // Whether the user is looking at the wizard: the main window or the page it made.
    virtual bool seenByUser() const = 0;

    // The wizard at its first step, shown and raised; buttons, lists and tree keep their state.
    virtual void showAtFirstStep() = 0;
    // The progress window shown with a status text, and closed (with its hourglass) at once.
    virtual void showProgress(const QString& status) = 0;
    virtual void closeProgress() = 0;
    // The wizard's end of a director's run: ends the process.
    [[noreturn]] virtual void endPlugIn() = 0;
};

} // namespace plugin
