/*
 * Converts twip measures to pixels and back from the primary screen's logical DPI, read on every
 * call, or 96 when there is no screen or it reports none; each result rounds to the nearest whole
 * unit.
 */
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace twips {

namespace {
double dpi(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0;
    const double d = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return d > 0 ? d : 96.0;
}
int round(double v) {
    return int(std::lround(v));
}
} // namespace

double twipsPerPixelX() {
    return 1440.0 / dpi(true);
}
double twipsPerPixelY() {
    return 1440.0 / dpi(false);
}
// At 96 dpi, 100 twips gives 100 / 15 = 6.67, so 7 pixels.
int toPixelsX(int t) {
    return round(t / twipsPerPixelX());
}
int toPixelsY(int t) {
    return round(t / twipsPerPixelY());
}
int fromPixelsX(int p) {
    return round(p * twipsPerPixelX());
}
int fromPixelsY(int p) {
    return round(p * twipsPerPixelY());
}
QRect toPixels(int left, int top, int width, int height) {
    return QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

} // namespace twips
