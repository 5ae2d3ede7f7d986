#pragma once
// Names from the network database are shown exactly as stored. A label or tooltip takes text that
// looks like HTML ("Hall <b>East</b>", "&lt;A&gt;") for rich text; these keep it plain.

#include <QString>

class QLabel;

namespace plaintext {

// The label shows its text as written, whatever it holds.
void makePlain(QLabel& label);
// A tooltip text that shows text as written, on one line per line of text.
QString toolTip(const QString& text);

} // namespace plaintext
