#pragma once

#include <QString>

#include <memory>

namespace objectserver::detail {

// An exclusive flock() on a lock file beside the database, one per network. Within one process
// the lock is shared: every holder of the same database and network gets the same object, and
// the lock goes when the last holder lets go (or the process ends).
class SystemLock {
public:
    // Throws errors::SystemLocked when another process holds it.
    static std::shared_ptr<SystemLock> acquire(const QString& databasePath, qint64 networkId,
                                               const QString& networkName);
    static QString lockFilePath(const QString& databasePath, qint64 networkId);
    ~SystemLock();
    SystemLock(const SystemLock&) = delete;
    SystemLock& operator=(const SystemLock&) = delete;

private:
    explicit SystemLock(int fd, QString key)
        : m_fd(fd)
        , m_key(std::move(key)) {}
    int m_fd;
    QString m_key;
};

} // namespace objectserver::detail
