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

// A file name as a message shows it: in double quotes, with every character that would act on a
// terminal rather than show (control characters, escape sequences, direction marks) written as
// \xHH or \u{HHHH}.
QString quotedFileName(const QString& path);

// pageText with every form target replaced by fileTitle and one CR LF appended.
QString savedPageText(const QString& pageText, const QString& fileTitle);

// The failure text for a page that ISO-8859-1 cannot carry, naming the NV whose row holds the
// first such character of the page (or the file name when it came from there); nothing when the
// page can be written. fileTitle is empty for the page as generated (no form target replaced).
// The lines are made only when a record or the file name holds such a character.
std::optional<QString> unencodableReason(const CompactPage& page, const QString& fileTitle);

struct SaveOutcome {
    bool ok = false;
    QString message; // what the user is told when it failed
};

// Saves page to path as Save As does. A regular file (or a new one) is replaced whole through a
// temporary file beside it, so a failure leaves an earlier file as it was; when the folder does
// not allow that temporary file, an existing file the user may write is written in place. A target
// that is no regular file (a pipe, a device) is written in place and never replaced. The message
// of a failure says whether an earlier file survived. progress (may be empty) hears the bytes
// written so far of the total, piece by piece. With waiting, the last wait for the disk happens
// on a thread of its own and waiting is called every few tens of milliseconds until it is over.
SaveOutcome savePage(const CompactPage& page, const QString& path,
                     const std::function<void(qint64 written, qint64 total)>& progress = {},
                     const std::function<void()>& waiting = {});

// Makes SIGTERM, SIGINT and SIGHUP remove the temporary file of a save under way before they end
// the program, for a program that has no handlers of its own for them.
void removeTemporaryOnSignals();

// Writes bytes to path by the rules of savePage.
SaveOutcome writePageFile(const QByteArray& bytes, const QString& path);

// A page's bytes handed over in pieces, in order: each piece goes to the PageWrite, and a write
// that fails (returns false) ends the handing over, which then returns false too.
using PageBytes = std::function<bool(const PageWrite& write)>;

// The same for bytes that come in pieces: a page too large to hold at once is written as it is made.
SaveOutcome writePageFile(const PageBytes& bytes, const QString& path,
                          const std::function<void()>& waiting = {});

} // namespace webpage
