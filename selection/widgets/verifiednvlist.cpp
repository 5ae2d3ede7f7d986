#include "verifiednvlist.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "plaintext.h"
#include "services.h"
#include "slicedwork.h"
#include "slicing.h"

#include <algorithm>
#include <optional>

// The rows are the sorted paths; changes arrive as runs, each announced on its own.
class VerifiedPathsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const VerifiedPaths& paths() const { return m_paths; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_paths.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_paths.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_paths.paths().at(index.row());
        return {};
    }

    void insert(const std::vector<VerifiedPaths::InsertRun>& runs) {
        for (const VerifiedPaths::InsertRun& run : runs) {
            beginInsertRows({}, int(run.row), int(run.row + run.paths.size() - 1));
            m_paths.insertRun(run);
            endInsertRows();
        }
    }
    void remove(const std::vector<VerifiedPaths::RemoveRun>& runs) {
        for (const VerifiedPaths::RemoveRun& run : runs) {
            beginRemoveRows({}, int(run.row), int(run.row + run.count - 1));
            m_paths.removeRun(run);
            endRemoveRows();
        }
    }
    // The whole list at once, for a batch of many runs.
    void replace(QStringList sorted) {
        beginResetModel();
        m_paths.assignSorted(std::move(sorted));
        endResetModel();
    }
    void clear() {
        beginResetModel();
        m_paths.clear();
        endResetModel();
    }

private:
    VerifiedPaths m_paths;
};

namespace {

// Every row as wide as the list's inside, so that a long path is shortened to fit (in the middle)
// rather than running on past the edge behind a horizontal scroll bar.
class FitWidthDelegate : public QStyledItemDelegate {
public:
    explicit FitWidthDelegate(QAbstractItemView& view)
        : QStyledItemDelegate(&view)
        , m_view(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // From the list's own geometry: the inside is laid out only when the list is first shown,
        // and a tick may fill it before.
        const int inside = m_view.contentsRect().width() - m_view.verticalScrollBar()->sizeHint().width();
        return {std::max(1, inside), QStyledItemDelegate::sizeHint(option, index).height()};
    }

private:
    QAbstractItemView& m_view;
};

} // namespace

VerifiedNvList::VerifiedNvList(QWidget* parent)
    : QListView(parent)
    , m_model(new VerifiedPathsModel(this)) {
    setObjectName(QStringLiteral("lstVerifiedNVs"));
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(new FitWidthDelegate(*this));
    // A fixed inside width, so that the rows' width never has to follow a scroll bar coming and going.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { emit currentRowChanged(current.isValid() ? current.row() : -1); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowClicked(index.row());
    });
}

bool VerifiedNvList::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QListView::viewportEvent(event);
    // Shown here rather than stored on every row: a tick can add thousands of rows at once.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex entry = indexAt(help->pos());
    if (entry.isValid())
        QToolTip::showText(help->globalPos(), plaintext::toolTip(entry.data().toString()), viewport(),
                           visualRect(entry));
    else
        QToolTip::hideText();
    return true;
}

void VerifiedNvList::addVerifiedNV(const QString& path) {
    addVerifiedNVs(QStringList{path});
}

void VerifiedNvList::removeVerifiedNV(const QString& path) {
    removeVerifiedNVs(QStringList{path});
}

void VerifiedNvList::addVerifiedNVs(const QStringList& paths) {
    if (m_holding > 0) {
        m_heldAdditions.append(paths);
        return;
    }
    applyBatch(paths, true);
}

void VerifiedNvList::removeVerifiedNVs(const QStringList& paths) {
    // What was added before goes in first, so that a removal after it finds it.
    flushAdditions();
    applyBatch(paths, false);
}

// A large batch is sorted and placed in slices, under the busy pointer, while the window repaints;
// the rows change only at the end, at once. Should the list change meanwhile (a new opening
// empties it), a cleared list drops the batch and any other change has it placed again at once.
void VerifiedNvList::applyBatch(const QStringList& paths, bool adding) {
    if (paths.isEmpty())
        return;
    std::optional<services::SlicedWork> slices;
    if (paths.size() >= slicedBatch) {
        slices.emplace(std::function<void(int)>(), selection::sliceMilliseconds(), services::setBusyPointer);
        emit batchStarted(paths.size(), adding);
    }
    services::SlicedWork* work = slices ? &*slices : nullptr;
    const QPointer<VerifiedNvList> alive(this);
    const quint64 generation = m_generation;
    const quint64 changes = m_changes;
    const QStringList sorted = VerifiedPaths::sortedBatch(paths, work);
    if (!alive || m_generation != generation)
        return;
    const VerifiedPaths& list = m_model->paths();
    const int before = count();
    if (adding) {
        std::vector<VerifiedPaths::InsertRun> runs = list.insertionRunsOfSorted(sorted, work);
        if (!alive || m_generation != generation)
            return;
        if (m_changes != changes)
            runs = list.insertionRunsOfSorted(sorted);
        if (runs.size() > 1 && list.size() > manyRunsRows) {
            QStringList merged = list.withRuns(runs, work);
            if (!alive || m_generation != generation)
                return;
            if (m_changes != changes)
                merged = list.withRuns(list.insertionRunsOfSorted(sorted));
            replaceRows(std::move(merged));
        } else {
            m_model->insert(runs);
        }
    } else {
        std::vector<VerifiedPaths::RemoveRun> runs = list.removalRunsOfSorted(sorted, work);
        if (!alive || m_generation != generation)
            return;
        if (m_changes != changes)
            runs = list.removalRunsOfSorted(sorted);
        if (runs.size() > 1 && list.size() > manyRunsRows) {
            QStringList kept = list.withoutRuns(runs, work);
            if (!alive || m_generation != generation)
                return;
            if (m_changes != changes)
                kept = list.withoutRuns(list.removalRunsOfSorted(sorted));
            replaceRows(std::move(kept));
        } else {
            m_model->remove(runs);
        }
    }
    ++m_changes;
    if (slices)
        emit countChanged(count()); // also when unchanged: batchStarted was told
    else
        announceCount(before);
}

// The current row stays on its path (or where it was, when the path went).
void VerifiedNvList::replaceRows(QStringList sorted) {
    const int row = currentRow();
    const QString current = text(row);
    m_model->replace(std::move(sorted));
    if (row < 0)
        return;
    const qsizetype at = m_model->paths().indexOf(current);
    const QSignalBlocker quiet(this);
    setCurrentIndex(m_model->index(int(at >= 0 ? at : std::min<qsizetype>(row, count() - 1))));
}

void VerifiedNvList::holdAdditions() {
    ++m_holding;
}

void VerifiedNvList::releaseAdditions() {
    if (m_holding > 0 && --m_holding == 0)
        flushAdditions();
}

void VerifiedNvList::flushAdditions() {
    if (m_heldAdditions.isEmpty())
        return;
    QStringList held;
    held.swap(m_heldAdditions);
    applyBatch(held, true);
}

void VerifiedNvList::clear() {
    m_heldAdditions.clear();
    ++m_generation;
    const int before = count();
    m_model->clear();
    announceCount(before);
}

void VerifiedNvList::announceCount(int before) {
    if (count() != before)
        emit countChanged(count());
}

QStringList VerifiedNvList::paths() const {
    return m_model->paths().paths();
}

int VerifiedNvList::count() const {
    return m_model->rowCount();
}

QString VerifiedNvList::text(int row) const {
    const QStringList& all = m_model->paths().paths();
    return row >= 0 && row < all.size() ? all.at(row) : QString();
}

int VerifiedNvList::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void VerifiedNvList::setCurrentRow(int row) {
    setCurrentIndex(m_model->index(row));
}

QRect VerifiedNvList::rowRect(int row) const {
    return visualRect(m_model->index(row));
}
