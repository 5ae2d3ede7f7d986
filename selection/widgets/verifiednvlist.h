#pragma once
// lstVerifiedNVs: the sorted list box of chosen NV paths. Entries change only through
// addVerifiedNV / removeVerifiedNV / clear(), which keep the rows in the order of VerifiedPaths
// (case-insensitive, ties by exact text) and never hold the same path twice. Long paths are
// elided in the middle, so that the NV name at their end stays in sight.
//
// A whole field-bus domain ticked is a million rows: the list is a view over the sorted paths
// themselves, and a tick's paths go in as runs of neighbours, each moving the rows after it once.

#include <QListView>

#include "verifiedpaths.h"

class VerifiedPathsModel;

class VerifiedNvList : public QListView, public VerifiedNvTarget {
    Q_OBJECT
public:
    explicit VerifiedNvList(QWidget* parent = nullptr);

    void addVerifiedNV(const QString& path) override;
    void removeVerifiedNV(const QString& path) override;
    // One tick's paths: rows go in and out in runs of neighbours, not one by one.
    void addVerifiedNVs(const QStringList& paths) override;
    void removeVerifiedNVs(const QStringList& paths) override;
    // Between these, added paths are gathered and go in as one batch at the end (or before the
    // first removal): ticking thousands of nodes in a row then sorts once, not once a node.
    void holdAdditions() override;
    void releaseAdditions() override;
    void clear();

    QStringList paths() const;
    int count() const;
    QString text(int row) const;
    int currentRow() const;
    void setCurrentRow(int row);
    QRect rowRect(int row) const;

signals:
    void currentRowChanged(int row);
    void rowClicked(int row);
    // Once a change is over (a whole tick's batch, not each run of it), when the number of
    // entries differs from before, and at the end of every batch announced by batchStarted.
    void countChanged(int count);
    // A batch large enough to be worked in slices begins (paths: its size, duplicates included).
    void batchStarted(qsizetype paths, bool adding);

protected:
    // The whole path of the entry under the pointer, also when the row shows it elided.
    bool viewportEvent(QEvent* event) override;

private:
    void flushAdditions();
    void applyBatch(const QStringList& paths, bool adding);
    void replaceRows(QStringList sorted);
    void announceCount(int before);

    // From this many paths a batch lets events run while it is sorted and placed.
    static constexpr qsizetype slicedBatch = 20000;
    // A batch of several runs into a list longer than this makes the list anew in one copy.
    static constexpr qsizetype manyRunsRows = 10000;

    VerifiedPathsModel* m_model;
    int m_holding = 0;
    QStringList m_heldAdditions;
    quint64 m_generation = 0; // grows when the list is emptied
    quint64 m_changes = 0;    // grows with every batch placed
};
