#include "propagation.h"

#include "checktreeview.h"
#include "verifiedpaths.h"

#include <algorithm>

namespace {

void collectNv(const QTreeWidgetItem* node, QStringList& nvPaths) {
    if (CheckTreeView::key(node).isEmpty())
        nvPaths.append(CheckTreeView::fullPath(node));
}

// Sets the nodes below node, levelsLeft levels deep, to checked, collecting the NV nodes set.
void passDown(QTreeWidgetItem* node, int levelsLeft, bool checked, QStringList& nvPaths) {
    if (levelsLeft == 0)
        return;
    const int count = node->childCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* child = node->child(i);
        CheckTreeView::setChecked(child, checked);
        collectNv(child, nvPaths);
        passDown(child, levelsLeft - 1, checked, nvPaths);
    }
}

} // namespace

// Every node set by one tick takes the ticked node's state, so its NV paths are all added or all
// removed, and the list can take them in one go.
void propagateNodeCheck(CheckTreeView&, QTreeWidgetItem* node, VerifiedNvTarget& target) {
    if (!node)
        return;
    const bool checked = CheckTreeView::isChecked(node);
    QStringList nvPaths;
    collectNv(node, nvPaths);
    passDown(node, 3, checked, nvPaths);
    if (nvPaths.isEmpty())
        return;
    if (checked)
        target.addVerifiedNVs(nvPaths);
    else
        target.removeVerifiedNVs(nvPaths);
}

QMetaObject::Connection connectNodeCheck(CheckTreeView& tree, VerifiedNvTarget& target) {
    return QObject::connect(&tree, &CheckTreeView::nodeCheck, &tree, [&tree, &target](QTreeWidgetItem* node) {
        propagateNodeCheck(tree, node, target);
    });
}

void copyNodeChecks(const CheckTreeView& source, CheckTreeView& target) {
    const int count = std::min(source.nodeCount(), target.nodeCount());
    for (int i = 1; i <= count; ++i)
        CheckTreeView::setChecked(target.node(i), CheckTreeView::isChecked(source.node(i)));
}
