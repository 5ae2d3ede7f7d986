#pragma once

#include <QString>

#include <memory>

namespace objectserver::detail {

// An exclusive flock() on a lock file beside the database, one per network. Within one process
// the lock is shared: every holder of the same database and network gets the same object, and
// the lock goes when the last holder lets go (or the process ends).
//
// The file exists only while the lock is held: the holder removes it before letting go, and a
// program that locks a file checks afterwards that the name still leads to it (else the file it
// opened was removed meanwhile, and it starts again). The holder writes its program name and
// process id into the file, so that a refusal can name it. A file left by a program that was
// killed is taken over by the next holder and removed by it.
class SystemLock {
public:
    // Throws errors::SystemLocked when another process holds it.
    static std::shared_ptr<SystemLock> acquire(const QString& databasePath, qint64 networkId,
                                               const QString& networkName);
    static QString lockFilePath(const QString& databasePath, qint64 networkId);
    ~SystemLock();
    SystemLock(const SystemLock&) = delete;
    SystemLock& operator=(const SystemLock&) = delete;

    // Removes the files of every lock still held and lets go of them; later destruction does
    // nothing more. Run when the process ends by exit() or quick_exit() with locks still held.
    static void releaseAll();

private:
    explicit SystemLock(int fd, QString key)
        : m_fd(fd)
        , m_key(std::move(key)) {}
    void release();
    int m_fd;
    QString m_key;
};

} // namespace objectserver::detail
