#include "propagation.h"

#include "checktreeview.h"
#include "verifiedpaths.h"

#include <algorithm>

namespace {

void applyToNv(QTreeWidgetItem* node, VerifiedNvTarget& target) {
    if (!CheckTreeView::key(node).isEmpty())
        return;
    const QString path = CheckTreeView::fullPath(node);
    if (CheckTreeView::isChecked(node))
        target.addVerifiedNV(path);
    else
        target.removeVerifiedNV(path);
}

// Sets the children of node to node's state, and so on until levelsLeft levels are done.
void passDown(QTreeWidgetItem* node, int levelsLeft, VerifiedNvTarget& target) {
    if (levelsLeft == 0)
        return;
    const bool checked = CheckTreeView::isChecked(node);
    const int count = node->childCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* child = node->child(i);
        CheckTreeView::setChecked(child, checked);
        applyToNv(child, target);
        passDown(child, levelsLeft - 1, target);
    }
}

} // namespace

void propagateNodeCheck(CheckTreeView&, QTreeWidgetItem* node, VerifiedNvTarget& target) {
    if (!node)
        return;
    applyToNv(node, target);
    passDown(node, 3, target);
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
