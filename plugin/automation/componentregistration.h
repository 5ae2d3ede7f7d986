#pragma once
// The plug-in's entry among the component applications of a director's network.

#include <QString>

#include "automationerror.h"

class QWidget;

namespace objectserver {
class ObjectServer;
}

namespace plugin {

inline const QString ComponentEntryName = QStringLiteral("Launch Orvane Sketra Utility");

// Adds "Launch Orvane Sketra Utility" to the network's component applications unless an entry of
// that exact name is there already; each such entry is reported once. The boxes are shown without
// a nested event loop, so `done` runs after the last one is closed; an object server failure ends
// the work at once and comes back through `done`.
void registerComponentApp(objectserver::ObjectServer& server, const QString& networkName, QWidget* parent,
                          Completion done);

} // namespace plugin
