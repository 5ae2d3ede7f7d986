#pragma once
// What a tick does: the new state goes down exactly three levels below the ticked node, and every
// NV node (the only nodes with an empty key) whose state is set on the way is added to or removed
// from the verified list. Deeper nodes and ancestors are left alone.

#include <QMetaObject>

class CheckTreeView;
class VerifiedNvTarget;

void propagateNodeCheck(CheckTreeView& tree, int node, VerifiedNvTarget& target);

// The node-check handler of a tree: every nodeCheck of tree runs propagateNodeCheck into target
// (fMain's list, for both trees), and a run of node checks (all the matches of a search) holds
// the target's additions until it ends. target must outlive the tree.
QMetaObject::Connection connectNodeCheck(CheckTreeView& tree, VerifiedNvTarget& target);

// Node i of target takes the check state of node i of source (both trees hold the same nodes in
// the same order; should one hold more, the extra nodes are left alone). Raises no nodeCheck.
void copyNodeChecks(const CheckTreeView& source, CheckTreeView& target);
