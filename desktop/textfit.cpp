#include "textfit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace textfit {

QSize captionNeeds(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        if (label->text().isEmpty())
            return {};
        if (label->wordWrap())
            return QSize(0, label->heightForWidth(label->width()));
        return label->sizeHint();
    }
    // An option or a check box: the style's hint is as wide as the mark and text need, and a
    // pixel or two higher than either, for the focus frame; the mark and the text are what must fit.
    const auto marked = [&control](const QAbstractButton& button, QStyle::PixelMetric mark) {
        if (button.text().isEmpty())
            return QSize();
        const int height =
            std::max(button.fontMetrics().height(), button.style()->pixelMetric(mark, nullptr, &control));
        return QSize(button.sizeHint().width(), height);
    };
    if (const auto* option = qobject_cast<const QRadioButton*>(&control))
        return marked(*option, QStyle::PM_ExclusiveIndicatorHeight);
    if (const auto* box = qobject_cast<const QCheckBox*>(&control))
        return marked(*box, QStyle::PM_IndicatorHeight);
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        // The style's hint of a push button has a least width far beyond a short caption: what
        // must fit is the text inside the bevel's margins.
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        if (text.isEmpty())
            return {};
        QStyleOptionButton option;
        option.initFrom(button);
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QSize bevel = button->size() - contents.size();
        const QFontMetrics metrics = button->fontMetrics();
        return QSize(metrics.horizontalAdvance(text), metrics.height()) + bevel;
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(&control)) {
        if (frame->title().isEmpty())
            return {};
        const QFontMetrics metrics = frame->fontMetrics();
        return QSize(metrics.horizontalAdvance(frame->title()) + 16, metrics.height());
    }
    return {};
}

double growth(const QWidget& window) {
    double factor = 1.0;
    const QRect inside = window.rect();
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (control->isWindow() || control->window() != &window || control->width() <= 0 ||
            control->height() <= 0)
            continue;
        if (!inside.intersects(QRect(control->mapTo(&window, QPoint(0, 0)), control->size())))
            continue;
        // A control inside a layout gets the room its layout gives it; the layout's own hints
        // size it.
        if (control->parentWidget() && control->parentWidget()->layout())
            continue;
        const QSize needs = captionNeeds(*control);
        if (needs.width() <= 0 && needs.height() <= 0)
            continue;
        factor = std::max(
            {factor, double(needs.width()) / control->width(), double(needs.height()) / control->height()});
    }
    // A little over, so that rounding the grown measures never leaves a caption a pixel short.
    return factor > 1.0 ? factor * 1.02 : 1.0;
}

int grown(int measure, double factor) {
    return factor == 1.0 ? measure : int(std::lround(measure * factor));
}

QRect grown(const QRect& design, double factor) {
    if (factor == 1.0)
        return design;
    return QRect(grown(design.x(), factor), grown(design.y(), factor), grown(design.width(), factor),
                 grown(design.height(), factor));
}

QSize grown(const QSize& design, double factor) {
    return QSize(grown(design.width(), factor), grown(design.height(), factor));
}

double growPlaced(QWidget& window) {
    const double factor = growth(window);
    if (factor == 1.0)
        return factor;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->isWindow() || (control->parentWidget() && control->parentWidget()->layout()))
            continue;
        control->setGeometry(grown(control->geometry(), factor));
    }
    if (window.minimumSize() == window.maximumSize())
        window.setFixedSize(grown(window.size(), factor));
    else
        window.resize(grown(window.size(), factor));
    return factor;
}

} // namespace textfit
