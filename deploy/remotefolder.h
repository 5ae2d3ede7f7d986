#pragma once
// One device folder reached through libcurl: the few file operations a deploy needs, each bounded
// by the device's deadline. One connection is kept for all of them.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <map>

#include "devicelist.h"

namespace deploy {

struct Outcome {
    bool ok = true;
    bool missing = false; // read: the file does not exist (ok is false)
    QString reason;       // why not, for people: never a password
    bool cancelled = false;
};

struct ConnectionSettings {
    QString netrcFile; // empty: ~/.netrc
    bool insecure = false;
    int timeoutSeconds = 30;
    // Set from anywhere (another thread, a signal handler): reads and uploads stop within about a
    // second. Renames and removals still run, so that what was begun can be put straight.
    const std::atomic<bool>* cancel = nullptr;
};

class RemoteFolder {
public:
    RemoteFolder(const Device& device, const ConnectionSettings& settings);
    ~RemoteFolder();
    RemoteFolder(const RemoteFolder&) = delete;
    RemoteFolder& operator=(const RemoteFolder&) = delete;

    Outcome read(const QString& name, QByteArray& bytes);
    // The folder's files and their sizes (folders left out).
    Outcome list(std::map<QString, qint64>& files);
    Outcome upload(const QString& name, const QByteArray& bytes);
    // to is replaced where the server allows it.
    Outcome rename(const QString& from, const QString& to);
    Outcome remove(const QString& name);

    bool cancelled() const { return m_settings.cancel && m_settings.cancel->load(); }
    bool timedOut() const { return std::chrono::steady_clock::now() >= m_deadline; }

private:
    struct Request;
    Outcome perform(Request& request);
    QByteArray fileUrl(const QString& name) const;
    Outcome commands(const QList<QByteArray>& list);

    Device m_device;
    ConnectionSettings m_settings;
    std::chrono::steady_clock::time_point m_deadline;
    void* m_curl = nullptr;
};

} // namespace deploy
