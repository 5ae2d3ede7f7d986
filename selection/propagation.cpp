#include "propagation.h"

#include "checktreeview.h"
#include "verifiedpaths.h"

#include <algorithm>

namespace {

void collectNv(const CheckTreeView& tree, int node, QStringList& nvPaths) {
    if (tree.store().isNv(node - 1))
        nvPaths.append(tree.fullPath(node));
}

// Sets the nodes below node, levelsLeft levels deep, to checked, collecting the NV nodes set.
void passDown(CheckTreeView& tree, int node, int levelsLeft, bool checked, QStringList& nvPaths) {
    if (levelsLeft == 0)
        return;
    const int count = tree.childCount(node);
    for (int i = 0; i < count; ++i) {
        const int child = tree.child(node, i);
        tree.setChecked(child, checked);
        collectNv(tree, child, nvPaths);
        passDown(tree, child, levelsLeft - 1, checked, nvPaths);
    }
}

} // namespace

// Every node set by one tick takes the ticked node's state, so its NV paths are all added or all
// removed, and the list can take them in one go.
void propagateNodeCheck(CheckTreeView& tree, int node, VerifiedNvTarget& target) {
    if (node < 1 || node > tree.nodeCount())
        return;
    const bool checked = tree.isChecked(node);
    QStringList nvPaths;
    collectNv(tree, node, nvPaths);
    passDown(tree, node, 3, checked, nvPaths);
    if (nvPaths.isEmpty())
        return;
    if (checked)
        target.addVerifiedNVs(nvPaths);
    else
        target.removeVerifiedNVs(nvPaths);
}

QMetaObject::Connection connectNodeCheck(CheckTreeView& tree, VerifiedNvTarget& target) {
    QObject::connect(&tree, &CheckTreeView::nodeChecksStarting, &tree, [&target] { target.holdAdditions(); });
    QObject::connect(&tree, &CheckTreeView::nodeChecksFinished, &tree, [&target] { target.releaseAdditions(); });
    return QObject::connect(&tree, &CheckTreeView::nodeCheck, &tree,
                            [&tree, &target](int node) { propagateNodeCheck(tree, node, target); });
}

void copyNodeChecks(const CheckTreeView& source, CheckTreeView& target) {
    const int count = std::min(source.nodeCount(), target.nodeCount());
    for (int i = 1; i <= count; ++i)
        target.setChecked(i, source.isChecked(i));
}
