#include "verifiednvlist.h"

VerifiedNvList::VerifiedNvList(QWidget* parent)
    : QListWidget(parent) {
    setObjectName(QStringLiteral("lstVerifiedNVs"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // QListWidget::clear() is not virtual: follow the model so that no caller leaves stale paths.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { m_paths.clear(); });
}

// The model is deleted after this object's members and still reports its reset.
VerifiedNvList::~VerifiedNvList() {
    disconnect(model(), nullptr, this, nullptr);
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
