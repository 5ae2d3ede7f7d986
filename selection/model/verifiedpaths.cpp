#include "verifiedpaths.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <array>
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "slicedwork.h"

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

// Printable ASCII (nearly every NV path) is ordered without the collator: under the root collation
// each of these characters has one primary weight and no accent, and none takes part in a
// contraction, so two such texts compare as their characters' ranks among the 95, letter case
// sharing a rank. The ranks come from the collator itself, so the two can never disagree on a
// single character; any other text goes through the collator.
struct AsciiRanks {
    std::array<quint8, 128> rank{}; // 0: not printable ASCII
    AsciiRanks() {
        const QCollator& collator = rootCollator();
        std::vector<char16_t> chars;
        for (char16_t c = 0x20; c < 0x7f; ++c)
            chars.push_back(c);
        const auto cmp = [&collator](char16_t a, char16_t b) {
            return collator.compare(QStringView(&a, 1), QStringView(&b, 1));
        };
        std::stable_sort(chars.begin(), chars.end(), [&cmp](char16_t a, char16_t b) { return cmp(a, b) < 0; });
        quint8 r = 0;
        for (size_t i = 0; i < chars.size(); ++i) {
            if (i == 0 || cmp(chars[i - 1], chars[i]) != 0)
                ++r;
            rank[chars[i]] = r;
        }
    }
};

const AsciiRanks& asciiRanks() {
    static const AsciiRanks ranks;
    return ranks;
}

bool isPlainAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// Both texts printable ASCII.
int compareAscii(QStringView a, QStringView b) {
    const auto& rank = asciiRanks().rank;
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const int ra = rank[a[i].unicode()];
        const int rb = rank[b[i].unicode()];
        if (ra != rb)
            return ra < rb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b, Qt::CaseSensitive);
}

void step(services::SlicedWork* work) {
    if (work)
        work->step();
}

// Sorts in blocks, then merges the blocks pairwise, so that the work can let events run between any
// two items; the order of equal items is kept.
template <class T, class Less> void slicedSort(std::vector<T>& items, Less less, services::SlicedWork* work) {
    constexpr size_t block = 256;
    const size_t n = items.size();
    for (size_t from = 0; from < n; from += block) {
        std::stable_sort(items.begin() + qsizetype(from), items.begin() + qsizetype(std::min(n, from + block)), less);
        step(work);
    }
    if (n <= block)
        return;
    // Filled in order, item by item: the memory is first touched between the steps, not all at once
    // (a whole domain's batch is tens of megabytes).
    std::vector<T> merged;
    merged.reserve(n);
    for (size_t width = block; width < n; width *= 2) {
        merged.clear();
        for (size_t low = 0; low < n; low += 2 * width) {
            const size_t mid = std::min(n, low + width);
            const size_t high = std::min(n, low + 2 * width);
            size_t i = low;
            size_t j = mid;
            while (i < mid && j < high) {
                merged.push_back(less(items[j], items[i]) ? std::move(items[j++]) : std::move(items[i++]));
                step(work);
            }
            for (; i < mid; ++i)
                merged.push_back(std::move(items[i]));
            for (; j < high; ++j)
                merged.push_back(std::move(items[j]));
        }
        items.swap(merged);
    }
}

// From this many paths on, the collator's texts are sorted by collation keys made once per path
// instead of by comparing the texts again and again.
constexpr qsizetype KeyedBatch = 64;

// The texts the collator has to order, in order.
std::vector<QString> sortedByCollator(std::vector<QString> paths, services::SlicedWork* work) {
    if (qsizetype(paths.size()) < KeyedBatch) {
        std::stable_sort(paths.begin(), paths.end(), verifiedOrderLess);
        return paths;
    }
    const QCollator& collator = rootCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(paths.size());
    for (const QString& path : paths) {
        keys.push_back(collator.sortKey(path));
        step(work);
    }
    std::vector<qsizetype> order(paths.size());
    std::iota(order.begin(), order.end(), 0);
    slicedSort(
        order,
        [&paths, &keys](qsizetype a, qsizetype b) {
            const int compared = keys[size_t(a)].compare(keys[size_t(b)]);
            if (compared != 0)
                return compared < 0;
            return QString::compare(paths[size_t(a)], paths[size_t(b)], Qt::CaseSensitive) < 0;
        },
        work);
    std::vector<QString> sorted;
    sorted.reserve(paths.size());
    for (qsizetype at : order) {
        sorted.push_back(std::move(paths[size_t(at)]));
        step(work);
    }
    return sorted;
}

// The printable ASCII texts, in order: their ranks laid out once, one after another, and compared
// as bytes.
std::vector<QString> sortedByRanks(std::vector<QString> paths, services::SlicedWork* work) {
    const auto& rank = asciiRanks().rank;
    struct Entry {
        qsizetype at = 0;
        qsizetype size = 0;
        qsizetype path = 0;
    };
    std::vector<Entry> entries;
    entries.reserve(paths.size());
    qsizetype length = 0;
    for (const QString& path : paths) {
        length += path.size();
        step(work);
    }
    const std::unique_ptr<quint8[]> ranks(new quint8[size_t(length)]); // touched as it is filled
    quint8* out = ranks.get();
    for (size_t i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        entries.push_back({qsizetype(out - ranks.get()), path.size(), qsizetype(i)});
        for (QChar c : path)
            *out++ = rank[c.unicode()];
        step(work);
    }
    const quint8* base = ranks.get();
    slicedSort(
        entries,
        [base, &paths](const Entry& a, const Entry& b) {
            const int order = std::memcmp(base + a.at, base + b.at, size_t(std::min(a.size, b.size)));
            if (order != 0)
                return order < 0;
            if (a.size != b.size)
                return a.size < b.size;
            return QString::compare(paths[size_t(a.path)], paths[size_t(b.path)], Qt::CaseSensitive) < 0;
        },
        work);
    std::vector<QString> sorted;
    sorted.reserve(paths.size());
    for (const Entry& entry : entries) {
        sorted.push_back(std::move(paths[size_t(entry.path)]));
        step(work);
    }
    return sorted;
}

} // namespace

const std::array<quint8, 128>& verifiedAsciiRanks() {
    return asciiRanks().rank;
}

int verifiedOrderCompare(const QString& a, const QString& b) {
    if (isPlainAscii(a) && isPlainAscii(b))
        return compareAscii(a, b);
    const int collated = rootCollator().compare(a, b);
    if (collated != 0)
        return collated;
    return QString::compare(a, b, Qt::CaseSensitive);
}

bool verifiedOrderLess(const QString& a, const QString& b) {
    return verifiedOrderCompare(a, b) < 0;
}

QStringList VerifiedPaths::sortedBatch(const QStringList& paths, services::SlicedWork* work) {
    std::vector<QString> plain;
    std::vector<QString> other;
    plain.reserve(size_t(paths.size()));
    for (const QString& path : paths) {
        (isPlainAscii(path) ? plain : other).push_back(path);
        step(work);
    }
    plain = sortedByRanks(std::move(plain), work);
    if (!other.empty())
        other = sortedByCollator(std::move(other), work);
    QStringList sorted;
    sorted.reserve(paths.size());
    auto p = plain.begin();
    auto o = other.begin();
    while (p != plain.end() || o != other.end()) {
        const bool fromPlain = o == other.end() || (p != plain.end() && !verifiedOrderLess(*o, *p));
        QString& next = fromPlain ? *p++ : *o++;
        if (sorted.isEmpty() || sorted.constLast() != next)
            sorted.append(std::move(next));
        step(work);
    }
    return sorted;
}

VerifiedPaths::VerifiedPaths(const QStringList& paths)
    : m_paths(sortedBatch(paths)) {}

std::vector<VerifiedPaths::InsertRun> VerifiedPaths::insertionRuns(const QStringList& paths,
                                                                   services::SlicedWork* work) const {
    return insertionRunsOfSorted(sortedBatch(paths, work), work);
}

std::vector<VerifiedPaths::InsertRun> VerifiedPaths::insertionRunsOfSorted(const QStringList& sorted,
                                                                           services::SlicedWork* work) const {
    std::vector<InsertRun> runs;
    qsizetype at = 0;       // in the list as it is
    qsizetype inserted = 0; // new paths ahead of at
    for (const QString& path : sorted) {
        step(work);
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

void VerifiedPaths::insertRun(const InsertRun& run) {
    m_paths.insert(run.row, run.paths.size(), QString());
    std::copy(run.paths.cbegin(), run.paths.cend(), m_paths.begin() + run.row);
}

std::vector<VerifiedPaths::RemoveRun> VerifiedPaths::removalRuns(const QStringList& paths,
                                                                 services::SlicedWork* work) const {
    return removalRunsOfSorted(sortedBatch(paths, work), work);
}

std::vector<VerifiedPaths::RemoveRun> VerifiedPaths::removalRunsOfSorted(const QStringList& sorted,
                                                                         services::SlicedWork* work) const {
    std::vector<RemoveRun> runs;
    qsizetype at = 0;
    for (const QString& path : sorted) {
        step(work);
        at = lowerBoundFrom(at, path);
        if (at >= m_paths.size() || m_paths.at(at) != path)
            continue;
        if (!runs.empty() && runs.back().row + runs.back().count == at)
            ++runs.back().count;
        else
            runs.push_back({at, 1});
    }
    std::reverse(runs.begin(), runs.end());
    return runs;
}

void VerifiedPaths::removeRun(const RemoveRun& run) {
    m_paths.remove(run.row, run.count);
}

QStringList VerifiedPaths::withRuns(const std::vector<InsertRun>& runs, services::SlicedWork* work) const {
    qsizetype added = 0;
    for (const InsertRun& run : runs)
        added += run.paths.size();
    QStringList merged;
    merged.reserve(m_paths.size() + added);
    qsizetype from = 0;
    for (const InsertRun& run : runs) {
        const qsizetype before = run.row - merged.size(); // old rows ahead of the run
        for (qsizetype i = 0; i < before; ++i, ++from) {
            merged.append(m_paths.at(from));
            step(work);
        }
        merged.append(run.paths);
    }
    for (; from < m_paths.size(); ++from) {
        merged.append(m_paths.at(from));
        step(work);
    }
    return merged;
}

QStringList VerifiedPaths::withoutRuns(const std::vector<RemoveRun>& runs, services::SlicedWork* work) const {
    QStringList kept;
    kept.reserve(m_paths.size());
    qsizetype from = 0;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) { // the runs come last first
        for (; from < run->row; ++from) {
            kept.append(m_paths.at(from));
            step(work);
        }
        from += run->count;
    }
    for (; from < m_paths.size(); ++from) {
        kept.append(m_paths.at(from));
        step(work);
    }
    return kept;
}

// Many runs into a long list: one copy of it instead of moving its tail once a run.
void VerifiedPaths::insertRuns(const std::vector<InsertRun>& runs) {
    if (runs.size() > 1)
        m_paths = withRuns(runs);
    else if (!runs.empty())
        insertRun(runs.front());
}

void VerifiedPaths::removeRuns(const std::vector<RemoveRun>& runs) {
    if (runs.size() > 1)
        m_paths = withoutRuns(runs);
    else if (!runs.empty())
        removeRun(runs.front());
}

void VerifiedPaths::addVerifiedNVs(const QStringList& paths) {
    insertRuns(insertionRuns(paths));
}

void VerifiedPaths::removeVerifiedNVs(const QStringList& paths) {
    removeRuns(removalRuns(paths));
}

qsizetype VerifiedPaths::lowerBound(const QString& path) const {
    return std::lower_bound(m_paths.cbegin(), m_paths.cend(), path, verifiedOrderLess) - m_paths.cbegin();
}

qsizetype VerifiedPaths::lowerBoundFrom(qsizetype from, const QString& path) const {
    // Gallop: 1, 2, 4 ... rows ahead until a row is not before path, then search that stretch.
    qsizetype low = from;
    qsizetype step = 1;
    qsizetype high = from;
    while (high < m_paths.size() && verifiedOrderLess(m_paths.at(high), path)) {
        low = high + 1;
        high = from + step;
        step *= 2;
    }
    high = std::min(high, m_paths.size());
    return std::lower_bound(m_paths.cbegin() + low, m_paths.cbegin() + high, path, verifiedOrderLess) -
           m_paths.cbegin();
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
