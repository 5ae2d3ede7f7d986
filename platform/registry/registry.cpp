/*
 * Implements the registry API on top of the hive layer. Each call first resolves its HKEY to a
 * Handle, which holds the hive path, the key's row id and the rights. Open handles come from a
 * process-wide table, and HKEY_LOCAL_MACHINE maps to the root row of the current hive. The call
 * then does its work inside withHive with read or write access, where helpers query the key and
 * value tables, walk names down from a key and check protection, throwing Failure on any refusal.
 * guarded turns each Failure into the returned code and this thread's lastError. A new handle is
 * added to the table only after its withHive body has finished without throwing.
 */
#include "registry.h"

#include "hive.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <cstring>
#include <optional>

namespace registry {

using detail::Access;
using detail::fail;
using detail::Hive;
using detail::RootKeyId;
using detail::withHive;

namespace {

constexpr quint32 KEY_SET_VALUE = 0x2;
constexpr quint32 KEY_CREATE_SUB_KEY = 0x4;
// Every right that lets a handle change the key or what is below it.
constexpr quint32 writeRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x20 /* KEY_CREATE_LINK */ |
                                0x10000 /* DELETE */ | 0x40000 /* WRITE_DAC */ | 0x80000 /* WRITE_OWNER */;

// The generic rights stand for the key rights they imply.
quint32 keyRights(quint32 requested) {
    // Only the generic bits tested below add key rights; every bit in the top four is dropped from
    // the result. Example: 0x80000000 alone gives 0 | KEY_READ = 0x20019.
    quint32 rights = requested & 0x0FFFFFFF;
    if (requested & 0x80000000) // GENERIC_READ
        rights |= KEY_READ;
    if (requested & 0x40000000) // GENERIC_WRITE
        rights |= KEY_WRITE;
    if (requested & 0x10000000) // GENERIC_ALL
        rights |= KEY_ALL_ACCESS;
    return rights;
}

// Set only by guarded on a failure, so a later success leaves the previous message in place.
thread_local QString lastError;

// A snapshot taken at open time: the path and rights never change, and the key row may be deleted
// later, which requireKey detects.
struct Handle {
    QString hive; // absolute path of the file the key lives in
    qint64 key = 0;
    quint32 rights = 0;
};

// One table per process; every read or write of open and next happens under mutex.
struct HandleTable {
    QMutex mutex;
    QHash<HKEY, Handle> open;
    // Handles are 0x1000, 0x1004, 0x1008 and so on, because next only grows by 4 and a closed
    // handle's value is not reused.
    HKEY next = 0x1000; // far from 0 and from the predefined keys; never handed out twice
};

HandleTable& handles() {
    // A function-local static, so it is built on first use even when that first use comes from
    // several threads.
    static HandleTable table;
    return table;
}

HKEY addHandle(const Handle& handle) {
    HandleTable& table = handles();
    const QMutexLocker lock(&table.mutex);
    const HKEY key = table.next;
    table.next += 4;
    table.open.insert(key, handle);
    return key;
}

// A snapshot under the lock; a hive appears once per open handle on it.
QStringList hivesInUse() {
    HandleTable& table = handles();
    const QMutexLocker lock(&table.mutex);
    QStringList paths;
    for (const Handle& handle : std::as_const(table.open))
        paths.append(handle.hive);
    return paths;
}

// The hive HKEY_LOCAL_MACHINE stands for now; the environment may have changed since the last call.
QString currentHive() {
    // Per thread, and empty at first, so each thread's first call also runs forgetHivesExcept.
    thread_local QString last;
    const QString path = QFileInfo(hivePath()).absoluteFilePath();
    if (path != last) {
        last = path;
        // In-use hives are passed on so that connections still reached through open handles are
        // not closed.
        detail::forgetHivesExcept(path, hivesInUse());
    }
    return path;
}

[[noreturn]] void failInvalidHandle(HKEY key) {
    fail(ERROR_INVALID_HANDLE,
         QCoreApplication::translate("registry", "0x%1 is not an open key handle").arg(key, 0, 16));
}

// Returns a copy taken under the lock, so a concurrent RegCloseKey cannot change what the caller
// holds. HKEY_LOCAL_MACHINE is not in the table and gets full rights on the current hive's root.
Handle resolve(HKEY key) {
    if (key == HKEY_LOCAL_MACHINE)
        return {currentHive(), RootKeyId, KEY_ALL_ACCESS};
    HandleTable& table = handles();
    const QMutexLocker lock(&table.mutex);
    const auto it = table.open.constFind(key);
    if (it == table.open.constEnd())
        failInvalidHandle(key);
    return *it;
}

QStringList splitPath(const QString& path) {
    if (path.isEmpty())
        return {};
    // Examples: "a\\b\\" splits to a, b, "" and the trailing empty name is dropped. "a\\\\b" keeps
    // an empty middle name and fails, as do "\\a" and "\\" alone.
    QStringList names = path.split(QLatin1Char('\\'));
    if (path.endsWith(QLatin1Char('\\')))
        names.removeLast();
    for (const QString& name : std::as_const(names))
        if (name.isEmpty())
            fail(ERROR_INVALID_PARAMETER,
                 QCoreApplication::translate("registry", "%1: a key name in the path is empty").arg(path));
    return names;
}

QStringList splitPath(const char* path) {
    return splitPath(QString::fromLatin1(path));
}

// For messages: the key's path, its last names only when it lies deep (a message is built for
// every failure, some of which callers expect, so it must not cost a walk to the top each time).
QString keyPath(const Hive& hive, qint64 id) {
    constexpr int shownNames = 16;
    QStringList names;
    qint64 at = id;
    while (at != RootKeyId && names.size() < shownNames) {
        QSqlQuery query = hive.exec("SELECT parent_id, name FROM key WHERE id = ?", {at});
        // A missing row ends the walk early; the names found so far are shown without "...".
        if (!query.next())
            break;
        names.prepend(query.value(1).toString());
        at = query.value(0).toLongLong();
    }
    if (at != RootKeyId && names.size() == shownNames)
        names.prepend(QStringLiteral("..."));
    names.prepend(QStringLiteral("HKEY_LOCAL_MACHINE"));
    return names.join(QLatin1Char('\\'));
}

// nullptr names the default value as "" does; a null QString would be bound as SQL NULL.
QString valueNameOf(const char* name) {
    return QString::fromLatin1(name ? name : "");
}

QString valueLabel(const QString& name) {
    return name.isEmpty() ? QCoreApplication::translate("registry", "the default value")
                          : QCoreApplication::translate("registry", "the value '%1'").arg(name);
}

// A handle may outlive its key (another handle or process deleted it).
void requireKey(const Hive& hive, qint64 id) {
    if (!hive.exec("SELECT 1 FROM key WHERE id = ?", {id}).next())
        fail(ERROR_FILE_NOT_FOUND,
             QCoreApplication::translate("registry", "the key of this handle has been deleted"));
}

// Marked itself, or below a marked key.
bool isProtected(const Hive& hive, qint64 id) {
    // Most hives mark nothing: no walk to the top for them.
    if (!hive.exec("SELECT 1 FROM key WHERE protected LIMIT 1").next())
        return false;
    // The recursive query collects id and each of its parents up to the row whose parent_id is
    // NULL, then counts the marked keys among them.
    QSqlQuery query = hive.exec("WITH RECURSIVE up(id) AS (SELECT ? UNION ALL"
                                " SELECT key.parent_id FROM key JOIN up ON key.id = up.id"
                                " WHERE key.parent_id IS NOT NULL)"
                                " SELECT count(*) FROM key WHERE id IN (SELECT id FROM up) AND protected",
                                {id});
    return query.next() && query.value(0).toLongLong() > 0;
}

void refuseIfProtected(const Hive& hive, qint64 id) {
    if (isProtected(hive, id))
        fail(ERROR_ACCESS_DENIED,
             QCoreApplication::translate("registry", "%1: the key is protected").arg(keyPath(hive, id)));
}

struct Child {
    qint64 id;
    bool marked;
};

// A match uses the name column's own comparison; marked reports only this key's own mark, not one
// inherited from above.
std::optional<Child> child(const Hive& hive, qint64 parent, const QString& name) {
    QSqlQuery query =
        hive.exec("SELECT id, protected FROM key WHERE parent_id = ? AND name = ?", {parent, name});
    if (!query.next())
        return std::nullopt;
    return Child{query.value(0).toLongLong(), query.value(1).toBool()};
}

// from itself is not looked up; the caller checks it with requireKey. On a miss, the message shows
// from's path followed by the whole requested path, not just the part that was found.
qint64 walk(const Hive& hive, qint64 from, const QStringList& names) {
    qint64 id = from;
    for (const QString& name : names) {
        const std::optional<Child> next = child(hive, id, name);
        if (!next)
            fail(ERROR_FILE_NOT_FOUND,
                 QCoreApplication::translate("registry", "%1: no such key")
                     .arg(keyPath(hive, from) + QLatin1Char('\\') + names.join(QLatin1Char('\\'))));
        id = next->id;
    }
    return id;
}

// Only Failure is caught; on success lastError is left unchanged.
template <class F> LONG guarded(F&& body) {
    try {
        body();
        return ERROR_SUCCESS;
    } catch (const detail::Failure& failure) {
        lastError = failure.message;
        return failure.code;
    }
}

[[noreturn]] void invalidParameter(const char* what) {
    fail(ERROR_INVALID_PARAMETER, QLatin1String(what));
}

// The frame of the calls that hand out a handle: locate(base, names) gives the new handle's key
// and rights; *result stays 0 unless the call succeeds.
template <class F> LONG handOut(HKEY key, const char* subKey, HKEY* result, F&& locate) {
    // Cleared before any check, so every failure path below leaves *result at 0.
    if (result)
        *result = 0;
    return guarded([&] {
        if (!result)
            invalidParameter("no place was given for the key handle");
        const Handle base = resolve(key);
        // addHandle runs only after locate returns, so a failure inside withHive never leaves a
        // table entry behind.
        const Handle found = locate(base, splitPath(subKey));
        *result = addHandle(found);
    });
}

// requested: rights checked against protection; granted: what the new handle may do.
LONG openKey(HKEY key, const char* subKey, quint32 requested, quint32 granted, HKEY* result) {
    return handOut(key, subKey, result, [&](const Handle& base, const QStringList& names) {
        // granted, not requested, is stored: RegOpenKeyA checks nothing against protection but
        // grants KEY_ALL_ACCESS. A later write through such a handle still meets
        // refuseIfProtected.
        Handle found{base.hive, 0, granted};
        withHive(base.hive, Access::Read, [&](const Hive& hive) {
            requireKey(hive, base.key);
            found.key = walk(hive, base.key, names);
            if (requested & writeRights)
                refuseIfProtected(hive, found.key);
        });
        return found;
    });
}

template <class F> LONG enumerate(HKEY key, quint32 index, const char* statement, F&& take) {
    return guarded([&] {
        const Handle handle = resolve(key);
        withHive(handle.hive, Access::Read, [&](const Hive& hive) {
            requireKey(hive, handle.key);
            // The statement must take the key id first and the index second, and return the item
            // as its first row, here through LIMIT 1 OFFSET index.
            QSqlQuery query = hive.exec(statement, {handle.key, qint64(index)});
            if (!query.next())
                fail(ERROR_NO_MORE_ITEMS, QCoreApplication::translate("registry", "%1: no item at index %2")
                                              .arg(keyPath(hive, handle.key), QString::number(index)));
            take(query);
        });
    });
}

} // namespace

LONG RegOpenKeyA(HKEY key, const char* subKey, HKEY* result) {
    return openKey(key, subKey, 0, KEY_ALL_ACCESS, result);
}

LONG RegOpenKeyExA(HKEY key, const char* subKey, quint32 /*options*/, quint32 samDesired, HKEY* result) {
    const quint32 rights = keyRights(samDesired);
    return openKey(key, subKey, rights, rights, result);
}

LONG RegCreateKeyA(HKEY key, const char* subKey, HKEY* result) {
    return handOut(key, subKey, result, [&](const Handle& base, const QStringList& names) {
        // Starts at base.key, so an empty subKey yields a new handle to the base key itself. The
        // new handle always gets KEY_ALL_ACCESS, whatever base's rights were.
        Handle found{base.hive, base.key, KEY_ALL_ACCESS};
        withHive(base.hive, Access::Write, [&](const Hive& hive) {
            requireKey(hive, base.key);
            qint64 id = base.key;
            // Protection from base and its ancestors is computed once; marks on existing keys
            // along the path are then added as the walk passes them.
            bool locked = isProtected(hive, id);
            for (const QString& name : names) {
                if (const std::optional<Child> existing = child(hive, id, name)) {
                    id = existing->id;
                    locked = locked || existing->marked;
                    continue;
                }
                // The rights and protection checks run only when a key is missing. An existing
                // path opens even through a handle without KEY_CREATE_SUB_KEY, or below a
                // protected key.
                if (!(base.rights & KEY_CREATE_SUB_KEY))
                    fail(ERROR_ACCESS_DENIED,
                         QCoreApplication::translate("registry",
                                                     "%1: the handle was not opened to create subkeys")
                             .arg(keyPath(hive, base.key)));
                if (locked)
                    fail(ERROR_ACCESS_DENIED,
                         QCoreApplication::translate("registry", "%1: the key is protected")
                             .arg(keyPath(hive, id)));
                // The new row's id becomes the parent for the next name, so a, b, c below base
                // creates three rows, each under the previous one.
                id = hive.exec("INSERT INTO key (parent_id, name) VALUES (?, ?)", {id, name})
                         .lastInsertId()
                         .toLongLong();
            }
            found.key = id;
        });
        return found;
    });
}

LONG RegQueryValueExA(HKEY key, const char* valueName, quint32* reserved, quint32* type, quint8* data,
                      quint32* dataSize) {
    return guarded([&] {
        if (reserved)
            invalidParameter("the reserved argument must be null");
        if (data && !dataSize)
            invalidParameter("a buffer was given without its size");
        const Handle handle = resolve(key);
        const QString name = valueNameOf(valueName);
        withHive(handle.hive, Access::Read, [&](const Hive& hive) {
            requireKey(hive, handle.key);
            QSqlQuery query =
                hive.exec("SELECT type, data FROM value WHERE key_id = ? AND name = ?", {handle.key, name});
            if (!query.next())
                fail(ERROR_FILE_NOT_FOUND, QCoreApplication::translate("registry", "%1: %2 does not exist")
                                               .arg(keyPath(hive, handle.key), valueLabel(name)));
            const QByteArray bytes = query.value(1).toByteArray();
            const quint32 size = quint32(bytes.size());
            // *type is written before the size check, so ERROR_MORE_DATA still reports the type.
            if (type)
                *type = query.value(0).toUInt();
            // Example: a 4-byte buffer and an 8-byte value set *dataSize to 8 and fail with "takes
            // 8 bytes, the buffer holds 4". Nothing is copied into the buffer.
            if (data && *dataSize < size) {
                const quint32 given = *dataSize;
                *dataSize = size;
                fail(ERROR_MORE_DATA,
                     QCoreApplication::translate("registry", "%1: %2 takes %3 bytes, the buffer holds %4")
                         .arg(keyPath(hive, handle.key), valueLabel(name))
                         .arg(size)
                         .arg(given));
            }
            // A zero-length value copies nothing; with data null, only *dataSize receives the
            // size.
            if (data && size > 0)
                std::memcpy(data, bytes.constData(), size);
            if (dataSize)
                *dataSize = size;
        });
    });
}

LONG RegSetValueExA(HKEY key, const char* valueName, quint32 reserved, quint32 type, const quint8* data,
                    quint32 dataSize) {
    return guarded([&] {
        if (reserved != 0)
            invalidParameter("the reserved argument must be 0");
        if (!data && dataSize > 0)
            invalidParameter("a data size was given without data");
        const Handle handle = resolve(key);
        // Never a null array: that would be stored as NULL, not as zero bytes.
        const QByteArray bytes = dataSize > 0
                                     ? QByteArray(reinterpret_cast<const char*>(data), qsizetype(dataSize))
                                     : QByteArray("");
        const QString name = valueNameOf(valueName);
        withHive(handle.hive, Access::Write, [&](const Hive& hive) {
            // Order of refusals: a deleted key first, then missing rights, then protection.
            requireKey(hive, handle.key);
            if (!(handle.rights & KEY_SET_VALUE))
                fail(ERROR_ACCESS_DENIED,
                     QCoreApplication::translate("registry", "%1: the handle was not opened to set values")
                         .arg(keyPath(hive, handle.key)));
            refuseIfProtected(hive, handle.key);
            // An update keeps the value's place in the order and its first spelling.
            const QSqlQuery update =
                hive.exec("UPDATE value SET type = ?, data = ? WHERE key_id = ? AND name = ?",
                          {type, bytes, handle.key, name});
            // Zero rows changed means no value of that name exists yet, so one is inserted.
            if (update.numRowsAffected() == 0)
                hive.exec("INSERT INTO value (key_id, name, type, data) VALUES (?, ?, ?, ?)",
                          {handle.key, name, type, bytes});
        });
    });
}

LONG RegEnumKeyA(HKEY key, quint32 index, char* name, quint32 nameSize) {
    // Checked through guarded so that lastError is set; the key and index are not looked at.
    if (!name)
        return guarded([] { invalidParameter("no buffer was given for the name"); });
    return enumerate(key, index, "SELECT name FROM key WHERE parent_id = ? ORDER BY id LIMIT 1 OFFSET ?",
                     [&](const QSqlQuery& query) {
                         const QByteArray bytes = query.value(0).toString().toLatin1();
                         // The NUL needs one more byte: a 5-byte name needs a nameSize of 6, so 5
                         // fails and reports 6.
                         if (quint32(bytes.size()) >= nameSize)
                             fail(ERROR_MORE_DATA,
                                  QCoreApplication::translate(
                                      "registry", "the key name '%1' needs %2 bytes, the buffer holds %3")
                                      .arg(query.value(0).toString())
                                      .arg(bytes.size() + 1)
                                      .arg(nameSize));
                         // Copies the NUL that QByteArray keeps after its data.
                         std::memcpy(name, bytes.constData(), size_t(bytes.size()) + 1);
                     });
}

LONG enumValue(HKEY key, quint32 index, QByteArray* name, quint32* type, QByteArray* data) {
    return enumerate(key, index,
                     "SELECT name, type, data FROM value WHERE key_id = ? ORDER BY id LIMIT 1 OFFSET ?",
                     [&](const QSqlQuery& query) {
                         // Each output is optional; a null pointer skips it, but the row must
                         // still exist or the call fails with ERROR_NO_MORE_ITEMS.
                         if (name)
                             *name = query.value(0).toString().toLatin1();
                         if (type)
                             *type = query.value(1).toUInt();
                         if (data)
                             *data = query.value(2).toByteArray();
                     });
}

LONG listSubkeys(HKEY key, QList<QByteArray>* names) {
    return guarded([&] {
        if (!names)
            invalidParameter("no list was given for the names");
        const Handle handle = resolve(key);
        withHive(handle.hive, Access::Read, [&](const Hive& hive) {
            requireKey(hive, handle.key);
            QList<QByteArray> found;
            // Results are built in a local list and moved into *names only after the loop, so a
            // failure leaves the caller's list as it was.
            QSqlQuery query = hive.exec("SELECT name FROM key WHERE parent_id = ? ORDER BY id", {handle.key});
            while (query.next())
                found.append(query.value(0).toString().toLatin1());
            *names = std::move(found);
        });
    });
}

LONG listValues(HKEY key, QList<Value>* values) {
    return guarded([&] {
        if (!values)
            invalidParameter("no list was given for the values");
        const Handle handle = resolve(key);
        withHive(handle.hive, Access::Read, [&](const Hive& hive) {
            requireKey(hive, handle.key);
            QList<Value> found;
            // As in listSubkeys, *values changes only once every row has been read.
            QSqlQuery query =
                hive.exec("SELECT name, type, data FROM value WHERE key_id = ? ORDER BY id", {handle.key});
            while (query.next())
                found.append({query.value(0).toString().toLatin1(), query.value(1).toUInt(),
                              query.value(2).toByteArray()});
            *values = std::move(found);
        });
    });
}

LONG deleteTree(HKEY key, const char* subKey) {
    return guarded([&] {
        const Handle base = resolve(key);
        const QStringList names = splitPath(subKey);
        withHive(base.hive, Access::Write, [&](const Hive& hive) {
            requireKey(hive, base.key);
            // An empty subKey targets the base key itself, which is refused only when it is the
            // root.
            const qint64 top = walk(hive, base.key, names);
            if (top == RootKeyId)
                fail(ERROR_ACCESS_DENIED,
                     QCoreApplication::translate("registry", "HKEY_LOCAL_MACHINE cannot be deleted"));
            // This covers top and its ancestors; the query below covers the keys below top.
            refuseIfProtected(hive, top);
            // The hive is one tree (checked before this runs), so the walk down ends.
#define SKETRA_TREE_BELOW                                                                                    \
    "WITH RECURSIVE tree(id) AS (SELECT ? UNION ALL SELECT key.id FROM key JOIN tree ON key.parent_id = "    \
    "tree.id) "
            QSqlQuery marked =
                hive.exec(SKETRA_TREE_BELOW "SELECT min(id) FROM key WHERE protected AND id IN tree", {top});
            if (marked.next() && !marked.value(0).isNull())
                fail(ERROR_ACCESS_DENIED, QCoreApplication::translate("registry", "%1: the key is protected")
                                              .arg(keyPath(hive, marked.value(0).toLongLong())));
            // Values go before their keys. Both deletes run in the same write transaction, so a
            // failure in the second leaves the first undone too.
            hive.exec(SKETRA_TREE_BELOW "DELETE FROM value WHERE key_id IN tree", {top});
            hive.exec(SKETRA_TREE_BELOW "DELETE FROM key WHERE id IN tree", {top});
#undef SKETRA_TREE_BELOW
        });
    });
}

Transaction::Transaction(Mode mode) {
    // The batch is tied to the hive HKEY_LOCAL_MACHINE stands for now. If beginBatch fails, m_open
    // stays false and the reason is in lastErrorMessage.
    const LONG result = guarded([&] { detail::beginBatch(currentHive(), mode == KeepTheRest); });
    m_open = result == ERROR_SUCCESS;
}

Transaction::~Transaction() {
    if (m_open)
        guarded([] { detail::endBatch(false); });
}

LONG Transaction::commit() {
    if (!m_open)
        return guarded([] {
            fail(ERROR_INVALID_PARAMETER,
                 QCoreApplication::translate("registry", "the transaction is not open"));
        });
    // Cleared before endBatch, because the batch is over either way; the destructor must not end
    // it a second time.
    m_open = false;
    return guarded([] { detail::endBatch(true); });
}

LONG RegDeleteKeyA(HKEY key, const char* subKey) {
    return guarded([&] {
        const Handle base = resolve(key);
        const QStringList names = splitPath(subKey);
        withHive(base.hive, Access::Write, [&](const Hive& hive) {
            requireKey(hive, base.key);
            const qint64 id = walk(hive, base.key, names);
            if (id == RootKeyId)
                fail(ERROR_ACCESS_DENIED,
                     QCoreApplication::translate("registry", "HKEY_LOCAL_MACHINE cannot be deleted"));
            refuseIfProtected(hive, id);
            // Checked after protection, so a protected key that has subkeys reports
            // ERROR_ACCESS_DENIED.
            if (hive.exec("SELECT 1 FROM key WHERE parent_id = ? LIMIT 1", {id}).next())
                fail(ERROR_KEY_HAS_CHILDREN,
                     QCoreApplication::translate("registry", "%1: the key has subkeys")
                         .arg(keyPath(hive, id)));
            hive.exec("DELETE FROM value WHERE key_id = ?", {id});
            // The value rows go first, as in deleteTree.
            hive.exec("DELETE FROM key WHERE id = ?", {id});
        });
    });
}

LONG RegCloseKey(HKEY key) {
    // The predefined key is never in the table, so closing it always succeeds and changes nothing.
    if (key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    return guarded([&] {
        HandleTable& table = handles();
        const QMutexLocker lock(&table.mutex);
        // remove returns the number of entries removed; 0 means an unknown or already closed
        // handle. The hive's connections stay until forgetHivesExcept next runs.
        if (!table.open.remove(key))
            failInvalidHandle(key);
    });
}

QString hivePath() {
    const QString path = qEnvironmentVariable("ZERVO_REGISTRY");
    // An empty variable counts as unset.
    return path.isEmpty() ? QStringLiteral("/var/lib/zervo/registry.db") : path;
}

QString lastErrorMessage() {
    // The text of this thread's last failure; it is never cleared.
    return lastError;
}

LONG setProtected(const QString& keyPath, bool on) {
    return guarded([&] {
        const QStringList names = splitPath(keyPath);
        // Always walks from the root of the current hive, whatever handles are open; an empty
        // keyPath marks HKEY_LOCAL_MACHINE itself.
        withHive(currentHive(), Access::Write, [&](const Hive& hive) {
            hive.exec("UPDATE key SET protected = ? WHERE id = ?",
                      {on ? 1 : 0, walk(hive, RootKeyId, names)});
        });
    });
}

} // namespace registry
