#include "cregistry.h"

#include <QByteArray>

#include <vector>

using namespace registry;

namespace {
constexpr quint32 subkeyNameSize = 260;

QByteArray bytes(const QString& text) {
    return text.toLatin1();
}
} // namespace

QString CRegistry::MachineSetting(const QString& section, const QString& key) const {
    QString value;
    if (QueryStringValue(HKEY_LOCAL_MACHINE, section, key, value))
        return value;
    return QString();
}

bool CRegistry::setMachineSetting(const QString& section, const QString& key, const QString& setting) {
    return SetStringValue(HKEY_LOCAL_MACHINE, section, key, setting);
}

bool CRegistry::DeleteMachineKey(const QString& section) {
    // One write of the hive for the whole tree, not one per key; what is deleted before a subkey
    // that cannot be deleted stays deleted, as it would key by key.
    registry::Transaction batch(registry::Transaction::KeepTheRest);
    const bool deleted = DeleteKeyTree(HKEY_LOCAL_MACHINE, section);
    return batch.commit() == ERROR_SUCCESS && deleted;
}

bool CRegistry::MachineKeyExists(const QString& section) const {
    HKEY opened = 0;
    const LONG result = RegOpenKeyA(HKEY_LOCAL_MACHINE, bytes(section).constData(), &opened);
    if (result == ERROR_SUCCESS)
        RegCloseKey(opened);
    return result != ERROR_FILE_NOT_FOUND;
}

bool CRegistry::QueryStringValue(HKEY root, const QString& section, const QString& key, QString& value) {
    HKEY opened = 0;
    if (RegOpenKeyA(root, bytes(section).constData(), &opened) != ERROR_SUCCESS)
        return false;
    const QByteArray name = bytes(key);
    quint32 type = 0;
    quint32 size = 0;
    LONG result = RegQueryValueExA(opened, name.constData(), nullptr, &type, nullptr, &size);
    QByteArray buffer;
    if (result == ERROR_SUCCESS && size > 0 && type == REG_SZ) {
        buffer = QByteArray(qsizetype(size), '\0');
        result = RegQueryValueExA(opened, name.constData(), nullptr, &type,
                                  reinterpret_cast<quint8*>(buffer.data()), &size);
    }
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS || size == 0)
        return false;
    // Another type than text leaves the buffer empty: an empty text, read successfully.
    value = StripNull(QString::fromLatin1(buffer));
    return true;
}

bool CRegistry::SetStringValue(HKEY root, const QString& section, const QString& key,
                               const QString& setting) {
    HKEY opened = 0;
    if (RegCreateKeyA(root, bytes(section).constData(), &opened) != ERROR_SUCCESS)
        return false;
    const QByteArray data = bytes(setting);
    // The length, not the length + 1: no terminating zero is stored.
    const LONG result =
        RegSetValueExA(opened, bytes(key).constData(), 0, REG_SZ,
                       reinterpret_cast<const quint8*>(data.constData()), quint32(data.size()));
    RegCloseKey(opened);
    return result == ERROR_SUCCESS;
}

// The recursion of the algorithm, with its calls kept on the heap: a tree as deep as the hive holds
// must not overflow the stack. A call deletes `path` below `root`; once it has opened the key to
// empty it, it waits on `calls` while each subkey's deletion runs.
bool CRegistry::DeleteKeyTree(HKEY root, const QString& section) {
    struct Call {
        HKEY root;
        QByteArray path;
        HKEY opened;
        bool subkeyDone = false; // `deleted` holds what the last subkey's deletion returned
    };
    std::vector<Call> calls;
    bool deleted = false; // the result of the call that returned last
    const auto start = [&](HKEY from, const QByteArray& path) {
        // A key without subkeys goes at the first attempt.
        if (RegDeleteKeyA(from, path.constData()) == ERROR_SUCCESS) {
            deleted = true;
            return;
        }
        HKEY opened = 0;
        if (RegOpenKeyExA(from, path.constData(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) {
            deleted = false;
            return;
        }
        calls.push_back({from, path, opened});
    };
    start(root, bytes(section));
    while (!calls.empty()) {
        Call& call = calls.back();
        QByteArray name(subkeyNameSize, '\0');
        // Index 0 again each time: it names the next subkey still left.
        if ((!call.subkeyDone || deleted) &&
            RegEnumKeyA(call.opened, 0, name.data(), subkeyNameSize) == ERROR_SUCCESS) {
            call.subkeyDone = true;
            const HKEY opened = call.opened; // `call` may move when the next call starts
            start(opened, bytes(StripNull(QString::fromLatin1(name))));
            continue;
        }
        RegCloseKey(call.opened);
        deleted = RegDeleteKeyA(call.root, call.path.constData()) == ERROR_SUCCESS;
        calls.pop_back();
    }
    return deleted;
}

QString CRegistry::StripNull(const QString& text) {
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    return zero < 0 ? text : text.left(zero);
}
