#pragma once
// Reading tags back out of a page: the inverse of buildWebTag. The check and the preview server
// share it, so both see a page exactly as the device's web server would.

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

#include "nvtaginfo.h"

namespace webpage {

struct ParsedTag {
    bool textField = false; // FUNC=TextField (TYPE=text); ShowValue otherwise
    QString type;           // the TYPE attribute as written, empty when there is none
    bool elsewhere = false; // an "NVE_" symbol; "NVL_" otherwise
    QString symbol;         // everything after "SYMBOL=", as the input field is named
    // nvName for a Tavik symbol; subnetId to nvLength (the twelve keys) for an elsewhere one.
    NvTagInfo fields;
};

// One tag text, from "<OrvaneWeb" to "</OrvaneWeb>". The error text says what is wrong when the
// tag cannot be read back.
struct TagParse {
    std::optional<ParsedTag> tag;
    QString error;
};
TagParse parseWebTag(QStringView text);

// The tag as the builder writes it again from what was read.
QString rebuildWebTag(const ParsedTag& tag);

// A tag found in a page. offset and length are in characters of the page text, which for a page
// read as ISO-8859-1 are its bytes.
struct PageTag {
    qsizetype offset = 0;
    qsizetype length = 0;
    int line = 0; // 1-based
    QString text;
    TagParse parse;
};

// Every "<OrvaneWeb ...></OrvaneWeb>" of the page, in page order. The symbol runs to the first
// "></OrvaneWeb>", since a Tavik NV name may hold spaces and angle brackets; an opening without a
// closing is reported as a tag that cannot be read, up to the end of its line.
std::vector<PageTag> findWebTags(const QString& page);

// The name the generator writes beside a tag: the formatted row's name cell ("subsystem\device\NV")
// or the raw row's line above ("NV"). Nothing when the page does not show one there.
struct NameBeside {
    QString text;
    bool fullPath = false; // a formatted row's subsystem, device and NV names
};
std::optional<NameBeside> nameBesideTag(const QString& page, const PageTag& tag);

} // namespace webpage
