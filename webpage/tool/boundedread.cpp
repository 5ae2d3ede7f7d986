#include <QFile>

#include "pagecommands.h"

std::optional<QByteArray> readBounded(const QString& path, qint64 limit, const QString& purpose,
                                      QIODevice::OpenMode mode) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | mode)) {
        printPageError(QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // A device or a pipe has no size to go by, so the bound is on what is read.
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        printPageError(QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    if (bytes.size() > limit) {
        printPageError(QStringLiteral("\"%1\" is larger than %2 MiB, the most read %3")
                           .arg(path)
                           .arg(limit / (1024 * 1024))
                           .arg(purpose));
        return std::nullopt;
    }
    return bytes;
}
