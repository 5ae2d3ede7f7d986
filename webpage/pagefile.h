#pragma once
// The saved copy of a page: the form posts back to the saved file itself, one CR LF more at the
// end, ISO-8859-1 bytes (the charset the formatted page declares), written all or nothing where
// the file system allows it.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include "pagegenerator.h"

namespace webpage {

// pageText with every form target replaced by fileTitle and one CR LF appended.
QString savedPageText(const QString& pageText, const QString& fileTitle);

// The failure text for a page that ISO-8859-1 cannot carry, naming the NV whose row holds the
// first such character of the page (or the file name when it came from there); nothing when the
// page can be written. fileTitle is empty for the page as generated (no form target replaced).
std::optional<QString> unencodableReason(const GeneratedPage& page, const QString& fileTitle);
// The same for a page made as a stream; its lines are made again only when a record holds such a
// character (or the file name does).
std::optional<QString> unencodableReason(const PageStream& stream, const QString& fileTitle);

struct SaveOutcome {
    bool ok = false;
    QString message; // what the user is told when it failed
};

// Saves page to path as Save As does. A regular file (or a new one) is replaced whole through a
// temporary file beside it, so a failure leaves an earlier file as it was; when the folder does
// not allow that temporary file, an existing file the user may write is written in place. A target
// that is no regular file (a pipe, a device) is written in place and never replaced. The message
// of a failure says whether an earlier file survived.
SaveOutcome savePage(const GeneratedPage& page, const QString& path);

// Writes bytes to path by the rules of savePage.
SaveOutcome writePageFile(const QByteArray& bytes, const QString& path);

// A page's bytes handed over in pieces, in order: each piece goes to write, and a write that fails
// (returns false) ends the handing over, which then returns false too.
using PageWrite = std::function<bool(QByteArrayView piece)>;
using PageBytes = std::function<bool(const PageWrite& write)>;

// The same for bytes that come in pieces: a page too large to hold at once is written as it is made.
SaveOutcome writePageFile(const PageBytes& bytes, const QString& path);

// The ISO-8859-1 bytes of a stream whose isLatin1() holds: with a fileTitle as savedPageText makes
// them, without one as the page is generated.
PageBytes pageBytes(const PageStream& stream, const std::optional<QString>& fileTitle);

// Saves the stream's page to path as savePage saves a generated page, with the same messages.
SaveOutcome saveStream(const PageStream& stream, const QString& path);

} // namespace webpage
