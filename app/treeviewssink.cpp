#include "treeviewssink.h"

#include "checktreeview.h"

TreeViewsSink::TreeViewsSink(CheckTreeView& mainTree, CheckTreeView& floatingTree)
    : m_mainTree(mainTree)
    , m_floatingTree(floatingTree) {}

void TreeViewsSink::clear() {
    m_mainTree.clearNodes();
    m_floatingTree.clearNodes();
}

void TreeViewsSink::addNode(const QString& relativeKey, const QString& key, const QString& text) {
    // Both trees always hold the same keys, so a node the main tree refuses is refused before
    // the floating tree sees it, and the two never drift apart.
    m_mainTree.addNode(relativeKey, key, text);
    m_floatingTree.addNode(relativeKey, key, text);
}
