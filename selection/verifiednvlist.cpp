#include "verifiednvlist.h"

VerifiedNvList::VerifiedNvList(QWidget* parent)
    : QListWidget(parent) {
    setObjectName(QStringLiteral("lstVerifiedNVs"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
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

void VerifiedNvList::clear() {
    m_paths.clear();
    QListWidget::clear();
}
