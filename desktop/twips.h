#pragma once
// Window sizes and places are kept in twips, as the windows were designed; one conversion
// to pixels (1440 twips an inch over the screen's logical DPI: 15 twips a pixel at 96 dpi).

#include <QRect>

namespace twips {

double twipsPerPixelX();
double twipsPerPixelY();
int toPixelsX(int twips);
int toPixelsY(int twips);
int fromPixelsX(int pixels);
int fromPixelsY(int pixels);
// A rectangle designed as (left, top, width, height) in twips.
QRect toPixels(int left, int top, int width, int height);

} // namespace twips
