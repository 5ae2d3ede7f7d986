#include "verifiednvlist.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "plaintext.h"

#include <algorithm>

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
    : QListWidget(parent) {
    setObjectName(QStringLiteral("lstVerifiedNVs"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(new FitWidthDelegate(*this));
    // A fixed inside width, so that the rows' width never has to follow a scroll bar coming and going.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // QListWidget::clear() is not virtual: follow the model so that no caller leaves stale paths.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { m_paths.clear(); });
}

// The model is deleted after this object's members and still reports its reset.
VerifiedNvList::~VerifiedNvList() {
    disconnect(model(), nullptr, this, nullptr);
}

bool VerifiedNvList::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QListWidget::viewportEvent(event);
    // Shown here rather than stored on every item: a tick can add thousands of rows at once.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QListWidgetItem* entry = itemAt(help->pos());
    if (entry)
        QToolTip::showText(help->globalPos(), plaintext::toolTip(entry->text()), viewport(),
                           visualItemRect(entry));
    else
        QToolTip::hideText();
    return true;
}

void VerifiedNvList::addVerifiedNV(const QString& path) {
    const qsizetype row = m_paths.insert(path);
    if (row >= 0)
        insertItem(int(row), path);
}

void VerifiedNvList::removeVerifiedNV(const QString& path) {
    const qsizetype row = m_paths.remove(path);
    if (row >= 0)
        delete takeItem(int(row));
}

void VerifiedNvList::addVerifiedNVs(const QStringList& paths) {
    const QList<qsizetype> rows = m_paths.insertAll(paths);
    // Final rows, ascending: every run goes where the rows before it are already in place.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1)
            ++end;
        insertItems(int(rows[i]), m_paths.paths().mid(rows[i], end - i));
        i = end;
    }
}

void VerifiedNvList::removeVerifiedNVs(const QStringList& paths) {
    const QList<qsizetype> rows = m_paths.removeAll(paths);
    // Former rows, ascending: the runs go from the last, so that the earlier rows stay put.
    for (qsizetype end = rows.size(); end > 0;) {
        qsizetype start = end - 1;
        while (start > 0 && rows[start - 1] == rows[start] - 1)
            --start;
        model()->removeRows(int(rows[start]), int(end - start));
        end = start;
    }
}
