#include "verifiednvlist.h"

#include <QHelpEvent>
#include <QToolTip>

#include "plaintext.h"

VerifiedNvList::VerifiedNvList(QWidget* parent)
    : QListWidget(parent) {
    setObjectName(QStringLiteral("lstVerifiedNVs"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideMiddle);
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
