// The tag parser that the page check and the preview server share: any page text must give tags
// that lie inside it, in order, on the lines they claim, each with the name beside it that a plain
// line-by-line reading finds; a tag read back and written again must read back to the same tag;
// and a tag the builder writes must read back to what it was built from.

#include <QRegularExpression>

#include "fuzzsupport.h"

#include "tagparser.h"
#include "webtag.h"

using namespace webpage;

namespace {

// The name beside a tag read the slow, obvious way: the page split into lines, the lines around
// the tag matched as the generator writes them.
// A template page's comment just before the tag, read with a pattern: its name with the character
// references in it read.
std::optional<NameBeside> plainCommentName(const QString& page, const PageTag& tag) {
    const QString line = page.left(tag.offset).section(u'\n', -1).right(16384);
    if (!line.endsWith(QLatin1String(nameCommentClose)))
        return std::nullopt;
    const QString body = line.chopped(3);
    const qsizetype open = body.lastIndexOf(QLatin1String("<!--"));
    if (open < 0 || !body.mid(open).startsWith(QLatin1String(nameCommentOpen)))
        return std::nullopt;
    const QString name = body.mid(open + 7);
    if (name.isEmpty() || name.contains(QLatin1String(nameCommentClose)))
        return std::nullopt;
    static const QRegularExpression reference(
        QStringLiteral("&(?:(amp)|(lt)|(gt)|#([0-9]{1,8})|#[xX]([0-9a-fA-F]{1,7}));"));
    QString read;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& m : reference.globalMatch(name)) {
        if (m.capturedStart() < at)
            continue;
        char32_t code = !m.captured(1).isEmpty()   ? U'&'
                        : !m.captured(2).isEmpty() ? U'<'
                        : !m.captured(3).isEmpty() ? U'>'
                                                   : 0;
        if (!m.captured(4).isEmpty() || !m.captured(5).isEmpty()) {
            const uint value =
                !m.captured(4).isEmpty() ? m.captured(4).toUInt() : m.captured(5).toUInt(nullptr, 16);
            if (value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF))
                code = char32_t(value);
        }
        if (code == 0)
            continue;
        read += name.mid(at, m.capturedStart() - at) + QString::fromUcs4(&code, 1);
        at = m.capturedEnd();
    }
    return NameBeside{read + name.mid(at), true};
}

std::optional<NameBeside> plainNameBeside(const QString& page, const PageTag& tag) {
    if (auto named = plainCommentName(page, tag))
        return named;
    const QStringList lines = page.split(u'\n');
    auto lineAt = [&](int number) -> std::optional<QString> {
        if (number < 1 || number > lines.size())
            return std::nullopt;
        QString text = lines.at(number - 1);
        if (text.endsWith(u'\r'))
            text.chop(1);
        return text;
    };
    static const QRegularExpression cell(QStringLiteral("^\\t*<TD width=33% align=center>(.*)</TD>$"));
    static const QRegularExpression row(QStringLiteral("^\\t*<TR>$"));
    static const QRegularExpression rawName(QStringLiteral("^<BR>(.*)<BR>$"));
    const auto tagLine = lineAt(tag.line);
    const auto rowStart = lineAt(tag.line - 3);
    const auto nameLine = lineAt(tag.line - 2);
    if (tagLine && cell.match(*tagLine).hasMatch() && rowStart && row.match(*rowStart).hasMatch() && nameLine) {
        const QRegularExpressionMatch name = cell.match(*nameLine);
        if (name.hasMatch())
            return NameBeside{name.captured(1), true};
    }
    if (tagLine && *tagLine == tag.text) {
        if (const auto above = lineAt(tag.line - 1)) {
            const QRegularExpressionMatch name = rawName.match(*above);
            if (name.hasMatch())
                return NameBeside{name.captured(1), false};
        }
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::application();
    // Pages are read as ISO-8859-1: one character per byte.
    const QString page = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype end = 0;
    NamesBeside names(page);
    for (const PageTag& tag : findWebTags(page)) {
        FUZZ_CHECK(tag.offset >= end && tag.length > 0 && tag.offset + tag.length <= page.size());
        FUZZ_CHECK(page.mid(tag.offset, tag.length) == tag.text);
        FUZZ_CHECK(tag.line == page.left(tag.offset).count(u'\n') + 1);
        end = tag.offset + tag.length;
        if (tag.parse.tag) {
            const QString rebuilt = rebuildWebTag(*tag.parse.tag);
            const TagParse again = parseWebTag(rebuilt);
            FUZZ_CHECK(again.tag != nullptr);
            FUZZ_CHECK(rebuildWebTag(*again.tag) == rebuilt);
        } else {
            FUZZ_CHECK(!tag.parse.error.isEmpty());
        }
        FUZZ_CHECK(names.of(tag) == plainNameBeside(page, tag));
    }

    // The builder's tags from fields made of the input read back to those fields.
    fuzz::Bytes bytes(data, size);
    NvTagInfo info;
    info.nvName = bytes.text(12);
    QString* fields[] = {&info.subnetId,          &info.nodeId,  &info.service, &info.priorityBit,
                         &info.authenticationBit, &info.syncBit, &info.nvIndex, &info.nvSelector,
                         &info.ryValue,           &info.txValue, &info.snvtId,  &info.nvLength};
    for (QString* field : fields)
        *field = QString::number(bytes.integer() % 100000);
    const bool elsewhere = bytes.byte() & 1;
    const bool textField = bytes.byte() & 1;
    if (info.nvName.contains(QLatin1String("</OrvaneWeb>")) || info.nvName.contains(u'\n'))
        return 0; // no page line can hold such a name as one tag
    const TagParse parsed = parseWebTag(buildWebTag(info, textField, elsewhere));
    if (!parsed.tag)
        return 0; // a name the parser refuses is reported as such, not misread
    FUZZ_CHECK(parsed.tag->textField == textField && parsed.tag->elsewhere == elsewhere);
    if (!elsewhere)
        FUZZ_CHECK(parsed.tag->fields.nvName == info.nvName);
    return 0;
}
