// Tags read back out of pages: every field of every tag the builder writes comes back, on made-up
// records and on the golden pages, and what is not a tag is told apart from a tag that is broken.

#include <QDir>
#include <QtTest>

#include "fixturenetwork.h"
#include "tagparser.h"
#include "webtag.h"

using webpage::NvTagInfo;

// Registers NvTagInfo with QMetaType so QTest rows can carry it and QFETCH can read it back.
Q_DECLARE_METATYPE(NvTagInfo)

namespace {

// Builds an elsewhere record from text. flags holds the priority, authentication and sync bits by
// position, so "010" sets them to "0", "1" and "0"; an empty flags string leaves all three empty.
// RY and TX are always "3" and "300".
NvTagInfo elsewhereRecord(QString subnet, QString node, QString service, QString flags, QString index,
                          QString selector, QString type, QString length) {
    NvTagInfo info;
    info.subnetId = std::move(subnet);
    info.nodeId = std::move(node);
    info.service = std::move(service);
    info.priorityBit = flags.mid(0, 1);
    info.authenticationBit = flags.mid(1, 1);
    info.syncBit = flags.mid(2, 1);
    info.nvIndex = std::move(index);
    info.nvSelector = std::move(selector);
    info.ryValue = QStringLiteral("3");
    info.txValue = QStringLiteral("300");
    info.snvtId = std::move(type);
    info.nvLength = std::move(length);
    return info;
}

// The fields a tag carries, as the parser gives them back.
NvTagInfo tagFields(const NvTagInfo& info, bool elsewhere) {
    NvTagInfo fields;
    if (!elsewhere) {
        // A Tavik tag carries only the name.
        fields.nvName = info.nvName;
        return fields;
    }
    // An elsewhere tag carries every address field but no names, type or direction. Those are
    // cleared, and the expected result has isOutput false and isElsewhere true.
    fields = info;
    fields.subsystemName.clear();
    fields.deviceName.clear();
    fields.corlexObjectName.clear();
    fields.nvName.clear();
    fields.formatType.clear();
    fields.isOutput = false;
    fields.isElsewhere = true;
    return fields;
}

} // namespace

class TestTagParser : public QObject {
    Q_OBJECT
private slots:
    void roundTrips_data();
    void roundTrips();
    void goldenPages_data();
    void goldenPages();
    void brokenTags_data();
    void brokenTags();
};

void TestTagParser::roundTrips_data() {
    QTest::addColumn<NvTagInfo>("info");
    QTest::addColumn<bool>("elsewhere");

    // The first row fills every field. The next row gives each field a value no other field has,
    // so a parser that reads one key into another field fails.
    QTest::newRow("every field") << elsewhereRecord("1", "12", "UR", "010", "4", "FFFF", "105", "2") << true;
    QTest::newRow("each field its own value")
        << elsewhereRecord("255", "127", "UA", "101", "4095", "3FFF", "65535", "31") << true;
    // What the preview gives for an NV that cannot be found: empty keys follow each other.
    QTest::newRow("empty fields") << elsewhereRecord("", "", "AK", "", "", "FFFF", "", "") << true;
    // A one-digit hex selector must come back exactly as written, "A".
    QTest::newRow("selector in hex") << elsewhereRecord("2", "20", "AK", "000", "0", "A", "81", "2") << true;
    NvTagInfo tavik;
    tavik.nvName = QStringLiteral("nvoSetpoint");
    QTest::newRow("tavik") << tavik << false;
    // Spaces, brackets, quotes, an ampersand, and text that looks like a key (".SU:" and "=x")
    // must all come back as part of the name.
    tavik.nvName = QStringLiteral("nvo Lamp <on> & \"off\" .SU: =x");
    QTest::newRow("tavik name with spaces and brackets") << tavik << false;
    // An empty name leaves a bare NVL_ symbol, which must still read as a Tavik tag.
    tavik.nvName = QString();
    QTest::newRow("tavik empty name") << tavik << false;
}

void TestTagParser::roundTrips() {
    QFETCH(NvTagInfo, info);
    QFETCH(bool, elsewhere);
    // Each record is built and parsed both as a shown value and as a text field.
    for (const bool textField : {false, true}) {
        const QString text = webpage::buildWebTag(info, textField, elsewhere);
        const webpage::TagParse parse = webpage::parseWebTag(text);
        QVERIFY2(parse.tag, qPrintable(parse.error));
        QCOMPARE(parse.tag->textField, textField);
        // Only the text field carries TYPE=text; a shown value's type reads as empty.
        QCOMPARE(parse.tag->type, textField ? QStringLiteral("text") : QString());
        QCOMPARE(parse.tag->elsewhere, elsewhere);
        QCOMPARE(parse.tag->fields, tagFields(info, elsewhere));
        // Rebuilding from the parsed tag must give the exact original text.
        QCOMPARE(webpage::rebuildWebTag(*parse.tag), text);
        // The symbol is what the builder wrote after "SYMBOL=", which names the input field.
        QVERIFY(text.endsWith(u" SYMBOL=" + parse.tag->symbol + u"></OrvaneWeb>"));
    }
}

void TestTagParser::goldenPages_data() {
    QTest::addColumn<QString>("file");
    const QDir data(QStringLiteral(SKETRA_SOURCE_DIR "/tests/webpage/data"));
    // The built-in kinds only: a template page puts its names where its template says, and its
    // tags are read back by the template pages' own suite.
    for (const QString& name : data.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String("-responsive.html")) || name.endsWith(QLatin1String("-minimal.html")))
            continue;
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestTagParser::goldenPages() {
    QFETCH(QString, file);
    // The golden file's bytes are read as Latin-1.
    const QString page = QString::fromLatin1(webpageTestData(file));
    const QStringList lines = page.split(QStringLiteral("\r\n"));
    const std::vector<webpage::PageTag> tags = webpage::findWebTags(page);
    // The tags found must equal the occurrences of "<OrvaneWeb FUNC=", so none is missed or
    // counted twice.
    QCOMPARE(qsizetype(tags.size()), page.count(QStringLiteral("<OrvaneWeb FUNC=")));
    QVERIFY(!tags.empty());
    // Only formatted pages contain a table, and that decides where the name sits relative to the
    // tag.
    const bool formatted = page.contains(QStringLiteral("<TABLE"));
    for (const webpage::PageTag& tag : tags) {
        QVERIFY2(tag.parse.tag, qPrintable(tag.text + u": " + tag.parse.error));
        QCOMPARE(webpage::rebuildWebTag(*tag.parse.tag), tag.text);
        // offset and length index the page text, and line counts from 1.
        QCOMPARE(page.mid(tag.offset, tag.length), tag.text);
        QVERIFY(lines.at(tag.line - 1).contains(tag.text));

        // The name beside is the row's name cell, or the raw row's line above.
        const auto beside = webpage::nameBesideTag(page, tag);
        QVERIFY(beside);
        QCOMPARE(beside->fullPath, formatted);
        const QString expected = formatted ? QStringLiteral("\t\t\t\t<TD width=33% align=center>%1</TD>")
                                           : QStringLiteral("<BR>%1<BR>");
        // In a formatted row the name cell is two lines above the tag cell, with the type cell
        // between them, and it holds the full path. In a raw row the name line is directly above
        // the tag.
        QCOMPARE(lines.at(tag.line - (formatted ? 3 : 2)), expected.arg(beside->text));
        // On the Tavik block the path's last section must be the tag's name.
        if (!tag.parse.tag->elsewhere)
            QCOMPARE(beside->text.section(u'\\', -1), tag.parse.tag->fields.nvName);
    }
}

void TestTagParser::brokenTags_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("tags");
    QTest::addColumn<QString>("error"); // of the first tag; empty when it reads

    // Texts that only resemble a tag are not found at all, so the count is 0 and no error is
    // checked.
    QTest::newRow("not a tag") << "<FORM>\r\n<ORVANEWEB_URL>\r\n<orvanewebby>" << 0 << "";
    // Matching ignores case, so a lower-case tag reads without error.
    QTest::newRow("lower case reads") << "<orvaneweb func=showvalue symbol=NVL_x></orvaneweb>" << 1 << "";
    QTest::newRow("no closing") << "<OrvaneWeb FUNC=ShowValue SYMBOL=NVL_x>\r\n<BR>" << 1
                                << "has no \"></OrvaneWeb>\"";
    // The first tag's missing closing is not taken from the next tag's closing. The second opening
    // still starts its own tag, so two are found.
    QTest::newRow("closing of the next tag")
        << "<OrvaneWeb FUNC=ShowValue SYMBOL=NVL_a <OrvaneWeb FUNC=ShowValue SYMBOL=NVL_b></OrvaneWeb>" << 2
        << "has no \"></OrvaneWeb>\"";
    QTest::newRow("unknown function")
        << "<OrvaneWeb FUNC=Blink SYMBOL=NVL_x></OrvaneWeb>" << 1 << "unknown FUNC \"Blink\"";
    QTest::newRow("no function") << "<OrvaneWeb SYMBOL=NVL_x></OrvaneWeb>" << 1 << "FUNC is missing";
    QTest::newRow("unknown attribute") << "<OrvaneWeb FUNC=ShowValue SIZE=3 SYMBOL=NVL_x></OrvaneWeb>" << 1
                                       << "unexpected attribute \"SIZE=3\"";
    QTest::newRow("no symbol") << "<OrvaneWeb FUNC=ShowValue></OrvaneWeb>" << 1 << "SYMBOL is missing";
    QTest::newRow("other symbol") << "<OrvaneWeb FUNC=ShowValue SYMBOL=NVX_x></OrvaneWeb>" << 1
                                  << "SYMBOL must start with \"NVL_\" or \"NVE_AS:SN.DM:0\"";
    QTest::newRow("a key missing")
        << "<OrvaneWeb FUNC=ShowValue "
           "SYMBOL=NVE_AS:SN.DM:0.SU:1.NO:2.ST:AK.PR:0.AU:0.SY:0.NI:4.RY:3.TX:300.TY:1.SZ:2>"
           "</OrvaneWeb>"
        << 1 << "SYMBOL: \".NS:\" is missing";
}

void TestTagParser::brokenTags() {
    QFETCH(QString, page);
    QFETCH(int, tags);
    QFETCH(QString, error);
    const auto found = webpage::findWebTags(page);
    QCOMPARE(int(found.size()), tags);
    // With no tag found there is no first error to check.
    if (tags == 0)
        return;
    QCOMPARE(found.front().parse.error, error);
    // A parse has a tag exactly when its error is empty.
    QCOMPARE(found.front().parse.tag != nullptr, error.isEmpty());
}

QTEST_GUILESS_MAIN(TestTagParser)
#include "tst_tagparser.moc"
