#include <QCoreApplication>
#include <QFile>

#include <algorithm>

#include "pagecommands.h"
#include "pagefile.h"

std::optional<QByteArray> readBounded(const QString& path, qint64 limit, const QString& purpose) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printPageError(QCoreApplication::translate("sketra-page", "cannot read %1: %2")
                           .arg(webpage::quotedFileName(path), file.errorString()));
        return std::nullopt;
    }
    // A device or a pipe has no size to go by, so the bound is on what is read; a file is read at
    // its size, without a buffer of the bound's size.
    QByteArray bytes;
    if (!file.isSequential() && file.size() <= limit) {
        bytes = file.readAll();
    } else {
        constexpr qint64 piece = 1024 * 1024;
        while (bytes.size() <= limit) {
            const QByteArray read = file.read(std::min(piece, limit + 1 - bytes.size()));
            if (read.isEmpty())
                break;
            bytes += read;
        }
    }
    if (file.error() != QFileDevice::NoError) {
        printPageError(QCoreApplication::translate("sketra-page", "cannot read %1: %2")
                           .arg(webpage::quotedFileName(path), file.errorString()));
        return std::nullopt;
    }
    if (bytes.size() > limit) {
        printPageError(
            QCoreApplication::translate("sketra-page", "%1 is larger than %2 MiB, the most read %3")
                .arg(webpage::quotedFileName(path), QString::number(limit / (1024 * 1024)), purpose));
        return std::nullopt;
    }
    return bytes;
}
