/*
 * Keeps a list of NV paths sorted by a fixed, locale-independent collation and free of duplicates,
 * and works out how a batch of paths changes it. The order is secondary-strength root collation,
 * with exact case-sensitive text breaking ties, so every two distinct paths compare unequal. Batch
 * additions and removals are first planned as runs of neighbouring rows against the list as it
 * stands, and then applied run by run. A view can mirror the same runs, so its rows stay in step
 * with the list.
 */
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
    // Built once, on first use, and shared by every comparison and sort key after that.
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

// From this many paths on, a batch is sorted by collation keys made once per path instead of by
// comparing the texts again and again.
constexpr qsizetype KeyedBatch = 64;

// Takes its argument by value, sorts that copy in the verified order, and drops exact duplicates.
// Below KeyedBatch paths it compares texts directly. From KeyedBatch on, each path gets one sort
// key, and the keys are sorted together with their positions.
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
            // Equal sort keys fall back to exact text, as verifiedOrderLess does, so both ways of
            // sorting give the same order.
            return QString::compare(paths.at(a.second), paths.at(b.second), Qt::CaseSensitive) < 0;
        });
        QStringList sorted;
        sorted.reserve(paths.size());
        for (const auto& entry : keyed)
            sorted.append(paths.at(entry.second));
        paths = std::move(sorted);
    }
    // Ties are ordered by exact text, so equal paths end up next to each other, and std::unique
    // removes all but one of each.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

} // namespace

// A strict total order: the collator decides, and only strings that collate equal are ordered
// case-sensitively. It returns false only for identical strings or for a after b, so lower_bound
// followed by an equality check finds exact paths.
bool verifiedOrderLess(const QString& a, const QString& b) {
    const int collated = rootCollator().compare(a, b);
    if (collated != 0)
        return collated < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

VerifiedPaths::VerifiedPaths(const QStringList& paths)
    : m_paths(sortedUnique(paths)) {}

// Each run's row counts the new paths placed before it. Example: the list is [b, d] and the batch
// is [a, c, e]. a lands at 0, giving run {0,[a]}. c has at=1 and inserted=1, so row 2 does not
// follow run 0's end at 1, and a new run {2,[c]} starts. e gives row 4, so the result is {0,[a]},
// {2,[c]}, {4,[e]}. Applying the runs in this order gives [a, b, c, d, e].
std::vector<VerifiedPaths::InsertRun> VerifiedPaths::insertionRuns(const QStringList& paths) const {
    std::vector<InsertRun> runs;
    qsizetype at = 0;       // in the list as it is
    qsizetype inserted = 0; // new paths ahead of at
    for (const QString& path : sortedUnique(paths)) {
        // The batch is sorted, so each search starts where the previous one ended.
        at = lowerBoundFrom(at, path);
        if (at < m_paths.size() && m_paths.at(at) == path)
            continue; // already listed
        if (runs.empty() || runs.back().row + runs.back().paths.size() != at + inserted)
            runs.push_back({at + inserted, {}});
        runs.back().paths.append(path);
        ++inserted;
    }
    return runs;
}

// Opens a gap of empty strings, then fills it with the run's paths in order.
void VerifiedPaths::insertRun(const InsertRun& run) {
    m_paths.insert(run.row, run.paths.size(), QString());
    std::copy(run.paths.cbegin(), run.paths.cend(), m_paths.begin() + run.row);
}

// Rows refer to the list as it stands, and neighbouring rows merge into one run with a count.
std::vector<VerifiedPaths::RemoveRun> VerifiedPaths::removalRuns(const QStringList& paths) const {
    std::vector<RemoveRun> runs;
    qsizetype at = 0;
    for (const QString& path : sortedUnique(paths)) {
        at = lowerBoundFrom(at, path);
        if (at >= m_paths.size() || m_paths.at(at) != path)
            continue;
        if (!runs.empty() && runs.back().row + runs.back().count == at)
            ++runs.back().count;
        else
            runs.push_back({at, 1});
    }
    // Last run first, so removing a run leaves the rows of the earlier runs unchanged.
    std::reverse(runs.begin(), runs.end());
    return runs;
}

void VerifiedPaths::removeRun(const RemoveRun& run) {
    m_paths.remove(run.row, run.count);
}

void VerifiedPaths::addVerifiedNVs(const QStringList& paths) {
    for (const InsertRun& run : insertionRuns(paths))
        insertRun(run);
}

void VerifiedPaths::removeVerifiedNVs(const QStringList& paths) {
    for (const RemoveRun& run : removalRuns(paths))
        removeRun(run);
}

qsizetype VerifiedPaths::lowerBound(const QString& path) const {
    return std::lower_bound(m_paths.cbegin(), m_paths.cend(), path, verifiedOrderLess) - m_paths.cbegin();
}

// Returns the same row as lowerBound, but only looks at rows from `from` on. It costs about log of
// the distance travelled rather than log of the list size.
qsizetype VerifiedPaths::lowerBoundFrom(qsizetype from, const QString& path) const {
    // Gallop: 1, 2, 4 ... rows ahead until a row is not before path, then search that stretch.
    qsizetype low = from;
    qsizetype step = 1;
    qsizetype high = from;
    // Example with from=0: it probes rows 0, 1, 2, 4, 8 and so on. If row 4 is the first probe not
    // before path, the search covers [3, 4), and row 4 is the end if row 3 is before path.
    while (high < m_paths.size() && verifiedOrderLess(m_paths.at(high), path)) {
        low = high + 1;
        high = from + step;
        step *= 2;
    }
    // The last probe may lie past the end of the list.
    high = std::min(high, m_paths.size());
    return std::lower_bound(m_paths.cbegin() + low, m_paths.cbegin() + high, path, verifiedOrderLess) -
           m_paths.cbegin();
}

qsizetype VerifiedPaths::indexOf(const QString& path) const {
    const qsizetype row = lowerBound(path);
    return row < m_paths.size() && m_paths.at(row) == path ? row : -1;
}

// Returns -1 and leaves the list unchanged if the path is already there, otherwise returns the row
// it took.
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
