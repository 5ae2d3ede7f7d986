#pragma once
// A button that only holds the focus, off the visible part of its window, so that no real control
// looks focused; Tab may still pass through it. An assistive technology is told it is neither
// shown nor focusable: no user can see or reach it, and a screen reader would announce it.

#include <QPushButton>

class FocusDecoy : public QPushButton {
    Q_OBJECT
public:
    FocusDecoy(const QString& text, QWidget* parent);
};
