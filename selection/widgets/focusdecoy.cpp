/*
 * Gives each FocusDecoy its own accessibility interface, which reports the button as invisible,
 * offscreen, unfocused and not focusable, with no actions to press.
 */
#include "focusdecoy.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class DecoyAccessible : public QAccessibleWidget {
public:
    explicit DecoyAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.offscreen = true;
        s.focusable = false;
        s.focused = false;
        return s;
    }
    QStringList actionNames() const override { return {}; }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    // Any other class, or a null object, gets null, so Qt falls back to its other factories and
    // its defaults.
    if (className == QLatin1String("FocusDecoy") && object && object->isWidgetType())
        return new DecoyAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

FocusDecoy::FocusDecoy(const QString& text, QWidget* parent)
    : QPushButton(parent) {
    // The factory is installed once per process, by the first decoy built, because the static's
    // initializer runs only then.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    // After the factory: the text's change is the first thing that asks for the interface.
    setText(text);
}
