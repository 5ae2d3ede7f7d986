#include "cregistry.h"

#include <QByteArray>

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
    return DeleteKeyTree(HKEY_LOCAL_MACHINE, section);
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

bool CRegistry::DeleteKeyTree(HKEY root, const QString& section) {
    const QByteArray path = bytes(section);
    // A key without subkeys goes at the first attempt.
    if (RegDeleteKeyA(root, path.constData()) == ERROR_SUCCESS)
        return true;
    HKEY opened = 0;
    if (RegOpenKeyExA(root, path.constData(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS)
        return false;
    for (;;) {
        QByteArray name(subkeyNameSize, '\0');
        if (RegEnumKeyA(opened, 0, name.data(), subkeyNameSize) != ERROR_SUCCESS)
            break;
        // Index 0 again each time: it names the next subkey still left.
        if (!DeleteKeyTree(opened, StripNull(QString::fromLatin1(name))))
            break;
    }
    RegCloseKey(opened);
    return RegDeleteKeyA(root, path.constData()) == ERROR_SUCCESS;
}

QString CRegistry::StripNull(const QString& text) {
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    return zero < 0 ? text : text.left(zero);
}
