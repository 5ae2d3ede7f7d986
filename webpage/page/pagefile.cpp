#include "pagefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <pthread.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace webpage {
namespace {

// The first character ISO-8859-1 cannot carry, or -1.
qsizetype firstUnencodable(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() > 0xFF)
            return i;
    }
    return -1;
}

QString describeCharacter(const QString& text, qsizetype at) {
    const char32_t code = QStringView(text).mid(at).toUcs4().value(0);
    const qsizetype width = QChar::requiresSurrogates(code) ? 2 : 1;
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(text.mid(at, width), QString::number(quint32(code), 16).toUpper().rightJustified(4, u'0'));
}

QString systemError(int cause) {
    return QString::fromLocal8Bit(std::strerror(cause));
}

// Writes all of bytes from the start of fd; false with errno set when the device refused.
bool writeAll(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

SaveOutcome failure(const QString& path, const QString& reason, const QString& consequence) {
    return {false, QCoreApplication::translate("webpage", "The page could not be saved to %1:\n%2\n\n%3")
                       .arg(quotedFileName(path), reason, consequence)};
}

// Asked for when told, so that it comes in the language loaded by then.
QString unchanged() {
    return QCoreApplication::translate("webpage", "Any earlier file of that name is unchanged.");
}

constexpr qint64 writeBehind = qint64(8) << 20;

bool writeAll(int fd, const PageBytes& bytes) {
    return bytes([fd](QByteArrayView piece) { return writeAll(fd, piece); });
}

// A pipe, a terminal or a device takes the bytes as they come; it is never replaced by a file.
SaveOutcome writeToSpecialFile(const PageBytes& bytes, const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failure(path, systemError(errno),
                       QCoreApplication::translate("webpage", "Nothing was written."));
    const bool written = writeAll(fd, bytes);
    const int cause = errno;
    const bool closed = ::close(fd) == 0 || errno == EINTR;
    if (!written || !closed)
        return failure(path, systemError(written ? errno : cause),
                       QCoreApplication::translate(
                           "webpage", "It is no regular file, so it was written directly; what it received "
                                      "may be incomplete."));
    return {true, {}};
}

// The folder refuses a new file, but the file itself may be written: write over it. Room for the
// new length is claimed first, so a full disk is found before the old page is touched.
SaveOutcome writeInPlace(const QByteArray& bytes, const QString& path, const QString& folderProblem) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failure(path, folderProblem, unchanged());
    struct stat before = {};
    ::fstat(fd, &before);
    if (bytes.size() > before.st_size) {
        const int cause = ::posix_fallocate(fd, 0, bytes.size());
        if (cause != 0 && cause != EOPNOTSUPP && cause != EINVAL) {
            // The emulation may have grown the file; give it back its old length.
            [[maybe_unused]] const int ignored = ::ftruncate(fd, before.st_size);
            ::close(fd);
            return failure(path, systemError(cause), unchanged());
        }
    }
    const bool written = writeAll(fd, bytes) && ::ftruncate(fd, bytes.size()) == 0 && ::fsync(fd) == 0;
    const int cause = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
        return failure(path, systemError(written ? errno : cause),
                       QCoreApplication::translate(
                           "webpage", "Its folder does not allow a new file beside it, so the file was "
                                      "written in place; it is now incomplete."));
    return {true, {}};
}

// The temporary file of the save under way, for a signal that ends the program meanwhile: the
// handler may only read what is already there, so the name is in place before it is marked.
char pendingTemporary[PATH_MAX + 16];
std::atomic<bool> temporaryPending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void removeTemporaryAndEnd(int signal) {
    const int saved = errno;
    if (temporaryPending.load())
        ::unlink(pendingTemporary);
    errno = saved;
    // The handler was reset as it ran: the signal ends the program as it would have.
    ::raise(signal);
}

class PendingTemporary {
public:
    // name may be null: no file was made.
    explicit PendingTemporary(const char* name) {
        const size_t size = name ? std::strlen(name) : sizeof(pendingTemporary);
        if (size < sizeof(pendingTemporary)) {
            std::memcpy(pendingTemporary, name, size + 1);
            temporaryPending.store(true);
        }
    }
    ~PendingTemporary() { temporaryPending.store(false); }
    PendingTemporary(const PendingTemporary&) = delete;
    PendingTemporary& operator=(const PendingTemporary&) = delete;
};

// Where a save to path writes: through links, to a target that need not exist yet, so that the
// link stays a link. Empty with errno set when the links go round.
QString writtenPath(const QString& path) {
    QString at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link = {};
        if (::lstat(QFile::encodeName(at).constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return at;
        at = QFileInfo(at).symLinkTarget();
    }
    errno = ELOOP;
    return {};
}

} // namespace

void removeTemporaryOnSignals() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now = {};
        // A signal ignored before (nohup's SIGHUP) stays ignored.
        if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = removeTemporaryAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

QString quotedFileName(const QString& path) {
    QString shown = QStringLiteral("\"");
    for (const char32_t c : QStringView(path).toUcs4()) {
        const bool acts = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
                          QChar::category(c) == QChar::Other_Format;
        if (!acts)
            shown += QStringView(QChar::fromUcs4(c));
        else if (c < 0x100)
            shown += QStringLiteral("\\x%1").arg(QString::number(quint32(c), 16).toUpper().rightJustified(2, u'0'));
        else
            shown += QStringLiteral("\\u{%1}").arg(QString::number(quint32(c), 16).toUpper());
    }
    shown += u'"';
    return shown;
}

QString savedPageText(const QString& pageText, const QString& fileTitle) {
    QString text = pageText;
    text.replace(QLatin1String(formTarget), fileTitle);
    text += u"\r\n";
    return text;
}

namespace {

// The check of unencodableReason, fed one line at a time in page order.
class EncodingCheck {
public:
    EncodingCheck(const CompactPage& page, const QString& fileTitle)
        : m_page(page)
        , m_fileTitle(fileTitle) {}

    // The first character that cannot be written is blamed on the NV whose row holds it, or on the
    // file name that the saved copy puts into the form.
    void line(const QString& text, qsizetype owner) {
        if (m_reason)
            return;
        const qsizetype at = firstUnencodable(text);
        if (at >= 0) {
            m_reason = owner >= 0
                           ? QCoreApplication::translate(
                                 "webpage", "The NV \"%1\" holds the character %2, which the page's "
                                            "character set (ISO-8859-1) cannot hold. Nothing was "
                                            "written.")
                                 .arg(m_page.nvPath(owner), describeCharacter(text, at))
                           : QCoreApplication::translate(
                                 "webpage", "The page holds the character %1, which the page's character "
                                            "set (ISO-8859-1) cannot hold. Nothing was written.")
                                 .arg(describeCharacter(text, at));
        } else if (!m_fileTitle.isEmpty() && text.contains(QLatin1String(formTarget))) {
            if (const qsizetype inTitle = firstUnencodable(m_fileTitle); inTitle >= 0)
                m_reason = QCoreApplication::translate(
                               "webpage", "The file name %1 holds the character %2, which the page's "
                                          "character set (ISO-8859-1) cannot hold. Nothing was written.")
                               .arg(quotedFileName(m_fileTitle), describeCharacter(m_fileTitle, inTitle));
        }
    }
    const std::optional<QString>& reason() const { return m_reason; }

private:
    const CompactPage& m_page;
    const QString& m_fileTitle;
    std::optional<QString> m_reason;
};

} // namespace

std::optional<QString> unencodableReason(const CompactPage& page, const QString& fileTitle) {
    // Only a record or a file name outside the character set can put a character there that it
    // cannot hold; then the lines are made until the first.
    if (page.isLatin1() && firstUnencodable(fileTitle) < 0)
        return std::nullopt;
    EncodingCheck check(page, fileTitle);
    for (qsizetype line = 0; line < page.lineCount() && !check.reason(); ++line)
        check.line(page.line(line), page.lineOwner(line));
    return check.reason();
}

SaveOutcome writePageFile(const QByteArray& bytes, const QString& path) {
    return writePageFile([&bytes](const PageWrite& write) { return write(bytes); }, path);
}

SaveOutcome writePageFile(const PageBytes& bytes, const QString& path, const std::function<void()>& waiting) {
    struct stat target = {};
    const bool exists =
        ::stat(QFile::encodeName(path).constData(), &target) == 0; // through links: /dev/stdout
    if (exists && !S_ISREG(target.st_mode))
        return writeToSpecialFile(bytes, path);

    // The new page goes into a file of its own beside the old one and replaces it only once it is
    // complete and on disk. Written here rather than through QSaveFile, which lets a short write
    // (a full disk) pass unnoticed; every step reports the system's own cause. A link keeps its
    // target, also one that does not exist yet.
    const QString destination = exists ? QFileInfo(path).canonicalFilePath() : writtenPath(path);
    if (destination.isEmpty())
        return failure(path, systemError(errno), unchanged());
    QByteArray temporary = QFile::encodeName(destination) + ".XXXXXX";
    // A signal that ends the program comes only once the new file is known to its handler.
    sigset_t ending;
    sigset_t before;
    sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&ending, signal);
    ::pthread_sigmask(SIG_BLOCK, &ending, &before);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    const int created = errno;
    const PendingTemporary pending(fd >= 0 ? temporary.constData() : nullptr);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = created;
    if (fd < 0) {
        const int cause = errno;
        // A folder that refuses the new file leaves an existing file to write in place.
        if (exists && (cause == EACCES || cause == EPERM)) {
            // Its room is claimed before the old page is touched, so its length must be known: held
            // whole here, on this rare way only.
            QByteArray whole;
            bytes([&whole](QByteArrayView piece) {
                whole += piece;
                return true;
            });
            return writeInPlace(whole, path, systemError(cause));
        }
        return failure(path, systemError(cause), unchanged());
    }
    mode_t mode = exists ? target.st_mode & 07777 : 0;
    if (!exists) {
        mode = ::umask(0);
        ::umask(mode);
        mode = 0666 & ~mode;
    }
    // The disk takes the page as it comes, and the writing waits for the piece before the one it
    // has just handed over: on a disk slower than the page is made, the backlog stays at two
    // pieces, so the final fsync waits for those only and never holds the caller (the wizard's
    // event loop between its slices) for the whole of a large page at once.
    qint64 done = 0;
    qint64 started = 0;
    qint64 previous = 0;
    const auto writeAndStart = [fd, &done, &started, &previous](QByteArrayView piece) {
        if (!writeAll(fd, piece))
            return false;
        done += piece.size();
        if (done - started >= writeBehind) {
            ::sync_file_range(fd, started, done - started, SYNC_FILE_RANGE_WRITE);
            if (started > previous) {
                ::sync_file_range(fd, previous, started - previous,
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                      SYNC_FILE_RANGE_WAIT_AFTER);
            }
            previous = started;
            started = done;
        }
        return true;
    };
    const QByteArray destinationName = QFile::encodeName(destination);
    const bool written = ::fchmod(fd, mode) == 0 && bytes(writeAndStart);
    // The last pieces on disk, then the file in the old one's place; 0 or the system's cause.
    const auto settle = [fd, written, cause = errno, &temporary, &destinationName]() -> int {
        if (!written) {
            ::close(fd);
            return cause;
        }
        const bool synced = ::fsync(fd) == 0;
        const int failed = errno;
        if (::close(fd) != 0)
            return synced ? errno : failed;
        if (!synced)
            return failed;
        // Replacing a large earlier page frees its blocks here, which can take a while too.
        return ::rename(temporary.constData(), destinationName.constData()) == 0 ? 0 : errno;
    };
    int failed = 0;
    if (!waiting || !written) {
        failed = settle();
    } else {
        // The disk's own pace (its journal, the blocks freed) is no work of ours: the caller's
        // events go on meanwhile, and nothing else touches the file until it is settled.
        std::future<int> settled;
        try {
            settled = std::async(std::launch::async, settle);
        } catch (const std::system_error&) { // no thread to be had: wait here then
            settled = std::async(std::launch::deferred, settle);
        }
        while (settled.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout)
            waiting();
        failed = settled.get();
    }
    if (failed != 0) {
        ::unlink(temporary.constData());
        return failure(path, systemError(failed), unchanged());
    }
    return {true, {}};
}

SaveOutcome savePage(const CompactPage& page, const QString& path,
                     const std::function<void(qint64, qint64)>& progress,
                     const std::function<void()>& waiting) {
    const QString fileTitle = QFileInfo(path).fileName();
    if (const auto reason = unencodableReason(page, fileTitle))
        return {false, QCoreApplication::translate("webpage", "The page was not saved to %1.\n\n%2")
                           .arg(quotedFileName(path), *reason)};
    // The saved copy names itself instead of the target: each target grows or shrinks by as much.
    const qint64 total = page.textLength() + 2;
    const auto written = [&](qint64 done) {
        if (progress)
            progress(done, total);
    };
    return writePageFile([&](const PageWrite& write) { return page.writeBytes(write, &fileTitle, written); },
                         path, waiting);
}

} // namespace webpage
