/*
 * Sends scan nodes only to the main tree; the constructor makes the floating tree show those same
 * nodes.
 */
#include "treeviewssink.h"

#include "checktreeview.h"

TreeViewsSink::TreeViewsSink(CheckTreeView& mainTree, CheckTreeView& floatingTree)
    : m_mainTree(mainTree) {
    floatingTree.showNodesOf(mainTree);
}

void TreeViewsSink::clear() {
    m_mainTree.clearNodes();
}

void TreeViewsSink::addNode(const QString& relativeKey, const QString& key, const QString& text) {
    m_mainTree.addNode(relativeKey, key, text);
}
