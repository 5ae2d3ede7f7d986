#pragma once
// The order and contents of the verified NV list, without any widget, so that the list box on the
// wizard and the headless page tool sort NV paths exactly alike.
//
// Order: paths compare by the Unicode root collation with letter case ignored (a fixed collator,
// never the user's locale, so that a page comes out the same on every machine); two paths equal
// under it are ordered by their exact UTF-16 code units, so "aBc" comes before "abc" whichever of
// them was added first. Under this order two paths are equal only when they are the same text, so
// the sorted list is its own index: the duplicate test and the insertion point are one binary
// search.

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace services {
class SlicedWork;
}

bool verifiedOrderLess(const QString& a, const QString& b);
int verifiedOrderCompare(const QString& a, const QString& b); // <0, 0 (the same text), >0
// Each printable ASCII character's rank in that order (letters of either case share one), 0 for
// any other character: two printable ASCII texts compare by their ranks in turn, a text before its
// longer extensions, and equal ranks by the characters themselves.
const std::array<quint8, 128>& verifiedAsciiRanks();

// Receives the NV paths that tick propagation adds and removes (fMain's addVerifiedNV and
// removeVerifiedNV). One tick adds or removes all its paths at once through the plural forms; a
// target that keeps a sorted list overrides them to place the batch in runs of neighbours
// instead of one path at a time.
class VerifiedNvTarget {
public:
    virtual ~VerifiedNvTarget() = default;
    virtual void addVerifiedNV(const QString& path) = 0;
    virtual void removeVerifiedNV(const QString& path) = 0;
    virtual void addVerifiedNVs(const QStringList& paths) {
        for (const QString& path : paths)
            addVerifiedNV(path);
    }
    virtual void removeVerifiedNVs(const QStringList& paths) {
        for (const QString& path : paths)
            removeVerifiedNV(path);
    }
    // Around a run of many ticks (all the matches of a search): a target that keeps a sorted list
    // may gather the additions in between and sort them in once. Nested pairs count.
    virtual void holdAdditions() {}
    virtual void releaseAdditions() {}
};

// A sorted list of unique NV paths in the order above.
class VerifiedPaths : public VerifiedNvTarget {
public:
    VerifiedPaths() = default;
    explicit VerifiedPaths(const QStringList& paths);

    // Both return the row the path has (or had), -1 when nothing changed.
    qsizetype insert(const QString& path);
    qsizetype remove(const QString& path);

    // Many at once, in any order, duplicates allowed, in runs of neighbours (a list that shows the
    // rows applies the runs itself): each run goes in (or out) with one move of the rows after it,
    // however long the list.
    struct InsertRun {
        qsizetype row; // where the run starts once the runs before it are in
        QStringList paths;
    };
    struct RemoveRun {
        qsizetype row; // where the run starts, with the runs after it still in place
        qsizetype count;
    };
    // Long work takes work (may be null) and steps it once an item, so that a window lets events
    // run in between.
    //
    // A batch in the list's order, each path once.
    static QStringList sortedBatch(const QStringList& paths, services::SlicedWork* work = nullptr);
    // The new paths of a batch (in any order, duplicates allowed) by where they go, ascending;
    // apply them in that order.
    std::vector<InsertRun> insertionRuns(const QStringList& paths, services::SlicedWork* work = nullptr) const;
    std::vector<InsertRun> insertionRunsOfSorted(const QStringList& sorted, services::SlicedWork* work = nullptr) const;
    void insertRun(const InsertRun& run);
    // All the runs of a batch at once: many runs are merged in with one copy of the list.
    void insertRuns(const std::vector<InsertRun>& runs);
    // The whole list as it would be with the runs applied.
    QStringList withRuns(const std::vector<InsertRun>& runs, services::SlicedWork* work = nullptr) const;
    // The listed paths of a batch by where they are, descending; remove them in that order.
    std::vector<RemoveRun> removalRuns(const QStringList& paths, services::SlicedWork* work = nullptr) const;
    std::vector<RemoveRun> removalRunsOfSorted(const QStringList& sorted, services::SlicedWork* work = nullptr) const;
    void removeRun(const RemoveRun& run);
    void removeRuns(const std::vector<RemoveRun>& runs);
    QStringList withoutRuns(const std::vector<RemoveRun>& runs, services::SlicedWork* work = nullptr) const;
    // Takes paths that are already in the list's order, each once (withRuns and withoutRuns).
    void assignSorted(QStringList sorted) { m_paths = std::move(sorted); }

    void addVerifiedNV(const QString& path) override { insert(path); }
    void removeVerifiedNV(const QString& path) override { remove(path); }
    void addVerifiedNVs(const QStringList& paths) override;
    void removeVerifiedNVs(const QStringList& paths) override;

    qsizetype indexOf(const QString& path) const; // -1 when absent
    bool contains(const QString& path) const { return indexOf(path) >= 0; }
    void clear() { m_paths.clear(); }
    qsizetype size() const { return m_paths.size(); }
    bool isEmpty() const { return m_paths.isEmpty(); }
    const QStringList& paths() const { return m_paths; }

private:
    qsizetype lowerBound(const QString& path) const;
    // The lower bound of path at or after from: a sorted batch walks the list forwards, and a
    // batch that lands in one gap costs a comparison a path.
    qsizetype lowerBoundFrom(qsizetype from, const QString& path) const;

    QStringList m_paths;
};
