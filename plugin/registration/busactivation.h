#pragma once
// The bus activation of the plug-in: the session bus's service file that starts this executable
// when a director asks for the plug-in's bus name.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace busactivation {

inline const QString BusName = QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI");

// $SKETRA_DBUS_SERVICE_DIR, else the per-user session service folder
// ($XDG_DATA_HOME/dbus-1/services, ~/.local/share/dbus-1/services by default).
QString serviceFolder();
QString serviceFilePath();

// The file's text: the bus name, and the executable by its absolute path (quoted for the bus's
// own command-line parsing) followed by the marker that tells the program the bus started it.
QString serviceFileText(const QString& executable, const QString& marker);

// Where the plug-in's interface descriptions go: the bus's interface folder beside the per-user
// service folder ("interfaces" next to "services"), or $SKETRA_DBUS_SERVICE_DIR itself.
QString interfaceFolder();

// Writes the file atomically (the folder is created when missing), together with the interface
// descriptions, or removes them all (missing files are fine); then asks a running session bus to
// read its configuration again. False with a reason when a file could not be written or removed.
// Without $SKETRA_DBUS_SERVICE_DIR, registerServer writes nothing when the bus's shared service
// folders ($XDG_DATA_DIRS/dbus-1/services) already start this executable (an installed package's
// own file), and removes the user's copies instead.
bool registerServer(const QString& executable, const QString& marker, QString* error);
bool unregisterServer(QString* error);

// The activation files and their folders as they are now, so that a registration that fails after
// starting "/regserver" can leave them as it found them.
struct Snapshot {
    QList<QPair<QString, std::optional<QByteArray>>> files; // each file's bytes, nothing when missing
    QStringList missingFolders;                             // deepest first
};
Snapshot snapshot();
// Writes back or removes each file as it was, removes the folders that were missing (when empty),
// and asks a running bus to read its configuration again.
bool restore(const Snapshot& before, QString* error);

} // namespace busactivation
