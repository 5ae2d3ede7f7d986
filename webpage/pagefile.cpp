#include "pagefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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
bool writeAll(int fd, const QByteArray& bytes) {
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

// A pipe, a terminal or a device takes the bytes as they come; it is never replaced by a file.
SaveOutcome writeToSpecialFile(const QByteArray& bytes, const QString& path) {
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

std::optional<QString> unencodableReason(const GeneratedPage& page, const QString& fileTitle) {
    const QString tail = QStringLiteral(", which the page's character set (ISO-8859-1) cannot hold. "
                                        "Nothing was written.");
    // Line by line, as the page holds them: the first character that cannot be written is blamed
    // on the NV whose row holds it, or on the file name that the saved copy puts into the form.
    for (qsizetype line = 0; line < page.lines.size(); ++line) {
        const QString& text = page.lines.at(line);
        const qsizetype at = firstUnencodable(text);
        if (at >= 0) {
            const int owner = size_t(line) < page.lineOwners.size() ? page.lineOwners[size_t(line)] : -1;
            const QString who = owner >= 0 ? QStringLiteral("The NV \"%1\"").arg(page.nvPaths.value(owner))
                                           : QStringLiteral("The page");
            return who + QStringLiteral(" holds the character ") + describeCharacter(text, at) + tail;
        }
        if (!fileTitle.isEmpty() && text.contains(QLatin1String(formTarget))) {
            if (const qsizetype inTitle = firstUnencodable(fileTitle); inTitle >= 0)
                return QStringLiteral("The file name \"%1\" holds the character ").arg(fileTitle) +
                       describeCharacter(fileTitle, inTitle) + tail;
        }
    }
    return std::nullopt;
}

SaveOutcome writePageFile(const QByteArray& bytes, const QString& path) {
    struct stat target = {};
    const QByteArray name = QFile::encodeName(path);
    const bool exists = ::stat(name.constData(), &target) == 0; // through links: /dev/stdout
    if (exists && !S_ISREG(target.st_mode))
        return writeToSpecialFile(bytes, path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        const QString problem = file.errorString();
        // A folder that refuses the temporary file leaves an existing file to write in place.
        const QFileInfo info(path);
        if (exists && ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0)
            return writeInPlace(bytes, path, problem);
        return failure(path, problem, unchanged);
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(path, reason, unchanged);
    }
    // The temporary file is complete only once commit() has flushed and closed it: a full disk
    // shows there, and the rename is then left out.
    if (!file.commit())
        return failure(path, file.errorString(), unchanged);
    return {true, {}};
}

SaveOutcome savePage(const GeneratedPage& page, const QString& path) {
    const QString fileTitle = QFileInfo(path).fileName();
    if (const auto reason = unencodableReason(page, fileTitle))
        return {false, QStringLiteral("The page was not saved to \"%1\".\n\n").arg(path) + *reason};
    return writePageFile(savedPageText(page.pageText, fileTitle).toLatin1(), path);
}

} // namespace webpage
