#include "systemlock.h"

#include "objectserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace objectserver::detail {

namespace {
// Never destroyed: the handlers at the process's end, and holders destroyed after them, still
// find them.
QMutex& registryMutex() {
    static auto* mutex = new QMutex;
    return *mutex;
}
QHash<QString, std::weak_ptr<SystemLock>>& registry() {
    static auto* locks = new QHash<QString, std::weak_ptr<SystemLock>>;
    return *locks;
}
// The locks alive, for releaseAll(): raw pointers, each removed by its own release.
QHash<QString, SystemLock*>& alive() {
    static auto* locks = new QHash<QString, SystemLock*>;
    return *locks;
}

QString errorText(int cause) {
    return QString::fromLocal8Bit(std::strerror(cause));
}

// "sketra (process 4242)" as the holder wrote it, or empty when it wrote nothing (yet).
QString holderOf(int fd) {
    char text[256];
    const ssize_t read = ::pread(fd, text, sizeof text - 1, 0);
    if (read <= 0)
        return {};
    QString holder = QString::fromUtf8(text, read).trimmed();
    // Only what a holder writes: a name and a number, on one line.
    for (QChar c : holder) {
        if (c.isNull() || c.category() == QChar::Other_Control)
            return {};
    }
    holder = holder.left(120);
    // The holder writes the same words whatever its language; a reader shows them in its own.
    static const QRegularExpression named(QStringLiteral("^(.+) \\(process (\\d+)\\)$"));
    static const QRegularExpression unnamed(QStringLiteral("^process (\\d+)$"));
    if (const QRegularExpressionMatch match = named.match(holder); match.hasMatch())
        return QCoreApplication::translate("objectserver", "%1 (process %2)")
            .arg(match.captured(1), match.captured(2));
    if (const QRegularExpressionMatch match = unnamed.match(holder); match.hasMatch())
        return QCoreApplication::translate("objectserver", "process %1").arg(match.captured(1));
    return holder;
}

void recordHolder(int fd) {
    const QString program = QCoreApplication::instance()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                : QString();
    const QByteArray text = (program.isEmpty() ? QStringLiteral("process %1").arg(::getpid())
                                               : QStringLiteral("%1 (process %2)").arg(program).arg(::getpid()))
                                .toUtf8() +
                            '\n';
    // Only a hint for a refusal's message: a file another user made may be read-only for us.
    if (::ftruncate(fd, 0) != 0)
        return;
    const ssize_t written = ::pwrite(fd, text.constData(), size_t(text.size()), 0);
    Q_UNUSED(written);
}

void releaseAtExit() {
    SystemLock::releaseAll();
}
} // namespace

QString SystemLock::lockFilePath(const QString& databasePath, qint64 networkId) {
    return databasePath + QStringLiteral(".network-%1.lock").arg(networkId);
}

std::shared_ptr<SystemLock> SystemLock::acquire(const QString& databasePath, qint64 networkId,
                                                const QString& networkName) {
    const QString path = lockFilePath(QFileInfo(databasePath).absoluteFilePath(), networkId);
    QMutexLocker locker(&registryMutex());
    if (auto held = registry().value(path).lock())
        return held;
    static const bool handlersSet = [] {
        std::atexit(releaseAtExit);
        std::at_quick_exit(releaseAtExit);
        return true;
    }();
    Q_UNUSED(handlersSet);

    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // Another user's lock file may be there, readable but not writable: locking needs no more.
        if (fd < 0 && errno == EACCES)
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw Error(errors::DatabaseFailure,
                        QCoreApplication::translate("objectserver", "Cannot create the lock file '%1': %2")
                            .arg(path, errorText(errno)));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int cause = errno;
            const QString holder = cause == EWOULDBLOCK ? holderOf(fd) : QString();
            ::close(fd);
            if (cause == EWOULDBLOCK)
                throw Error(
                    errors::SystemLocked,
                    holder.isEmpty()
                        ? QCoreApplication::translate("objectserver",
                                                      "The network '%1' is opened by another application.")
                              .arg(networkName)
                        : QCoreApplication::translate(
                              "objectserver", "The network '%1' is opened by another application. It is held "
                                              "by %2.")
                              .arg(networkName, holder));
            throw Error(errors::DatabaseFailure,
                        QCoreApplication::translate("objectserver", "Cannot lock the network '%1': %2")
                            .arg(networkName, errorText(cause)));
        }
        // The holder before us may have removed the file between our open and our lock: then the
        // lock is on a file nobody else can find, and the name is tried again.
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::stat(name.constData(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            recordHolder(fd);
            std::shared_ptr<SystemLock> lock(new SystemLock(fd, path));
            registry().insert(path, lock);
            alive().insert(path, lock.get());
            return lock;
        }
        ::close(fd);
    }
}

// Removed while still locked: whoever opened the file meanwhile finds on locking that the name
// no longer leads to it. A file that cannot be removed (a folder whose sticky bit keeps another
// user's file) stays, and is locked and taken over as it is.
void SystemLock::release() {
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_key).constData());
    ::close(m_fd);
    m_fd = -1;
    alive().remove(m_key);
}

void SystemLock::releaseAll() {
    // The process is ending: a thread stuck holding the mutex must not keep it from ending.
    if (!registryMutex().tryLock(1000))
        return;
    const auto unlock = qScopeGuard([] { registryMutex().unlock(); });
    const QList<SystemLock*> locks = alive().values();
    for (SystemLock* lock : locks)
        lock->release();
}

SystemLock::~SystemLock() {
    QMutexLocker locker(&registryMutex());
    release();
    // A new holder may already have replaced the expired entry under the same key.
    auto it = registry().find(m_key);
    if (it != registry().end() && it->expired())
        registry().erase(it);
}

} // namespace objectserver::detail
