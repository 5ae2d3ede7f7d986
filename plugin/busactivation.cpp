/*
 * Writes and removes the session bus's service file for the plug-in's bus name, so that the bus
 * starts this executable with a marker argument. serviceFolder picks the folder, serviceFileText
 * builds the Name and Exec lines, and quotedWord quotes each Exec word. registerServer creates the
 * folder and writes the file through QSaveFile, while unregisterServer deletes it. Both then ask a
 * running bus to reload its configuration.
 */
#include "busactivation.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace busactivation {

namespace {

// The bus splits Exec like a shell: a word with anything but plain characters goes in single
// quotes, and a quote inside it is closed, escaped and opened again.
QString quotedWord(const QString& word) {
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:=@%");
    // An empty word is quoted too, so it still counts as one argument. Example: /opt/my app
    // becomes '/opt/my app', and it's becomes 'it'\''s'.
    bool quote = word.isEmpty();
    for (const QChar c : word)
        quote = quote || !plain.contains(c);
    if (!quote)
        return word;
    QString text = word;
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

void reloadBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QDBusMessage reload = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig"));
    // The call waits up to 5000 ms for a reply, which is not examined; with no session bus
    // connected, nothing is sent.
    bus.call(reload, QDBus::Block, 5000);
}

} // namespace

QString serviceFolder() {
    const QString chosen = qEnvironmentVariable("SKETRA_DBUS_SERVICE_DIR");
    if (!chosen.isEmpty())
        return chosen;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is treated like an unset one, as the XDG base directory rules
    // require, so ~/.local/share is used.
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/dbus-1/services");
}

QString serviceFilePath() {
    return serviceFolder() + QLatin1Char('/') + BusName + QStringLiteral(".service");
}

QString serviceFileText(const QString& executable, const QString& marker) {
    // The executable is made absolute against the current folder and cleaned: run from /opt,
    // bin/../sketra becomes /opt/sketra.
    return QStringLiteral("[D-BUS Service]\nName=") + BusName + QStringLiteral("\nExec=") +
           quotedWord(QDir::cleanPath(QDir(executable).absolutePath())) + QLatin1Char(' ') +
           quotedWord(marker) + QLatin1Char('\n');
}

bool registerServer(const QString& executable, const QString& marker, QString* error) {
    const QString path = serviceFilePath();
    if (!QDir().mkpath(serviceFolder())) {
        *error = serviceFolder() + QStringLiteral(": the folder cannot be created");
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the service file only on commit, so the
    // bus never reads a half-written file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    file.write(serviceFileText(executable, marker).toUtf8());
    if (!file.commit()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // The bus is asked to reload only after a successful commit.
    reloadBus();
    return true;
}

bool unregisterServer(QString* error) {
    const QString path = serviceFilePath();
    QFile file(path);
    // A missing file is not an error; the bus is still asked to reload when nothing was removed.
    if (file.exists() && !file.remove()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    reloadBus();
    return true;
}

} // namespace busactivation
