#include "tagparser.h"

#include "webtag.h"

#include <algorithm>

namespace webpage {
namespace {

constexpr QLatin1StringView opening("<OrvaneWeb");
constexpr QLatin1StringView closing("></OrvaneWeb>");
constexpr QLatin1StringView tavikPrefix("NVL_");
constexpr QLatin1StringView elsewherePrefix("NVE_AS:SN.DM:0");

struct Key {
    QLatin1StringView text;
    QString NvTagInfo::*field;
};
// The order the builder writes them in.
const Key keys[] = {
    {QLatin1StringView(".SU:"), &NvTagInfo::subnetId},
    {QLatin1StringView(".NO:"), &NvTagInfo::nodeId},
    {QLatin1StringView(".ST:"), &NvTagInfo::service},
    {QLatin1StringView(".PR:"), &NvTagInfo::priorityBit},
    {QLatin1StringView(".AU:"), &NvTagInfo::authenticationBit},
    {QLatin1StringView(".SY:"), &NvTagInfo::syncBit},
    {QLatin1StringView(".NI:"), &NvTagInfo::nvIndex},
    {QLatin1StringView(".NS:"), &NvTagInfo::nvSelector},
    {QLatin1StringView(".RY:"), &NvTagInfo::ryValue},
    {QLatin1StringView(".TX:"), &NvTagInfo::txValue},
    {QLatin1StringView(".TY:"), &NvTagInfo::snvtId},
    {QLatin1StringView(".SZ:"), &NvTagInfo::nvLength},
};

TagParse failure(const QString& error) {
    return {nullptr, error};
}

// The twelve keys after "NVE_AS:SN.DM:0". A value runs up to the next key, so a value that itself
// holds the next key's text cannot be told apart; the builder never writes one.
std::optional<QString> parseElsewhere(QStringView symbol, NvTagInfo& fields) {
    qsizetype at = elsewherePrefix.size();
    for (size_t i = 0; i < std::size(keys); ++i) {
        if (!symbol.mid(at).startsWith(keys[i].text))
            return QStringLiteral("expected \"%1\" at \"%2\"").arg(keys[i].text, symbol.mid(at).left(20));
        at += keys[i].text.size();
        qsizetype end = symbol.size();
        if (i + 1 < std::size(keys)) {
            end = symbol.indexOf(keys[i + 1].text, at);
            if (end < 0)
                return QStringLiteral("\"%1\" is missing").arg(keys[i + 1].text);
        }
        fields.*keys[i].field = symbol.mid(at, end - at).toString();
        at = end;
    }
    return std::nullopt;
}

// Whether text holds word at position at, in any letter case. Every character that folds to a
// letter of the tag's words is an ASCII letter, so this is the case-insensitive search, done as a
// quick scan for the word's first character and a comparison of a few characters.
bool wordAt(QStringView text, qsizetype at, QLatin1StringView word) {
    return at + word.size() <= text.size() &&
           text.sliced(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

qsizetype find(QStringView text, QLatin1StringView word, qsizetype from) {
    const QChar first = QLatin1Char(word.front());
    for (qsizetype at = text.indexOf(first, from); at >= 0; at = text.indexOf(first, at + 1)) {
        if (wordAt(text, at, word))
            return at;
    }
    return -1;
}

// The next "<OrvaneWeb" that opens a tag: "<ORVANEWEB_URL>" and the like are other markup.
qsizetype nextOpening(QStringView page, qsizetype from) {
    while (true) {
        const qsizetype at = find(page, opening, from);
        if (at < 0)
            return -1;
        const qsizetype after = at + opening.size();
        if (after >= page.size() || page.at(after).isSpace() || page.at(after) == u'>')
            return at;
        from = after;
    }
}

} // namespace

TagParse parseWebTag(QStringView text) {
    if (!text.startsWith(opening, Qt::CaseInsensitive))
        return failure(QStringLiteral("does not start with \"<OrvaneWeb\""));
    if (!text.endsWith(closing, Qt::CaseInsensitive))
        return failure(QStringLiteral("does not end with \"></OrvaneWeb>\""));
    QStringView inner = text.mid(opening.size(), text.size() - opening.size() - closing.size());

    ParsedTag tag;
    std::optional<QString> function;
    bool haveSymbol = false;
    while (!inner.isEmpty()) {
        if (!inner.front().isSpace())
            return failure(QStringLiteral("attributes must be separated by spaces"));
        while (!inner.isEmpty() && inner.front().isSpace())
            inner = inner.mid(1);
        // The symbol is the last attribute and takes the rest: a Tavik NV name may hold spaces.
        if (inner.startsWith(u"SYMBOL=", Qt::CaseInsensitive)) {
            tag.symbol = inner.mid(7).toString();
            haveSymbol = true;
            break;
        }
        qsizetype end = 0;
        while (end < inner.size() && !inner.at(end).isSpace())
            ++end;
        const QStringView attribute = inner.left(end);
        inner = inner.mid(end);
        const qsizetype equals = attribute.indexOf(u'=');
        const QStringView name = attribute.left(equals);
        const QString value = equals < 0 ? QString() : attribute.mid(equals + 1).toString();
        if (equals > 0 && name.compare(u"FUNC", Qt::CaseInsensitive) == 0 && !function)
            function = value;
        else if (equals > 0 && name.compare(u"TYPE", Qt::CaseInsensitive) == 0 && tag.type.isEmpty())
            tag.type = value;
        else
            return failure(QStringLiteral("unexpected attribute \"%1\"").arg(attribute));
    }
    if (!function)
        return failure(QStringLiteral("FUNC is missing"));
    if (function->compare(u"ShowValue", Qt::CaseInsensitive) == 0)
        tag.textField = false;
    else if (function->compare(u"TextField", Qt::CaseInsensitive) == 0)
        tag.textField = true;
    else
        return failure(QStringLiteral("unknown FUNC \"%1\"").arg(*function));
    if (!haveSymbol)
        return failure(QStringLiteral("SYMBOL is missing"));

    if (tag.symbol.startsWith(tavikPrefix)) {
        tag.elsewhere = false;
        tag.fields.nvName = tag.symbol.mid(tavikPrefix.size());
    } else if (tag.symbol.startsWith(elsewherePrefix)) {
        tag.elsewhere = true;
        tag.fields.isElsewhere = true;
        if (const auto error = parseElsewhere(tag.symbol, tag.fields))
            return failure(QStringLiteral("SYMBOL: ") + *error);
    } else {
        return failure(QStringLiteral("SYMBOL must start with \"NVL_\" or \"NVE_AS:SN.DM:0\""));
    }
    return {std::make_shared<const ParsedTag>(std::move(tag)), {}};
}

QString rebuildWebTag(const ParsedTag& tag) {
    return buildWebTag(tag.fields, tag.textField, tag.elsewhere);
}

void forEachWebTag(const QString& page, const std::function<void(PageTag&&)>& take) {
    int line = 1;
    qsizetype lineCountedTo = 0;
    qsizetype start = nextOpening(page, 0);
    while (start >= 0) {
        line += int(QStringView(page).mid(lineCountedTo, start - lineCountedTo).count(u'\n'));
        lineCountedTo = start;

        PageTag tag;
        tag.offset = start;
        tag.line = line;
        // A closing beyond the next opening belongs to that one, so neither search goes past it.
        // No closing can reach into the next opening: the only "<" of a closing is followed by "/".
        const qsizetype next = nextOpening(page, start + opening.size());
        const QStringView upToNext = QStringView(page).mid(start, (next >= 0 ? next : page.size()) - start);
        const qsizetype end = find(upToNext, closing, 0);
        if (end < 0) {
            const qsizetype lineEnd = upToNext.indexOf(u'\n');
            tag.length = lineEnd >= 0 ? lineEnd : upToNext.size();
            if (tag.length > 0 && upToNext.at(tag.length - 1) == u'\r')
                --tag.length;
            tag.text = page.mid(start, tag.length);
            tag.parse = failure(QStringLiteral("has no \"></OrvaneWeb>\""));
        } else {
            tag.length = end + closing.size();
            tag.text = page.mid(start, tag.length);
            tag.parse = parseWebTag(tag.text);
        }
        take(std::move(tag));
        start = next;
    }
}

std::vector<PageTag> findWebTags(const QString& page) {
    std::vector<PageTag> tags;
    forEachWebTag(page, [&](PageTag&& tag) { tags.push_back(std::move(tag)); });
    return tags;
}

bool holdsWebTag(const QString& page) {
    return nextOpening(page, 0) >= 0;
}

NamesBeside::NamesBeside(const QString& page)
    : m_page(page) {
    m_lineStarts.push_back(0);
    for (qsizetype at = page.indexOf(u'\n'); at >= 0; at = page.indexOf(u'\n', at + 1))
        m_lineStarts.push_back(at + 1);
}

std::optional<QStringView> NamesBeside::line(int number) const {
    if (number < 1 || size_t(number) > m_lineStarts.size())
        return std::nullopt;
    const qsizetype start = m_lineStarts[size_t(number - 1)];
    const qsizetype end = size_t(number) < m_lineStarts.size() ? m_lineStarts[size_t(number)] - 1 : m_page.size();
    QStringView text = m_page.mid(start, end - start);
    if (text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

namespace {

// The lines the generator writes around a tag, read by hand rather than by pattern, since a page
// has one such look for each tag: tabs, then "<TD width=33% align=center>", the cell's text and
// "</TD>" at the end of the line ...
std::optional<QStringView> cellText(QStringView line) {
    static constexpr QLatin1StringView open("<TD width=33% align=center>");
    static constexpr QLatin1StringView close("</TD>");
    qsizetype tabs = 0;
    while (tabs < line.size() && line.at(tabs) == u'\t')
        ++tabs;
    line = line.sliced(tabs);
    if (line.size() < open.size() + close.size() || !line.startsWith(open) || !line.endsWith(close))
        return std::nullopt;
    return line.sliced(open.size(), line.size() - open.size() - close.size());
}

// ... tabs and "<TR>" alone ...
bool rowStart(QStringView line) {
    qsizetype tabs = 0;
    while (tabs < line.size() && line.at(tabs) == u'\t')
        ++tabs;
    return line.sliced(tabs) == u"<TR>";
}

// ... and a raw row's "<BR>name<BR>".
std::optional<QStringView> rawName(QStringView line) {
    if (line.size() < 8 || !line.startsWith(u"<BR>") || !line.endsWith(u"<BR>"))
        return std::nullopt;
    return line.sliced(4, line.size() - 8);
}

// The name of a template page's comment with its character references read: those the writer
// makes, and any other numeric one. Anything else stands as it is.
QString unescapedName(QStringView text) {
    QString name;
    name.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        const qsizetype end = c == u'&' ? text.indexOf(u';', at) : -1;
        if (end < 0 || end - at > 10) {
            name += c;
            continue;
        }
        const QStringView entity = text.sliced(at + 1, end - at - 1);
        char32_t code = 0;
        if (entity == u"amp") {
            code = '&';
        } else if (entity == u"lt") {
            code = '<';
        } else if (entity == u"gt") {
            code = '>';
        } else if (entity.size() > 1 && entity.front() == u'#') {
            const bool hex = entity.at(1) == u'x' || entity.at(1) == u'X';
            const QStringView digits = entity.sliced(hex ? 2 : 1);
            // Digits only: the number reader would also take signs and spaces.
            bool ok = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [hex](QChar d) {
                return (d >= u'0' && d <= u'9') ||
                       (hex && ((d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F')));
            });
            const uint value = ok ? digits.toUInt(&ok, hex ? 16 : 10) : 0;
            if (ok && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF))
                code = char32_t(value);
        }
        if (code == 0) {
            name += c;
            continue;
        }
        name += QStringView(QChar::fromUcs4(code));
        at = end;
    }
    return name;
}

} // namespace

// The comment a template page writes just before the tag. A name is only so long: the look back
// stops within the tag's line and some thousands of characters, however long the line.
std::optional<NameBeside> NamesBeside::commentName(const PageTag& tag) const {
    static constexpr QLatin1StringView open(nameCommentOpen, qsizetype(sizeof(nameCommentOpen) - 1));
    static constexpr QLatin1StringView close(nameCommentClose, qsizetype(sizeof(nameCommentClose) - 1));
    if (tag.line < 1 || size_t(tag.line) > m_lineStarts.size() || tag.offset > m_page.size())
        return std::nullopt;
    const QStringView before = m_page.first(tag.offset);
    if (!before.endsWith(close))
        return std::nullopt;
    const qsizetype from = std::max(m_lineStarts[size_t(tag.line - 1)], tag.offset - 16384);
    const QStringView comment = before.sliced(from, before.size() - from - close.size());
    const qsizetype start = comment.lastIndexOf(u"<!--");
    if (start < 0 || !comment.sliced(start).startsWith(open))
        return std::nullopt;
    const QStringView name = comment.sliced(start + open.size());
    if (name.isEmpty() || name.contains(close))
        return std::nullopt;
    return NameBeside{unescapedName(name), true};
}

// The formatted row's name cell, when the tag's line is the row's value cell: every tag on that
// line shares it.
std::optional<NameBeside> NamesBeside::rowName(int tagLine) const {
    const auto valueCell = line(tagLine);
    const auto start = line(tagLine - 3);
    const auto nameLine = line(tagLine - 2);
    if (!valueCell || !start || !nameLine || !cellText(*valueCell) || !rowStart(*start))
        return std::nullopt;
    const auto name = cellText(*nameLine);
    if (!name)
        return std::nullopt;
    return NameBeside{name->toString(), true};
}

std::optional<NameBeside> NamesBeside::of(const PageTag& tag) {
    if (auto named = commentName(tag))
        return named;
    if (tag.line != m_rowLine) {
        m_rowLine = tag.line;
        m_rowName = rowName(tag.line);
    }
    if (m_rowName)
        return m_rowName;
    // A raw row: the tag alone on its line, the name on the line above.
    const auto tagLine = line(tag.line);
    if (!tagLine || tagLine->size() != tag.length || tagLine->data() != m_page.data() + tag.offset)
        return std::nullopt;
    if (const auto above = line(tag.line - 1)) {
        if (const auto name = rawName(*above))
            return NameBeside{name->toString(), false};
    }
    return std::nullopt;
}

std::optional<NameBeside> nameBesideTag(const QString& page, const PageTag& tag) {
    return NamesBeside(page).of(tag);
}

} // namespace webpage
