#include "pagefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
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
    return {
        false,
        QStringLiteral("The page could not be saved to \"%1\":\n%2\n\n%3").arg(path, reason, consequence)};
}

const QString unchanged = QStringLiteral("Any earlier file of that name is unchanged.");

constexpr qint64 writeBehind = qint64(8) << 20;

bool writeAll(int fd, const PageBytes& bytes) {
    return bytes([fd](QByteArrayView piece) { return writeAll(fd, piece); });
}

// A pipe, a terminal or a device takes the bytes as they come; it is never replaced by a file.
SaveOutcome writeToSpecialFile(const PageBytes& bytes, const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failure(path, systemError(errno), QStringLiteral("Nothing was written."));
    const bool written = writeAll(fd, bytes);
    const int cause = errno;
    const bool closed = ::close(fd) == 0 || errno == EINTR;
    if (!written || !closed)
        return failure(path, systemError(written ? errno : cause),
                       QStringLiteral("It is no regular file, so it was written directly; what it received "
                                      "may be incomplete."));
    return {true, {}};
}

// The folder refuses a new file, but the file itself may be written: write over it. Room for the
// new length is claimed first, so a full disk is found before the old page is touched.
SaveOutcome writeInPlace(const QByteArray& bytes, const QString& path, const QString& folderProblem) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failure(path, folderProblem, unchanged);
    struct stat before = {};
    ::fstat(fd, &before);
    if (bytes.size() > before.st_size) {
        const int cause = ::posix_fallocate(fd, 0, bytes.size());
        if (cause != 0 && cause != EOPNOTSUPP && cause != EINVAL) {
            // The emulation may have grown the file; give it back its old length.
            [[maybe_unused]] const int ignored = ::ftruncate(fd, before.st_size);
            ::close(fd);
            return failure(path, systemError(cause), unchanged);
        }
    }
    const bool written = writeAll(fd, bytes) && ::ftruncate(fd, bytes.size()) == 0 && ::fsync(fd) == 0;
    const int cause = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
        return failure(path, systemError(written ? errno : cause),
                       QStringLiteral("Its folder does not allow a new file beside it, so the file was "
                                      "written in place; it is now incomplete."));
    return {true, {}};
}

} // namespace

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
        const QString tail = QStringLiteral(", which the page's character set (ISO-8859-1) cannot hold. "
                                            "Nothing was written."); // no allocation: a literal
        const qsizetype at = firstUnencodable(text);
        if (at >= 0) {
            const QString who = owner >= 0 ? QStringLiteral("The NV \"%1\"").arg(m_page.nvPath(owner))
                                           : QStringLiteral("The page");
            m_reason = who + QStringLiteral(" holds the character ") + describeCharacter(text, at) + tail;
        } else if (!m_fileTitle.isEmpty() && text.contains(QLatin1String(formTarget))) {
            if (const qsizetype inTitle = firstUnencodable(m_fileTitle); inTitle >= 0)
                m_reason = QStringLiteral("The file name \"%1\" holds the character ").arg(m_fileTitle) +
                           describeCharacter(m_fileTitle, inTitle) + tail;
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
    // (a full disk) pass unnoticed; every step reports the system's own cause.
    const QString destination =
        exists ? QFileInfo(path).canonicalFilePath() : path; // a link keeps its target
    QByteArray temporary = QFile::encodeName(destination) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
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
        return failure(path, systemError(cause), unchanged);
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
        return failure(path, systemError(failed), unchanged);
    }
    return {true, {}};
}

SaveOutcome savePage(const CompactPage& page, const QString& path,
                     const std::function<void(qint64, qint64)>& progress,
                     const std::function<void()>& waiting) {
    const QString fileTitle = QFileInfo(path).fileName();
    if (const auto reason = unencodableReason(page, fileTitle))
        return {false, QStringLiteral("The page was not saved to \"%1\".\n\n").arg(path) + *reason};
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
