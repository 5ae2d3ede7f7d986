#include "verifiedpaths.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

// Qt hands "und" and AnyLanguage to its C collation, which bypasses ICU; English carries no
// tailoring of its own, so its ICU collator is the root collation.
const QCollator& rootCollator() {
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::English)};
        c.setCaseSensitivity(Qt::CaseInsensitive); // secondary strength: accents count, case does not
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        c.compare(QStringLiteral("a"), QStringLiteral("b")); // opens the collator before any use
        return c;
    }();
    return collator;
}

// Below this many paths, inserting or removing one by one is cheaper than rebuilding the list.
constexpr qsizetype SmallBatch = 8;
// From this many paths on, a batch is sorted by collation keys made once per path instead of by
// comparing the texts again and again.
constexpr qsizetype KeyedBatch = 64;

QStringList sortedUnique(QStringList paths) {
    if (paths.size() < KeyedBatch) {
        std::sort(paths.begin(), paths.end(), verifiedOrderLess);
    } else {
        const QCollator& collator = rootCollator();
        std::vector<std::pair<QCollatorSortKey, qsizetype>> keyed;
        keyed.reserve(size_t(paths.size()));
        for (qsizetype i = 0; i < paths.size(); ++i)
            keyed.emplace_back(collator.sortKey(paths.at(i)), i);
        std::sort(keyed.begin(), keyed.end(), [&paths](const auto& a, const auto& b) {
            const int order = a.first.compare(b.first);
            if (order != 0)
                return order < 0;
            return QString::compare(paths.at(a.second), paths.at(b.second), Qt::CaseSensitive) < 0;
        });
        QStringList sorted;
        sorted.reserve(paths.size());
        for (const auto& entry : keyed)
            sorted.append(paths.at(entry.second));
        paths = std::move(sorted);
    }
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

} // namespace

bool verifiedOrderLess(const QString& a, const QString& b) {
    const int collated = rootCollator().compare(a, b);
    if (collated != 0)
        return collated < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

VerifiedPaths::VerifiedPaths(const QStringList& paths)
    : m_paths(sortedUnique(paths)) {}

QList<qsizetype> VerifiedPaths::insertAll(const QStringList& paths) {
    const QStringList batch = sortedUnique(paths);
    QList<qsizetype> rows;
    if (batch.size() <= SmallBatch) {
        // Ascending, so that a later insertion never moves an earlier one.
        for (const QString& path : batch) {
            const qsizetype row = insert(path);
            if (row >= 0)
                rows.append(row);
        }
        return rows;
    }
    // The old entries are moved, not copied: no reference count is touched for them.
    QStringList merged;
    merged.reserve(m_paths.size() + batch.size());
    auto old = m_paths.begin();
    const auto oldEnd = m_paths.end();
    for (const QString& path : batch) {
        // A binary search over the old entries still ahead: a batch into a long list costs a few
        // comparisons per new path, not one per old entry.
        const auto until = std::lower_bound(old, oldEnd, path, verifiedOrderLess);
        while (old != until)
            merged.append(std::move(*old++));
        if (old != oldEnd && *old == path)
            continue; // already listed; it is moved over with the rest of the old ones
        rows.append(merged.size());
        merged.append(path);
    }
    while (old != oldEnd)
        merged.append(std::move(*old++));
    m_paths = std::move(merged);
    return rows;
}

QList<qsizetype> VerifiedPaths::removeAll(const QStringList& paths) {
    const QStringList batch = sortedUnique(paths);
    QList<qsizetype> rows;
    for (const QString& path : batch) {
        const qsizetype row = indexOf(path);
        if (row >= 0)
            rows.append(row); // ascending, as the batch is sorted
    }
    if (rows.size() <= SmallBatch) {
        for (auto row = rows.crbegin(); row != rows.crend(); ++row)
            m_paths.removeAt(*row);
        return rows;
    }
    QStringList kept;
    kept.reserve(m_paths.size() - rows.size());
    auto gone = rows.cbegin();
    for (qsizetype i = 0; i < m_paths.size(); ++i) {
        if (gone != rows.cend() && *gone == i)
            ++gone;
        else
            kept.append(std::move(m_paths[i]));
    }
    m_paths = std::move(kept);
    return rows;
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
