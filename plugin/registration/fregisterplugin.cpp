#include "fregisterplugin.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "registration.h"
#include "textfit.h"
#include "twips.h"

fRegisterPlugIn::fRegisterPlugIn(QWidget* wizard)
    : QWidget(wizard, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , m_wizard(wizard) {
    setObjectName(QStringLiteral("fRegisterPlugIn"));
    setWindowTitle(tr("Windows Registry Keys"));
    // The close box unloads the window; the button only hides it.
    setAttribute(Qt::WA_DeleteOnClose);
    const QSize size(twips::toPixelsX(2295), twips::toPixelsY(1335));
    setFixedSize(size);

    const auto button = [this](const char* name, const QString& text, int top) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twips::toPixels(120, top, 2055, 375));
        return b;
    };
    QPushButton* bRegister = button("bRegister", tr("&Register Plug-in"), 120);
    QPushButton* bDeregister = button("bDeregister", tr("&Deregister Plug-in"), 480);
    QPushButton* bExit = button("bExit", tr("&Back to Wizard Interface"), 840);
    connect(bRegister, &QPushButton::clicked, this, &fRegisterPlugIn::bRegister_Click);
    connect(bDeregister, &QPushButton::clicked, this, &fRegisterPlugIn::bDeregister_Click);
    connect(bExit, &QPushButton::clicked, this, &fRegisterPlugIn::bExit_Click);
    m_buttons = {bRegister, bDeregister, bExit};
    m_bExit = bExit; // the window's cancel button (Esc)

    // Centred on the screen when loaded, with its own size.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    }
}

// A tool window shares the shortcuts of the window it belongs to: the wizard's Esc and Alt keys
// would be taken for the same keys of this window, and Qt then runs neither or moves the focus to
// the wizard's button. While this window is active, Esc and every Alt key are its own.
bool fRegisterPlugIn::event(QEvent* event) {
    // The wizard gives the window its font after making it: the captions are measured before it
    // first shows, and a caption longer than the design grows the window, centred again.
    if (event->type() == QEvent::Polish && textfit::growPlaced(*this) > 1.0) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) ||
            key->modifiers() == Qt::AltModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void fRegisterPlugIn::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_bExit->click();
        return;
    }
    if (event->modifiers() == Qt::AltModifier) {
        const QKeySequence pressed(event->keyCombination());
        for (QPushButton* button : m_buttons) {
            if (button->isEnabled() && QKeySequence::mnemonic(button->text()) == pressed) {
                button->setFocus(Qt::ShortcutFocusReason);
                button->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void fRegisterPlugIn::bRegister_Click() {
    registration::registerPlugIn(true, this);
}

void fRegisterPlugIn::bDeregister_Click() {
    registration::deregisterPlugIn(true, this);
}

void fRegisterPlugIn::bExit_Click() {
    hide();
    if (m_wizard)
        m_wizard->show();
}
