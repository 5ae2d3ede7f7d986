/*
 * Builds the find bar's controls in two rows and turns their clicks and keys into the bar's own
 * signals: text changed, previous, next, tick all and close. The bar itself searches nothing. Its
 * owner feeds the results back through showCount, which writes the match count and enables "Tick
 * all matches" only when there are matches, and through showTicking, which holds that button
 * pressed while the ticking runs.
 */
#include "treefindbar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands back the same widget, so each control can be built inside the
// constructor's initializer list.
template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton* smallButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    // Tab focus only: a click on the button leaves the focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The tree is about 320 pixels wide: moving and closing take a glyph each, with the words in
// their tool tips.
QToolButton* glyphButton(Qt::ArrowType arrow, const QString& tip, const char* name, QWidget* parent) {
    auto* button = named(new QToolButton(parent), name);
    button->setArrowType(arrow);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TreeFindBar::TreeFindBar(QWidget* parent)
    : QFrame(parent)
    , m_txtFind(named(new QLineEdit(this), "txtFind"))
    , m_lblFindCount(named(new QLabel(this), "lblFindCount"))
    , m_cmdFindPrevious(glyphButton(Qt::UpArrow, tr("Previous match (Shift+Enter)"), "cmdFindPrevious", this))
    , m_cmdFindNext(glyphButton(Qt::DownArrow, tr("Next match (Enter)"), "cmdFindNext", this))
    , m_cmdTickAllMatches(smallButton(tr("Tick all matches"), "cmdTickAllMatches", this))
    , m_cmdCloseFind(glyphButton(Qt::NoArrow, tr("Close (Esc)"), "cmdCloseFind", this)) {
    setObjectName(QStringLiteral("fraFind"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_txtFind->setPlaceholderText(tr("Find NV, device or subsystem"));
    m_txtFind->setClearButtonEnabled(true);
    m_txtFind->installEventFilter(this);
    m_lblFindCount->setTextFormat(Qt::PlainText);

    // With no arrow set, the tool button draws this text as its glyph.
    m_cmdCloseFind->setText(QStringLiteral("\u2715"));

    // Two rows, so that the text field keeps a useful width beside the tree's narrow frame.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addWidget(m_txtFind, 1);
    top->addWidget(m_cmdFindPrevious);
    top->addWidget(m_cmdFindNext);
    top->addWidget(m_cmdCloseFind);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(3);
    bottom->addWidget(m_lblFindCount, 1);
    bottom->addWidget(m_cmdTickAllMatches);
    rows->addLayout(top);
    rows->addLayout(bottom);
    // Tab reads the bar as it is laid out: the top row to its closing glyph, then the bottom row.
    setTabOrder(m_cmdFindNext, m_cmdCloseFind);
    setTabOrder(m_cmdCloseFind, m_cmdTickAllMatches);

    connect(m_txtFind, &QLineEdit::textChanged, this, &TreeFindBar::textChanged);
    connect(m_cmdFindPrevious, &QPushButton::clicked, this, &TreeFindBar::previousRequested);
    connect(m_cmdFindNext, &QPushButton::clicked, this, &TreeFindBar::nextRequested);
    connect(m_cmdTickAllMatches, &QPushButton::clicked, this, &TreeFindBar::tickAllRequested);
    connect(m_cmdCloseFind, &QPushButton::clicked, this, &TreeFindBar::closeRequested);
}

// current counts from 0, so current 2 with total 5 shows "3 of 5". When searched is false the
// label is blank whatever total is, but the button still follows total.
void TreeFindBar::showCount(qsizetype current, qsizetype total, bool searched) {
    if (!searched)
        m_lblFindCount->clear();
    else if (total == 0)
        m_lblFindCount->setText(tr("No matches"));
    else
        m_lblFindCount->setText(tr("%1 of %2").arg(current + 1).arg(total));
    m_cmdTickAllMatches->setEnabled(total > 0);
}

// Enter and Shift+Enter in the text field move between the matches.
bool TreeFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_txtFind && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return is the main keyboard's key and Enter is the keypad's; both count.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                emit previousRequested();
            else
                emit nextRequested();
            // Returning true keeps the key from the line edit, so it never reaches the edit's own
            // Return handling.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TreeFindBar::keyPressEvent(QKeyEvent* event) {
    // An Escape that reaches the frame closes the bar, whether it was typed on the frame or passed
    // up from one of its controls; other keys go on to QFrame.
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TreeFindBar::showTicking(bool ticking) {
    // repaint draws at once rather than on a later pass of the event loop, so the pressed look
    // shows before the ticking work begins.
    m_cmdTickAllMatches->setDown(ticking);
    m_cmdTickAllMatches->repaint();
}
