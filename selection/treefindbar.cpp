/*
 * Builds the find bar, a row holding the text field, the match count and the Previous, Next, Tick
 * all and Close buttons, and turns their input into the bar's own signals without searching
 * anything itself. The owner answers textChanged and the request signals, and reports back through
 * showCount. Keys are handled in three places: Enter in the field by the event filter, and Escape
 * by event and keyPressEvent.
 */
#include "treefindbar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Returns the widget it names, so that creating and naming fit in one member initializer.
template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton* smallButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = named(new QPushButton(caption, parent), name);
    // Not auto-default, so Enter in an enclosing dialog never presses it; tab focus only, so a
    // click leaves the focus where it was.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

TreeFindBar::TreeFindBar(QWidget* parent)
    : QFrame(parent)
    , m_txtFind(named(new QLineEdit(this), "txtFind"))
    , m_lblFindCount(named(new QLabel(this), "lblFindCount"))
    , m_cmdFindPrevious(smallButton(QStringLiteral("Previous"), "cmdFindPrevious", this))
    , m_cmdFindNext(smallButton(QStringLiteral("Next"), "cmdFindNext", this))
    , m_cmdTickAllMatches(smallButton(QStringLiteral("Tick all matches"), "cmdTickAllMatches", this))
    , m_cmdCloseFind(smallButton(QStringLiteral("Close"), "cmdCloseFind", this)) {
    setObjectName(QStringLiteral("fraFind"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_txtFind->setPlaceholderText(QStringLiteral("Find NV, device or subsystem"));
    m_txtFind->setClearButtonEnabled(true);
    // Lets the bar see the field's key presses before the line edit handles Enter itself.
    m_txtFind->installEventFilter(this);
    m_lblFindCount->setTextFormat(Qt::PlainText);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(3);
    row->addWidget(m_txtFind, 1);
    row->addWidget(m_lblFindCount);
    row->addWidget(m_cmdFindPrevious);
    row->addWidget(m_cmdFindNext);
    row->addWidget(m_cmdTickAllMatches);
    row->addWidget(m_cmdCloseFind);

    connect(m_txtFind, &QLineEdit::textChanged, this, &TreeFindBar::textChanged);
    connect(m_cmdFindPrevious, &QPushButton::clicked, this, &TreeFindBar::previousRequested);
    connect(m_cmdFindNext, &QPushButton::clicked, this, &TreeFindBar::nextRequested);
    connect(m_cmdTickAllMatches, &QPushButton::clicked, this, &TreeFindBar::tickAllRequested);
    connect(m_cmdCloseFind, &QPushButton::clicked, this, &TreeFindBar::closeRequested);
}

void TreeFindBar::showCount(qsizetype current, qsizetype total, bool searched) {
    // current is zero-based: current 2 with total 7 reads "3 of 7".
    if (!searched)
        m_lblFindCount->clear();
    else if (total == 0)
        m_lblFindCount->setText(QStringLiteral("No matches"));
    else
        m_lblFindCount->setText(QStringLiteral("%1 of %2").arg(current + 1).arg(total));
    // Follows total alone, not searched: Tick all is enabled only while at least one match exists.
    m_cmdTickAllMatches->setEnabled(total > 0);
}

// Esc belongs to the bar while it has the focus, not to a window's shortcut for the same key.
bool TreeFindBar::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Escape arrive as an ordinary key press, which ends in
        // keyPressEvent, instead of firing the shortcut.
        event->accept();
        return true;
    }
    return QFrame::event(event);
}

// Enter and Shift+Enter in the text field move between the matches.
bool TreeFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_txtFind && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                emit previousRequested();
            else
                emit nextRequested();
            // Consumed, so the line edit never acts on this Enter itself.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TreeFindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    QFrame::keyPressEvent(event);
}
