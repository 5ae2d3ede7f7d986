#include "plaintext.h"

#include <QLabel>

namespace plaintext {

void makePlain(QLabel& label) {
    label.setTextFormat(Qt::PlainText);
}

QString toolTip(const QString& text) {
    if (text.isEmpty())
        return {};
    // A tooltip has no text format of its own: escaped rich text is the only way to keep it plain.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace plaintext
