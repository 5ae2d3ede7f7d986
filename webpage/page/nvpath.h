#pragma once
// Splitting an NV path ("Floor1\Gateway\SpaceTemp") into its names. Positions are 1-based, as in the
// wizard's text controls; -1 marks a text that is used up, and splitting from -1 yields nothing.

#include <QChar>
#include <QString>

namespace webpage {

// The segment that ends at position, reading leftwards to the previous separator. position moves
// to the character before that separator, or to -1 when none is left.
QString parseBackwards(const QString& text, QChar separator, int& position);

// The segment that starts at position, reading rightwards to the next separator. position moves
// to the character after that separator, or to -1 when none is left.
QString parseForwards(const QString& text, QChar separator, int& position);

inline constexpr QChar nvPathSeparator = u'\\';

} // namespace webpage
