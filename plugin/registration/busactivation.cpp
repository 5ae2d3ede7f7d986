#include "busactivation.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace busactivation {

namespace {

// The bus splits Exec like a shell: a word with anything but plain characters goes in single
// quotes, and a quote inside it is closed, escaped and opened again.
QString quotedWord(const QString& word) {
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:=@%");
    bool quote = word.isEmpty();
    for (const QChar c : word)
        quote = quote || !plain.contains(c);
    if (!quote)
        return word;
    QString text = word;
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

const QStringList interfaceFiles = {QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI.xml"),
                                    QStringLiteral("KalvexOrvaneSketraUtility.ClassFactory.xml")};

bool writeAtomically(const QString& path, const QByteArray& data, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

bool removeIfThere(const QString& path, QString* error) {
    QFile file(path);
    if (file.exists() && !file.remove()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

void reloadBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QDBusMessage reload = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig"));
    bus.call(reload, QDBus::Block, 5000);
}

// Where the session bus looks for service files besides the user's own folder, in the order in
// which its standard configuration reads them.
QStringList sharedServiceFolders() {
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders;
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            folders.append(QDir::cleanPath(dir) + QStringLiteral("/dbus-1/services"));
    }
    folders.append(QStringLiteral("/usr/share/dbus-1/services"));
    return folders;
}

// True when the first shared service file for the bus name starts the program as `text` would:
// an installed package's own file, which every user's bus reads.
bool sharedFileStarts(const QString& text) {
    QByteArray exec;
    for (const QByteArray& line : text.toUtf8().split('\n')) {
        if (line.startsWith("Exec="))
            exec = line;
    }
    for (const QString& folder : sharedServiceFolders()) {
        QFile file(folder + QLatin1Char('/') + BusName + QStringLiteral(".service"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.trimmed().startsWith("Exec="))
                return line.trimmed() == exec;
        }
        return false;
    }
    return false;
}

} // namespace

QString serviceFolder() {
    const QString chosen = qEnvironmentVariable("SKETRA_DBUS_SERVICE_DIR");
    if (!chosen.isEmpty())
        return chosen;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/dbus-1/services");
}

QString interfaceFolder() {
    // A folder chosen for the service file holds the descriptions too: nothing lands outside it.
    if (!qEnvironmentVariableIsEmpty("SKETRA_DBUS_SERVICE_DIR"))
        return serviceFolder();
    return QDir::cleanPath(serviceFolder() + QStringLiteral("/../interfaces"));
}

QString serviceFilePath() {
    return serviceFolder() + QLatin1Char('/') + BusName + QStringLiteral(".service");
}

QString serviceFileText(const QString& executable, const QString& marker) {
    return QStringLiteral("[D-BUS Service]\nName=") + BusName + QStringLiteral("\nExec=") +
           quotedWord(QDir::cleanPath(QDir(executable).absolutePath())) + QLatin1Char(' ') +
           quotedWord(marker) + QLatin1Char('\n');
}

bool registerServer(const QString& executable, const QString& marker, QString* error) {
    // An installed program's bus already starts it for every user: a copy in the user's folder
    // would only hide a later version's file, so none is written and an older one goes.
    if (qEnvironmentVariableIsEmpty("SKETRA_DBUS_SERVICE_DIR") &&
        sharedFileStarts(serviceFileText(executable, marker)))
        return unregisterServer(error);
    for (const QString& folder : {serviceFolder(), interfaceFolder()}) {
        if (!QDir().mkpath(folder)) {
            *error =
                QCoreApplication::translate("busactivation", "%1: the folder cannot be created").arg(folder);
            return false;
        }
    }
    for (const QString& name : interfaceFiles) {
        QFile description(QStringLiteral(":/plugin/") + name);
        if (!description.open(QIODevice::ReadOnly) ||
            !writeAtomically(interfaceFolder() + QLatin1Char('/') + name, description.readAll(), error))
            return false;
    }
    if (!writeAtomically(serviceFilePath(), serviceFileText(executable, marker).toUtf8(), error))
        return false;
    reloadBus();
    return true;
}

Snapshot snapshot() {
    Snapshot before;
    QStringList paths{serviceFilePath()};
    for (const QString& name : interfaceFiles)
        paths.append(interfaceFolder() + QLatin1Char('/') + name);
    for (const QString& path : std::as_const(paths)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            before.files.append({path, file.readAll()});
        else
            before.files.append({path, std::nullopt});
    }
    for (const QString& folder : {serviceFolder(), interfaceFolder()}) {
        for (QString at = QDir::cleanPath(folder);
             !QFileInfo::exists(at) && !before.missingFolders.contains(at); at = QFileInfo(at).path())
            before.missingFolders.append(at);
    }
    // Deepest first, so that each folder is empty by the time it is removed.
    std::sort(before.missingFolders.begin(), before.missingFolders.end(),
              [](const QString& a, const QString& b) {
                  return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
              });
    return before;
}

bool restore(const Snapshot& before, QString* error) {
    bool restored = true;
    for (const auto& [path, bytes] : before.files) {
        QFile now(path);
        const std::optional<QByteArray> current =
            now.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(now.readAll()) : std::nullopt;
        if (current == bytes)
            continue;
        QString problem;
        if (bytes ? !writeAtomically(path, *bytes, &problem) : !removeIfThere(path, &problem)) {
            *error = problem;
            restored = false;
        }
    }
    for (const QString& folder : before.missingFolders)
        QDir().rmdir(folder); // only when empty: whatever else came meanwhile stays
    reloadBus();
    return restored;
}

bool unregisterServer(QString* error) {
    if (!removeIfThere(serviceFilePath(), error))
        return false;
    for (const QString& name : interfaceFiles) {
        if (!removeIfThere(interfaceFolder() + QLatin1Char('/') + name, error))
            return false;
    }
    reloadBus();
    return true;
}

} // namespace busactivation
