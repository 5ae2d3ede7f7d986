/*
 * Finds OrvaneWeb tags in a page and reads each one back into a ParsedTag. findWebTags walks the
 * page with nextOpening, pairs each opening with its closing, counts lines as it goes and hands
 * each complete tag to parseWebTag. parseWebTag reads the FUNC, TYPE and SYMBOL attributes and,
 * for an elsewhere symbol, splits its keys with parseElsewhere. nameBesideTag then looks at the
 * lines around a found tag for the name written beside it. No state is kept between calls, and a
 * tag that cannot be read carries its error instead of a ParsedTag.
 */
#include "tagparser.h"

#include <QRegularExpression>

#include "webtag.h"

namespace webpage {
namespace {

// The opening and closing are searched for without regard to case. The closing includes the ">"
// that ends the opening tag, so a tag with no attributes reads "<OrvaneWeb></OrvaneWeb>".
constexpr QLatin1StringView opening("<OrvaneWeb");
constexpr QLatin1StringView closing("></OrvaneWeb>");
// Unlike the opening and closing, the two symbol prefixes are compared with case, so a symbol
// "nvl_x" is refused.
constexpr QLatin1StringView tavikPrefix("NVL_");
constexpr QLatin1StringView elsewherePrefix("NVE_AS:SN.DM:0");

// Pairs a key's text with the NvTagInfo field it fills, so parseElsewhere can walk all twelve keys
// with one loop.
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

// Keeps a failed read in the same shape as a good one, so a PageTag can hold either.
TagParse failure(const QString& error) {
    return {std::nullopt, error};
}

// The twelve keys after "NVE_AS:SN.DM:0". A value runs up to the next key, so a value that itself
// holds the next key's text cannot be told apart; the builder never writes one.
std::optional<QString> parseElsewhere(QStringView symbol, NvTagInfo& fields) {
    // Starts right after the prefix, so the first key must follow it directly. Example:
    // "NVE_AS:SN.DM:0.SU:3.NO:7..." matches ".SU:", and its value runs to ".NO:", giving subnetId
    // "3".
    qsizetype at = elsewherePrefix.size();
    for (size_t i = 0; i < std::size(keys); ++i) {
        if (!symbol.mid(at).startsWith(keys[i].text))
            return QStringLiteral("expected \"%1\" at \"%2\"").arg(keys[i].text, symbol.mid(at).left(20));
        at += keys[i].text.size();
        qsizetype end = symbol.size();
        // The last key, ".SZ:", has no next key, so its value runs to the end of the symbol.
        if (i + 1 < std::size(keys)) {
            // The search starts after this key's text, so ".SU:.NO:" reads as an empty subnetId
            // rather than failing.
            end = symbol.indexOf(keys[i + 1].text, at);
            if (end < 0)
                return QStringLiteral("\"%1\" is missing").arg(keys[i + 1].text);
        }
        fields.*keys[i].field = symbol.mid(at, end - at).toString();
        // The next pass then checks with startsWith that the key found here really stands at this
        // point.
        at = end;
    }
    return std::nullopt;
}

// The next "<OrvaneWeb" that opens a tag: "<ORVANEWEB_URL>" and the like are other markup.
qsizetype nextOpening(const QString& page, qsizetype from) {
    while (true) {
        // A match that is followed by anything other than a blank or ">" is skipped, and the
        // search goes on after it. "<OrvaneWeb" at the very end of the page still counts as an
        // opening.
        const qsizetype at = page.indexOf(opening, from, Qt::CaseInsensitive);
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
    // Each attribute must be preceded by whitespace, so "<OrvaneWebFUNC=..." is refused here.
    while (!inner.isEmpty()) {
        if (!inner.front().isSpace())
            return failure(QStringLiteral("attributes must be separated by spaces"));
        while (!inner.isEmpty() && inner.front().isSpace())
            inner = inner.mid(1);
        // The symbol is the last attribute and takes the rest: a Tavik NV name may hold spaces.
        if (inner.startsWith(u"SYMBOL=", Qt::CaseInsensitive)) {
            // Attributes written after SYMBOL become part of the symbol. Example: "SYMBOL=NVL_a b"
            // gives the symbol "NVL_a b" and the NV name "a b".
            tag.symbol = inner.mid(7).toString();
            haveSymbol = true;
            break;
        }
        qsizetype end = 0;
        while (end < inner.size() && !inner.at(end).isSpace())
            ++end;
        const QStringView attribute = inner.left(end);
        inner = inner.mid(end);
        // An attribute without "=" (equals is -1) or one starting with "=" (equals is 0) is
        // refused. A second FUNC is also refused, as is a TYPE after one with a value, because its
        // slot is already filled.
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
    // FUNC is checked before SYMBOL, so a tag missing both reports only FUNC.
    if (!function)
        return failure(QStringLiteral("FUNC is missing"));
    // The FUNC value is compared without case. TYPE is kept as written and is not checked here.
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
    return {tag, {}};
}

// Uses only fields, textField and elsewhere, so the symbol and TYPE exactly as the page wrote them
// play no part in the rebuilt text.
QString rebuildWebTag(const ParsedTag& tag) {
    return buildWebTag(tag.fields, tag.textField, tag.elsewhere);
}

std::vector<PageTag> findWebTags(const QString& page) {
    std::vector<PageTag> tags;
    qsizetype from = 0;
    int line = 1;
    // Newlines are counted only between the previous tag's start and this one, so each stretch of
    // the page is counted once.
    qsizetype lineCountedTo = 0;
    while (true) {
        const qsizetype start = nextOpening(page, from);
        if (start < 0)
            break;
        line += int(QStringView(page).mid(lineCountedTo, start - lineCountedTo).count(u'\n'));
        lineCountedTo = start;

        PageTag tag;
        tag.offset = start;
        tag.line = line;
        const qsizetype end = page.indexOf(closing, start, Qt::CaseInsensitive);
        qsizetype lineEnd = page.indexOf(u'\n', start);
        if (lineEnd < 0)
            lineEnd = page.size();
        // A closing beyond the next opening belongs to that one.
        const qsizetype next = nextOpening(page, start + opening.size());
        if (end < 0 || (next >= 0 && next < end)) {
            tag.length = (next >= 0 && next < lineEnd ? next : lineEnd) - start;
            if (tag.length > 0 && page.at(start + tag.length - 1) == u'\r')
                --tag.length;
            tag.text = page.mid(start, tag.length);
            tag.parse = failure(QStringLiteral("has no \"></OrvaneWeb>\""));
        } else {
            tag.length = end + closing.size() - start;
            tag.text = page.mid(start, tag.length);
            tag.parse = parseWebTag(tag.text);
        }
        // The next search starts after this tag, and at least past its opening, so the scan always
        // moves forward.
        from = start + std::max<qsizetype>(tag.length, opening.size());
        tags.push_back(std::move(tag));
    }
    return tags;
}

std::optional<NameBeside> nameBesideTag(const QString& page, const PageTag& tag) {
    // The lines around the tag, without their line ends.
    auto lineAt = [&](int number) -> std::optional<QStringView> {
        // Each call counts lines from the start of the page. Line numbers below 1, or past the
        // last line, give nothing.
        if (number < 1)
            return std::nullopt;
        qsizetype start = 0;
        for (int n = 1; n < number; ++n) {
            start = page.indexOf(u'\n', start);
            if (start < 0)
                return std::nullopt;
            ++start;
        }
        qsizetype end = page.indexOf(u'\n', start);
        if (end < 0)
            end = page.size();
        QStringView text = QStringView(page).mid(start, end - start);
        if (text.endsWith(u'\r'))
            text.chop(1);
        return text;
    };

    // These patterns are anchored and compared with case. Only tabs may indent, and the cell's
    // attributes must be written exactly as shown.
    static const QRegularExpression cell(QStringLiteral("^\\t*<TD width=33% align=center>(.*)</TD>$"));
    static const QRegularExpression row(QStringLiteral("^\\t*<TR>$"));
    static const QRegularExpression rawName(QStringLiteral("^<BR>(.*)<BR>$"));
    const auto tagLine = lineAt(tag.line);
    if (!tagLine)
        return std::nullopt;
    // Formatted layout: the tag sits in its own cell line, "<TR>" is three lines above it, and the
    // name cell is two lines above it. This layout is tried first.
    const auto rowStart = lineAt(tag.line - 3);
    const auto nameLine = lineAt(tag.line - 2);
    if (cell.match(*tagLine).hasMatch() && rowStart && row.match(*rowStart).hasMatch() && nameLine) {
        const QRegularExpressionMatch name = cell.match(*nameLine);
        if (name.hasMatch())
            return NameBeside{name.captured(1), true};
    }
    // Raw layout: the tag line must be the tag alone, without indentation, with "<BR>name<BR>"
    // directly above it.
    if (*tagLine == QStringView(tag.text)) {
        if (const auto above = lineAt(tag.line - 1)) {
            const QRegularExpressionMatch name = rawName.match(*above);
            if (name.hasMatch())
                return NameBeside{name.captured(1), false};
        }
    }
    return std::nullopt;
}

} // namespace webpage
