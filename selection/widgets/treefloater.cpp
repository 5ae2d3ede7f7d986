/*
 * Moves the NV tree into a separate window and back by copying the node checks to the tree about
 * to be shown, then swapping which of the two is visible. The floating window's own
 * unFloatRequested signal is wired to unfloatTree, and whether the tree floats is read from that
 * window's visibility, with no flag of its own.
 */
#include "treefloater.h"

#include "checktreeview.h"
#include "frmtreefloat.h"
#include "propagation.h"
#include "twips.h"

TreeFloater::TreeFloater(CheckTreeView& mainTree, QWidget& mainDummyFocus, QWidget& mainWindow,
                         FrmTreeFloat& floatWindow, QObject* parent)
    : QObject(parent)
    , m_mainTree(mainTree)
    , m_mainDummyFocus(mainDummyFocus)
    , m_mainWindow(mainWindow)
    , m_floatWindow(floatWindow) {
    connect(&m_floatWindow, &FrmTreeFloat::unFloatRequested, this, &TreeFloater::unfloatTree);
}

void TreeFloater::floatTree() {
    copyNodeChecks(m_mainTree, *m_floatWindow.tree());
    // Focus leaves the main tree before that tree is hidden.
    m_mainDummyFocus.setFocus(Qt::OtherFocusReason);

    const QRect mainOuter = m_mainWindow.frameGeometry();
    m_floatWindow.move(mainOuter.left() + twips::toPixelsX(1830), mainOuter.top() + twips::toPixelsY(350));
    // The designed size is the window's outer size, frame included.
    const QSize outer(twips::toPixelsX(4920), twips::toPixelsY(2750));
    m_floatWindow.setOuterSize(outer);

    m_mainTree.hide();
    m_floatWindow.show();
    m_floatWindow.setOuterSize(outer);
    m_floatWindow.raise();
    m_floatWindow.activateWindow();
}

void TreeFloater::unfloatTree() {
    copyNodeChecks(*m_floatWindow.tree(), m_mainTree);
    m_floatWindow.hide();
    m_mainTree.show();
}

bool TreeFloater::isFloating() const {
    return m_floatWindow.isVisible();
}
