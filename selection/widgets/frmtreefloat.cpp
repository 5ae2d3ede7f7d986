#include "frmtreefloat.h"

#include "checktreeview.h"
#include "focusdecoy.h"
#include "textfit.h"
#include "twips.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPushButton>

#include <algorithm>

namespace {
// Design measures, twips.
constexpr int OuterWidth = 4920;
constexpr int OuterHeight = 2750;
constexpr int UnFloatWidth = 735;
constexpr int UnFloatHeight = 230;
constexpr int TreeWidthMargin = 100;
constexpr int TreeHeightMargin = 350;
constexpr int UnFloatRightMargin = 380;
constexpr int UnFloatTop = 30;
} // namespace

FrmTreeFloat::FrmTreeFloat(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dummyFocus(new FocusDecoy(QStringLiteral("df"), this))
    , m_unFloat(new QPushButton(tr("Un-float"), this))
    , m_tree(new CheckTreeView(this)) {
    setObjectName(QStringLiteral("frmTreeFloat"));
    setWindowTitle(tr("Network variables to include in HTML webpage creation"));

    m_dummyFocus->setObjectName(QStringLiteral("cmdDummyFocus"));
    m_dummyFocus->setGeometry(twips::toPixels(0, -2160, 255, 255));
    m_unFloat->setObjectName(QStringLiteral("cmdUnFloat"));
    m_unFloat->setGeometry(twips::toPixels(4080, 2200, UnFloatWidth, UnFloatHeight));
    m_tree->setObjectName(QStringLiteral("tvwZervoNetwork"));
    m_tree->setGeometry(twips::toPixels(0, 0, 4815, 2415));
    m_unFloat->raise(); // lies over the tree's top right corner
    for (QPushButton* button : {m_dummyFocus, m_unFloat}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    setTabOrder(m_dummyFocus, m_unFloat);
    setTabOrder(m_unFloat, m_tree);

    m_unFloat->installEventFilter(this);
    // A screen reader's Press clicks the button without moving the focus onto it; a click by the
    // pointer or by Tab has docked the tree on the focus already, and the window is hidden.
    connect(m_unFloat, &QPushButton::clicked, this, [this] {
        if (isVisible())
            emit unFloatRequested();
    });
    resize(twips::toPixelsX(OuterWidth), twips::toPixelsY(OuterHeight));
}

void FrmTreeFloat::setOuterSize(const QSize& outer) {
    const QSize frame = frameGeometry().size() - size();
    resize(std::max(0, outer.width() - frame.width()), std::max(0, outer.height() - frame.height()));
    m_pendingOuterSize = frameKnown() ? QSize() : outer;
}

bool FrmTreeFloat::frameKnown() const {
    return frameGeometry() != geometry();
}

void FrmTreeFloat::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (isVisible())
        emit unFloatRequested();
}

bool FrmTreeFloat::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The window manager's frame arrives with a move of the window's inside.
    if (event->type() == QEvent::Move && frameKnown()) {
        if (m_pendingOuterSize.isValid())
            setOuterSize(m_pendingOuterSize);
        layoutControls();
    }
    return handled;
}

bool FrmTreeFloat::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_unFloat && event->type() == QEvent::FocusIn) {
        m_dummyFocus->setFocus(Qt::OtherFocusReason);
        emit unFloatRequested();
    }
    return QWidget::eventFilter(watched, event);
}

void FrmTreeFloat::layoutControls() {
    const QRect outer = frameGeometry();
    const int w = twips::fromPixelsX(outer.width());
    const int h = twips::fromPixelsY(outer.height());
    m_tree->resize(twips::toPixelsX(std::max(0, w - TreeWidthMargin)),
                   twips::toPixelsY(std::max(0, h - TreeHeightMargin)));
    // A caption longer than the design widens the button to its left; its right edge stays.
    const QSize design(twips::toPixelsX(UnFloatWidth), twips::toPixelsY(UnFloatHeight));
    m_unFloat->resize(design);
    m_unFloat->resize(design.expandedTo(textfit::captionNeeds(*m_unFloat)));
    m_unFloat->move(twips::toPixelsX(w - UnFloatWidth - UnFloatRightMargin) -
                        (m_unFloat->width() - design.width()),
                    twips::toPixelsY(UnFloatTop));
}

void FrmTreeFloat::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

// The tree takes the focus, so that the keys work on it at once; on the hidden "df" the first
// arrow key would move the focus on to "Un-float" and dock the tree.
void FrmTreeFloat::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layoutControls();
    m_tree->setFocus(Qt::OtherFocusReason);
}
