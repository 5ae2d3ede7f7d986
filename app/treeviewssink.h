#pragma once
// The wizard's two NV trees as one scan sink: every node goes to the main tree and to the
// floating window's tree, so node i of one is node i of the other.

#include "networktreesink.h"

class CheckTreeView;

class TreeViewsSink : public NetworkTreeSink {
public:
    TreeViewsSink(CheckTreeView& mainTree, CheckTreeView& floatingTree);

    void clear() override;
    void addNode(const QString& relativeKey, const QString& key, const QString& text) override;

private:
    CheckTreeView& m_mainTree;
    CheckTreeView& m_floatingTree;
};
