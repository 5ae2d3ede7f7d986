#pragma once
// The wizard's two NV trees as one scan sink: the floating window's tree shows the main tree's
// nodes, so every node is added once and node i of one is node i of the other.

#include "networktreesink.h"

class CheckTreeView;

class TreeViewsSink : public NetworkTreeSink {
public:
    TreeViewsSink(CheckTreeView& mainTree, CheckTreeView& floatingTree);

    void clear() override;
    void addNode(const QString& relativeKey, const QString& key, const QString& text) override;

private:
    CheckTreeView& m_mainTree;
};
