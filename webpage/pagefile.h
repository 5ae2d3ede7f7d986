#pragma once
// The saved copy of a page: the form posts back to the saved file itself, one CR LF more at the
// end, ISO-8859-1 bytes (the charset the formatted page declares), written all or nothing.

#include <QByteArray>
#include <QString>

#include <optional>

#include "pagegenerator.h"

namespace webpage {

// pageText with every form target replaced by fileTitle and one CR LF appended.
QString savedPageText(const QString& pageText, const QString& fileTitle);

// The failure text for a page that ISO-8859-1 cannot carry, naming the NV that holds the first
// such character (or the file name when it lies there); nothing when the text can be written.
std::optional<QString> unencodableReason(const GeneratedPage& page, const QString& savedText,
                                         const QString& fileTitle);

struct SaveOutcome {
    bool ok = false;
    QString message; // what the user is told when it failed
};

// Saves page to path as Save As does. On failure nothing is written and an earlier file of that
// name stays as it was.
SaveOutcome savePage(const GeneratedPage& page, const QString& path);

} // namespace webpage
