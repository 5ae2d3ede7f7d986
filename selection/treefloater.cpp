/*
 * Moves the check tree between the main window and a floating window, copying the ticks across at
 * each hand-over, since the two trees are kept in step only then. Floating places the window at a
 * twips offset from the main window's outer corner and sizes it; an unfloat request from the
 * window copies back and swaps visibility.
 */
#include "treefloater.h"

#include "checktreeview.h"
#include "frmtreefloat.h"
#include "propagation.h"
#include "twips.h"

#include <algorithm>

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
    // Takes the focus off the main tree before it is hidden.
    m_mainDummyFocus.setFocus(Qt::OtherFocusReason);

    const QRect mainOuter = m_mainWindow.frameGeometry();
    m_floatWindow.move(mainOuter.left() + twips::toPixelsX(1830), mainOuter.top() + twips::toPixelsY(350));
    placeOuterSize();

    m_mainTree.hide();
    m_floatWindow.show();
    placeOuterSize(); // the frame is known only once the window has been shown
    m_floatWindow.raise();
    m_floatWindow.activateWindow();
}

// The designed size is the window's outer size, frame included.
void TreeFloater::placeOuterSize() {
    // The clamp keeps a frame larger than the design from giving a negative size.
    const QSize frame = m_floatWindow.frameGeometry().size() - m_floatWindow.size();
    m_floatWindow.resize(std::max(0, twips::toPixelsX(4920) - frame.width()),
                         std::max(0, twips::toPixelsY(2750) - frame.height()));
}

void TreeFloater::unfloatTree() {
    copyNodeChecks(*m_floatWindow.tree(), m_mainTree);
    m_floatWindow.hide();
    m_mainTree.show();
}

bool TreeFloater::isFloating() const {
    return m_floatWindow.isVisible();
}
