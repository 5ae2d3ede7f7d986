#pragma once
// The windows are designed at fixed sizes for a small face. A longer caption (another language) or
// a font the design did not foresee would be cut off at those sizes; instead the whole design grows
// by the one factor that lets every caption fit, and stays as designed where they all fit.

#include <QRect>

class QWidget;

namespace textfit {

// What a caption control (a label, option, check box, push button or frame title) needs to show
// its text whole; an empty size for any other control, or one without text.
QSize captionNeeds(const QWidget& control);

// The factor (1 or more) by which the window's controls, at their present geometry, must grow for
// every caption to fit. Controls outside the window's visible part are left out.
double growth(const QWidget& window);

// A design measure grown by the factor; unchanged at 1.
int grown(int measure, double factor);
QRect grown(const QRect& design, double factor);
QSize grown(const QSize& design, double factor);

// For a window whose controls are placed by hand once and never moved again: grows every control's
// geometry and the window's fixed size by growth(window). Returns the factor.
double growPlaced(QWidget& window);

} // namespace textfit
