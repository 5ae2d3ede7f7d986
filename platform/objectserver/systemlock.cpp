#include "systemlock.h"

#include "objectserver.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace objectserver::detail {

namespace {
QMutex registryMutex;
QHash<QString, std::weak_ptr<SystemLock>>& registry() {
    static QHash<QString, std::weak_ptr<SystemLock>> locks;
    return locks;
}
} // namespace

QString SystemLock::lockFilePath(const QString& databasePath, qint64 networkId) {
    return databasePath + QStringLiteral(".network-%1.lock").arg(networkId);
}

std::shared_ptr<SystemLock> SystemLock::acquire(const QString& databasePath, qint64 networkId,
                                                const QString& networkName) {
    const QString path = lockFilePath(QFileInfo(databasePath).absoluteFilePath(), networkId);
    QMutexLocker locker(&registryMutex);
    if (auto held = registry().value(path).lock())
        return held;

    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error(errors::DatabaseFailure, QStringLiteral("Cannot create the lock file '%1': %2")
                                                 .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        ::close(fd);
        if (cause == EWOULDBLOCK)
            throw Error(
                errors::SystemLocked,
                QStringLiteral("The network '%1' is opened by another application.").arg(networkName));
        throw Error(errors::DatabaseFailure,
                    QStringLiteral("Cannot lock the network '%1': %2")
                        .arg(networkName, QString::fromLocal8Bit(std::strerror(cause))));
    }
    std::shared_ptr<SystemLock> lock(new SystemLock(fd, path));
    registry().insert(path, lock);
    return lock;
}

SystemLock::~SystemLock() {
    ::close(m_fd);
    QMutexLocker locker(&registryMutex);
    // A new holder may already have replaced the expired entry under the same key.
    auto it = registry().find(m_key);
    if (it != registry().end() && it->expired())
        registry().erase(it);
}

} // namespace objectserver::detail
