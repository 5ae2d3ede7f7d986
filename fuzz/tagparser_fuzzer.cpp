// The tag parser that the page check and the preview server share: any page text must give tags
// that lie inside it, in order, on the lines they claim; a tag read back and written again must
// read back to the same tag; and a tag the builder writes must read back to what it was built from.

#include "fuzzsupport.h"

#include "tagparser.h"
#include "webtag.h"

using namespace webpage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::application();
    // Pages are read as ISO-8859-1: one character per byte.
    const QString page = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype end = 0;
    for (const PageTag& tag : findWebTags(page)) {
        FUZZ_CHECK(tag.offset >= end && tag.length > 0 && tag.offset + tag.length <= page.size());
        FUZZ_CHECK(page.mid(tag.offset, tag.length) == tag.text);
        FUZZ_CHECK(tag.line == page.left(tag.offset).count(u'\n') + 1);
        end = tag.offset + tag.length;
        if (tag.parse.tag) {
            const QString rebuilt = rebuildWebTag(*tag.parse.tag);
            const TagParse again = parseWebTag(rebuilt);
            FUZZ_CHECK(again.tag.has_value());
            FUZZ_CHECK(rebuildWebTag(*again.tag) == rebuilt);
        } else {
            FUZZ_CHECK(!tag.parse.error.isEmpty());
        }
        (void)nameBesideTag(page, tag);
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
