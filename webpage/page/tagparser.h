#pragma once
// Reading tags back out of a page: the inverse of buildWebTag. The check and the preview server
// share it, so both see a page exactly as the device's web server would.

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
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
    // Shared and apart from the record, so that a page of many tags (or of many that cannot be
    // read) holds little for each.
    std::shared_ptr<const ParsedTag> tag;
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
// closing is reported as a tag that cannot be read, up to the end of its line. Each character of
// the page is looked at a bounded number of times, however the tags and lines fall.
std::vector<PageTag> findWebTags(const QString& page);
// The same tags handed over one by one, for a reader that need not hold them all at once.
void forEachWebTag(const QString& page, const std::function<void(PageTag&&)>& take);
// Whether the page holds any such tag, without reading them.
bool holdsWebTag(const QString& page);

// The name the generator writes beside a tag: the formatted row's name cell ("subsystem\device\NV")
// or the raw row's line above ("NV"). Nothing when the page does not show one there.
struct NameBeside {
    QString text;
    bool fullPath = false; // a formatted row's subsystem, device and NV names

    friend bool operator==(const NameBeside&, const NameBeside&) = default;
};

// A page made from a template carries no row the name could be read from: a template that wants
// its tags followed writes the name into a comment just before each tag instead, which the device
// and browsers pass over:
// "<!--NV:subsystem\device\NV-->". In the name "&", "<" and ">" are written as &amp;, &lt; and
// &gt;, and a "-" before another or at the end as &#45;, so that the comment ends where it should
// (and any character ISO-8859-1 cannot hold is a reference, as everywhere in such a page).
inline constexpr char nameCommentOpen[] = "<!--NV:";
inline constexpr char nameCommentClose[] = "-->";

// The names beside the tags of one page, which must outlive it. The page's lines are found once,
// and a row's name cell is read once for all the tags on its line, so that the names of every tag
// cost about as much as reading the page.
class NamesBeside {
public:
    explicit NamesBeside(const QString& page);
    std::optional<NameBeside> of(const PageTag& tag);

private:
    // The line without its line end; nothing beyond the page.
    std::optional<QStringView> line(int number) const;
    std::optional<NameBeside> rowName(int tagLine) const;
    std::optional<NameBeside> commentName(const PageTag& tag) const;

    QStringView m_page;
    std::vector<qsizetype> m_lineStarts; // of line n at n - 1
    int m_rowLine = 0;                   // the line the cached row name belongs to
    std::optional<NameBeside> m_rowName;
};

// One tag's name beside, for a single look; NamesBeside for the tags of a page.
std::optional<NameBeside> nameBesideTag(const QString& page, const PageTag& tag);

} // namespace webpage
