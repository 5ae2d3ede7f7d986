#include "propagation.h"

#include "checktreeview.h"
#include "verifiedpaths.h"

#include "services.h"
#include "slicedwork.h"
#include "slicing.h"

#include <QPointer>

#include <algorithm>
#include <optional>

namespace {

// Slices only the work that turns out long: a tick of a few nodes never shows the busy pointer.
class LongWork {
public:
    explicit LongWork(const CheckTreeView& tree)
        : m_tree(&tree)
        , m_generation(tree.nodesGeneration()) {}
    // False once the nodes were emptied while events ran.
    bool step() {
        if (m_work) {
            m_work->step();
            return m_tree && m_tree->nodesGeneration() == m_generation;
        }
        if (++m_items == startAfter)
            m_work.emplace(std::function<void(int)>(), selection::sliceMilliseconds(),
                           services::setBusyPointer);
        return true;
    }

private:
    static constexpr int startAfter = 4096;
    QPointer<const CheckTreeView> m_tree;
    quint64 m_generation;
    int m_items = 0;
    std::optional<services::SlicedWork> m_work;
};

// Sets the nodes below node (whose path is path), levelsLeft levels deep, to checked, collecting
// the NV nodes set. False when the work was cut short.
bool passDown(CheckTreeView& tree, int node, const QString& path, int levelsLeft, bool checked,
              QStringList& nvPaths, LongWork& work) {
    if (levelsLeft == 0)
        return true;
    const NodeStore& store = tree.store();
    const int count = tree.childCount(node);
    for (int i = 0; i < count; ++i) {
        const int child = tree.child(node, i);
        tree.setChecked(child, checked);
        const bool nv = store.isNv(child - 1);
        const bool deeper = levelsLeft > 1 && tree.childCount(child) > 0;
        if (nv || deeper) {
            const QString childPath = path + u'\\' + store.text(child - 1);
            if (nv)
                nvPaths.append(childPath);
            if (deeper && !passDown(tree, child, childPath, levelsLeft - 1, checked, nvPaths, work))
                return false;
        }
        if (!work.step())
            return false;
    }
    return true;
}

} // namespace

// Every node set by one tick takes the ticked node's state, so its NV paths are all added or all
// removed, and the list can take them in one go.
void propagateNodeCheck(CheckTreeView& tree, int node, VerifiedNvTarget& target) {
    if (node < 1 || node > tree.nodeCount())
        return;
    const bool checked = tree.isChecked(node);
    const QString path = tree.fullPath(node);
    QStringList nvPaths;
    if (tree.store().isNv(node - 1))
        nvPaths.append(path);
    {
        const CheckTreeView::CheckBatch quiet(tree);
        LongWork work(tree);
        // Cut short, the nodes are gone and the list with them: nothing is left to add or remove.
        if (!passDown(tree, node, path, 3, checked, nvPaths, work))
            return;
    }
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
    const CheckTreeView::CheckBatch quiet(target);
    const int count = std::min(source.nodeCount(), target.nodeCount());
    for (int i = 1; i <= count; ++i)
        target.setChecked(i, source.isChecked(i));
}
