#pragma once
// The machine-wide registry: a tree of keys below HKEY_LOCAL_MACHINE, each with named, typed values,
// kept in one SQLite file (the hive) and reached through the eight functions the program was written
// against. Every function returns ERROR_SUCCESS or one of the codes below and, on failure, leaves a
// text for lastErrorMessage().
//
// Names are bytes in ISO-8859-1. Key and value names compare ignoring ASCII case only; a name keeps
// the spelling it was first given. Subkeys enumerate in the order they were created; values in the
// order they were first written (writing a value again keeps its place).
//
// Where the hive lives: $ZERVO_REGISTRY, else /var/lib/zervo/registry.db. The path is looked at each
// time HKEY_LOCAL_MACHINE is used; a handle stays on the hive it was opened on. A missing hive reads
// as empty and is created (with its folder) by the first write. A file that is not a hive of this
// version is never changed: every function fails on it with ERROR_BADDB. A hive that cannot be
// written (ZERVO_REGISTRY_READONLY=1, a read-only file or file system) still reads; writes fail with
// ERROR_ACCESS_DENIED.
//
// A protected key, and every key below it, refuses new subkeys, value writes and deletion with
// ERROR_ACCESS_DENIED; it still opens and reads. Handles belong to the process and may be used by
// any thread (each thread has its own connection to the file).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace registry {

using HKEY = quintptr;                                 // a key handle; 0 is never a valid handle
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002; // predefined, always open, never closed
using LONG = qint32;
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;      // key or value missing, or the key was deleted
inline constexpr LONG ERROR_ACCESS_DENIED = 5;       // protected key, or the hive cannot be written
inline constexpr LONG ERROR_INVALID_HANDLE = 6;      // closed or unknown handle
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;  // a null pointer, a reserved argument, an empty name
inline constexpr LONG ERROR_MORE_DATA = 234;         // buffer too small
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;     // enumeration index past the end
inline constexpr LONG ERROR_BADDB = 1009;            // damaged or foreign hive file
inline constexpr LONG ERROR_KEY_HAS_CHILDREN = 1020; // delete refused: the key still has subkeys
inline constexpr quint32 REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4, REG_QWORD = 11;
inline constexpr quint32 KEY_READ = 0x20019, KEY_WRITE = 0x20006, KEY_ALL_ACCESS = 0xF003F;

// subKey: a backslash path below `key` ("" or nullptr: the key itself, as a new handle). A trailing
// backslash is tolerated; an empty name inside the path is ERROR_INVALID_PARAMETER.
//
// A handle from RegOpenKeyA or RegCreateKeyA may do whatever the key allows. One from RegOpenKeyExA
// may do what samDesired asks for: values can be written only with KEY_SET_VALUE (0x2), subkeys
// created only with KEY_CREATE_SUB_KEY (0x4). Asking for any write right on a protected key is
// ERROR_ACCESS_DENIED. `options` is ignored. On failure *result is 0.
LONG RegOpenKeyA(HKEY key, const char* subKey, HKEY* result);
LONG RegOpenKeyExA(HKEY key, const char* subKey, quint32 options, quint32 samDesired, HKEY* result);
LONG RegCreateKeyA(HKEY key, const char* subKey, HKEY* result); // creates every missing key on the way
// data == nullptr: only *type and *dataSize are filled (each may be nullptr). Otherwise *dataSize is
// the buffer's size on entry and the value's size on return; a buffer too small gives
// ERROR_MORE_DATA (and the size), and the buffer is left as it was. No byte past the value's size is
// written. valueName "" or nullptr: the default value. reserved must be nullptr.
LONG RegQueryValueExA(HKEY key, const char* valueName, quint32* reserved, quint32* type, quint8* data,
                      quint32* dataSize);
// Stores exactly dataSize bytes, nothing added; reserved must be 0.
LONG RegSetValueExA(HKEY key, const char* valueName, quint32 reserved, quint32 type, const quint8* data,
                    quint32 dataSize);
// The index-th subkey (creation order) as a NUL-terminated name; too small: ERROR_MORE_DATA.
LONG RegEnumKeyA(HKEY key, quint32 index, char* name, quint32 nameSize);
// Refuses a key that has subkeys (ERROR_KEY_HAS_CHILDREN); its values go with it.
LONG RegDeleteKeyA(HKEY key, const char* subKey);
LONG RegCloseKey(HKEY key);

// Not of the original eight: for the tool, the README and messages.
QString hivePath();         // $ZERVO_REGISTRY, else the machine-wide default
QString lastErrorMessage(); // a clear text for the last failure of this thread
// Administration, used by zervo-reg only: mark a key (and so everything under it) protected or not.
// keyPath is a backslash path below HKEY_LOCAL_MACHINE ("" is HKEY_LOCAL_MACHINE itself). Clearing
// the mark leaves a key protected by a marked key above it.
LONG setProtected(const QString& keyPath, bool on);
// The index-th value of the key in the order values were first written ("" names the default
// value); past the end: ERROR_NO_MORE_ITEMS.
LONG enumValue(HKEY key, quint32 index, QByteArray* name, quint32* type, QByteArray* data);

// Listing: every subkey name (creation order), or every value (first-written order), in one read
// of the hive, where a loop over the index costs a search per item.
struct Value {
    QByteArray name;
    quint32 type = 0;
    QByteArray data;
};
LONG listSubkeys(HKEY key, QList<QByteArray>* names);
LONG listValues(HKEY key, QList<Value>* values);
// Deletes the key at subKey below `key` with its values and every key below it, in one transaction:
// all of it, or nothing when a part is protected or anything fails. HKEY_LOCAL_MACHINE itself
// cannot be deleted (ERROR_ACCESS_DENIED).
LONG deleteTree(HKEY key, const char* subKey);

// Makes this thread's writes to the hive HKEY_LOCAL_MACHINE stands for, from now until commit(),
// one transaction: they become visible together, or not at all when commit() fails or the object
// goes without commit(). Reads in between see them. AllOrNothing: a write that fails makes commit()
// fail, so nothing of the batch stays. KeepTheRest: the writes that succeeded stay, as they would
// one by one (only the file is written once, not once per write). One at a time per thread.
class Transaction {
public:
    enum Mode { AllOrNothing, KeepTheRest };
    explicit Transaction(Mode mode = AllOrNothing);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // ERROR_SUCCESS when the batch is in the hive, else nothing of it is.
    LONG commit();

private:
    bool m_open = false;
};

} // namespace registry
