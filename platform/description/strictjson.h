#pragma once
// The checks Qt's JSON reader cannot make, run before it reads a description: a key twice in
// one object, a raw control character or a lone surrogate in a text, nesting without bound.

#include <QByteArray>

#include "description.h"

namespace objectserver::detail {

// JSON nesting (objects and arrays) a description may reach; the deepest subsystem allowed needs
// well under half of it.
inline constexpr int MaxJsonNesting = 256;

// "line 3, column 14" for a byte offset into the text.
QString lineAndColumn(const QByteArray& json, qsizetype offset);

// Throws DescriptionError for the first problem, located by its path ("networks[0].name") and,
// where the reader knows it, by line and column.
void checkStrictJson(const QByteArray& json);

} // namespace objectserver::detail
