#pragma once
// The plug-in's registration for directors: its key under the plug-ins folder of
// HKEY_LOCAL_MACHINE, and the bus activation that lets a director start it.

#include <QString>
#include <QStringList>

class QWidget;

namespace registration {

inline const QString PlugInName = QStringLiteral("Kalvex Orvane Sketra Utility");
inline const QString ProgId = QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI");
inline const QString PlugInsFolder = QStringLiteral("SOFTWARE\\Fenwire\\OMBRIX\\Plug-Ins\\");
inline const QString OwnVersion = QStringLiteral("7.0");
// The key of this plug-in: the folder followed by its name (not its ProgID).
inline QString plugInKey() {
    return PlugInsFolder + PlugInName;
}

struct Split {
    QString head; // never trimmed
    QString rest; // blanks around it removed
};
// Splits at the first occurrence of the separator, compared exactly; none: the whole text is the head.
Split splitAtFirst(const QString& text, const QString& separator);

struct Version {
    int major = 0;
    int minor = 0;
    friend bool operator==(const Version&, const Version&) = default;
};
// "7.5" is 7 and 50: a one-digit minor counts in hundredths. Each part is the number its text
// begins with (blanks ignored, 0 when none), rounded halves to even.
Version splitVersion(const QString& text);
// The value, or 1 when it lies outside low..high.
int checkRange(int low, int high, int value);

enum class Outcome {
    NewerRegistered,   // a newer version holds the key: nothing done
    AlreadyRegistered, // this version holds the key: nothing done
    ServerStartFailed, // the bus activation could not be (de)registered: the key is unchanged
    Registered,        // a new registration
    Updated,           // an older version's values overwritten
    WriteFailed,       // some value could not be written
    Deregistered,      // the key and its subkeys are gone
    NotFound,          // no key to delete
    NotDeletable,      // the key is still there after the deletion
};

struct Result {
    Outcome outcome = Outcome::Registered;
    QStringList unwritten; // the names of the values that could not be written ("" the default)
    QString cause;         // what the registry said of the last failure, when it said anything
};

// Both report every outcome in a box when interactive, and nothing otherwise. The result is
// returned so that a command-line run can end with an honest status.
Result registerPlugIn(bool interactive, QWidget* parent = nullptr);
Result deregisterPlugIn(bool interactive, QWidget* parent = nullptr);

// A command-line run fails when the plug-in does not end up as asked: a line for standard
// error that says why, or the empty text for a success.
QString failureText(const Result& result);

} // namespace registration
