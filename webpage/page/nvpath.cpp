/*
 * Splits text at a separator one segment at a time, using 1-based positions; each call moves
 * position past the separator it consumed, or sets it to -1 once the text is used up.
 */
#include "nvpath.h"

#include <algorithm>

namespace webpage {

QString parseBackwards(const QString& text, QChar separator, int& position) {
    if (position < 0) {
        position = -1;
        return {};
    }
    const int end = std::min<qsizetype>(position, text.size());
    // For "A\B" starting at 3, the separator is found at k=2, giving "B" with position 1; the next
    // call finds none and returns "A" with position -1.
    for (int k = end; k >= 1; --k) {
        if (text.at(k - 1) == separator) {
            const QString segment = text.mid(k, end - k);
            position = k - 1;
            return segment;
        }
    }
    position = -1;
    return text.left(end);
}

QString parseForwards(const QString& text, QChar separator, int& position) {
    if (position < 0) {
        position = -1;
        return {};
    }
    // A position of 0 reads as 1. For "A\B" starting at 1, this returns "A" with position 3, then
    // "B" with position -1.
    const int start = std::max(position, 1);
    const qsizetype found = text.indexOf(separator, start - 1);
    if (found >= 0) {
        const QString segment = text.mid(start - 1, found - (start - 1));
        position = int(found) + 2;
        return segment;
    }
    position = -1;
    return start - 1 < text.size() ? text.mid(start - 1) : QString();
}

} // namespace webpage
