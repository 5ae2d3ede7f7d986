#include "verifiedpaths.h"

#include <algorithm>

bool verifiedOrderLess(const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

VerifiedPaths::VerifiedPaths(const QStringList& paths) {
    for (const QString& path : paths)
        insert(path);
}

qsizetype VerifiedPaths::lowerBound(const QString& path) const {
    return std::lower_bound(m_paths.cbegin(), m_paths.cend(), path, verifiedOrderLess) - m_paths.cbegin();
}

qsizetype VerifiedPaths::indexOf(const QString& path) const {
    const qsizetype row = lowerBound(path);
    return row < m_paths.size() && m_paths.at(row) == path ? row : -1;
}

qsizetype VerifiedPaths::insert(const QString& path) {
    const qsizetype row = lowerBound(path);
    if (row < m_paths.size() && m_paths.at(row) == path)
        return -1;
    m_paths.insert(row, path);
    return row;
}

qsizetype VerifiedPaths::remove(const QString& path) {
    const qsizetype row = indexOf(path);
    if (row >= 0)
        m_paths.removeAt(row);
    return row;
}
