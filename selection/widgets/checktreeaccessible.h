#pragma once
// What an assistive technology (a screen reader over AT-SPI) sees of a CheckTreeView. Qt's own
// item-view bridge offers no check box on a cell, and its "Toggle" selects the row: here every
// node's cell is checkable, says whether it is ticked, and its toggle action ticks it as Space
// does, so that the view raises nodeCheck and the tick propagates. A change of a node's check state
// is announced on its cell, whoever made it.
//
// The tree's children follow Qt's own item-view numbering, which the view's focus and selection
// events use: child 0 is the column header (there even while hidden), then one cell per row shown
// (rows inside a closed branch are not), top to bottom.

#include <QList>
#include <QModelIndex>

class CheckTreeView;
class QAccessibleInterface;
class QObject;
class QString;

namespace checktreeaccessible {

// Makes every CheckTreeView's accessible interface this one. Once per process is enough; more
// calls do nothing.
void install();

// The view's check states from topLeft to bottomRight (one parent) changed: announces it on the
// cells an assistive technology may read. Does nothing while no assistive technology listens.
void announceChecks(CheckTreeView& view, const QModelIndex& topLeft, const QModelIndex& bottomRight,
                    const QList<int>& roles);

// The column header's text, for the one column of nodes.
QString headerText();

} // namespace checktreeaccessible
