// Path splitting, tags and the generated page, without object server or window.

#include <QFile>
#include <QtTest>

#include "nvpath.h"
#include "outputwindowhost.h"
#include "pagefile.h"
#include "pagegenerator.h"
#include "webtag.h"

using namespace webpage;
using Bar = OutputWindowHost::GenerationBar;

namespace {

// Reads a golden file from the source tree's test data directory. The path is built by joining
// string literals, so SKETRA_SOURCE_DIR has to be a string-literal macro. A missing file ends the
// whole run through qFatal instead of failing a single row.
QByteArray readData(const QString& name) {
    QFile file(QStringLiteral(SKETRA_SOURCE_DIR "/tests/webpage/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return file.readAll();
}

// Records of the worked example: input SpaceTemp, output Setpoint, on the Tavik block.
NvTagInfo tavikRecord(const QString& name, bool isOutput) {
    NvTagInfo info;
    info.subsystemName = QStringLiteral("Floor1");
    info.deviceName = QStringLiteral("Gateway");
    info.nvName = name;
    info.isOutput = isOutput;
    // Only the direction differs between the two records: outputs get selector "FFFF" and inputs
    // "3". Every field not set here keeps its default value.
    info.nvSelector = isOutput ? QStringLiteral("FFFF") : QStringLiteral("3");
    return info;
}

// Builds an NvLookup over a copy of the table, taken by the lambda's value capture, so the lookup
// stays usable after the caller's hash is gone. Any path not in the table throws
// std::runtime_error, so a surplus lookup fails the test. stepsInEveryPassAndFailuresPassThrough
// also relies on this throw to check that generate passes the exception on.
NvLookup tableLookup(const QHash<QString, NvTagInfo>& records) {
    return [records](const QString& path) {
        if (!records.contains(path))
            throw std::runtime_error("unexpected lookup");
        return records.value(path);
    };
}

} // namespace

// QtTest runs each private slot as a test; a slot named X_data fills the rows that slot X reads
// with QFETCH, and X runs once per row.
class TestPageText : public QObject {
    Q_OBJECT
private slots:
    void parseBackwardsCases_data();
    void parseBackwardsCases();
    void parseForwardsCases_data();
    void parseForwardsCases();
    void repeatedSplitsWalkTheSegments();
    void tags_data();
    void tags();
    void functionRule_data();
    void functionRule();
    void workedExample_data();
    void workedExample();
    void allInInputSectionKeepsOutputHeads_data();
    void allInInputSectionKeepsOutputHeads();
    void barsFollowTheirRounding_data();
    void barsFollowTheirRounding();
    void stepsInEveryPassAndFailuresPassThrough();
    void longestLinesAreTheWidest();
    void textsBeyondLatin1();
    void textLengthsAtTheUnitBoundaries_data();
    void textLengthsAtTheUnitBoundaries();
    void oneInputFieldForEachNv_data();
    void oneInputFieldForEachNv();
    void savedRowsNamingTheFormTarget_data();
    void savedRowsNamingTheFormTarget();
};

void TestPageText::parseBackwardsCases_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("segment");
    QTest::addColumn<int>("after");

    // The position is an exclusive end. From 11, the end of "A\B\nvoTemp", the segment runs back
    // to the separator at index 3, and the position becomes 3. From 1 no separator is left, so the
    // rest, "A", comes back with -1.
    QTest::newRow("last segment") << "A\\B\\nvoTemp" << 11 << "nvoTemp" << 3;
    QTest::newRow("middle segment") << "A\\B\\nvoTemp" << 3 << "B" << 1;
    QTest::newRow("first segment") << "A\\B\\nvoTemp" << 1 << "A" << -1;
    QTest::newRow("position inside a segment") << "Floor\\Dev" << 8 << "De" << 5;
    // A separator right before the position gives an empty segment and moves the position onto
    // that separator. Positions 0 and -1, and an empty text, give an empty segment and -1.
    QTest::newRow("separator at position") << "A\\B\\" << 4 << "" << 3;
    QTest::newRow("no separator") << "Alone" << 5 << "Alone" << -1;
    QTest::newRow("position 0") << "A\\B" << 0 << "" << -1;
    QTest::newRow("used up") << "A\\B" << -1 << "" << -1;
    QTest::newRow("empty text") << "" << 0 << "" << -1;
    // A leading separator leaves the position at 0, so the next call yields the empty first
    // segment that QString::split also produces.
    QTest::newRow("leading separator") << "\\A" << 2 << "A" << 0;
    // Only the separator passed in splits, so '/' stays inside the segment.
    QTest::newRow("other separator only") << "A/B" << 3 << "A/B" << -1;
}

void TestPageText::parseBackwardsCases() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, segment);
    QFETCH(int, after);
    // parseBackwards takes the position by reference and moves it, so the call has to come before
    // the position is compared.
    QCOMPARE(parseBackwards(text, u'\\', position), segment);
    QCOMPARE(position, after);
}

void TestPageText::parseForwardsCases_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("segment");
    QTest::addColumn<int>("after");

    // The position here counts from 1. Position 1 starts the segment at index 0; it ends at the
    // separator at index 1, and the position becomes 3, one past the next segment's first index.
    // With no separator left the position becomes -1.
    QTest::newRow("first segment") << "A\\B\\nvoTemp" << 1 << "A" << 3;
    QTest::newRow("middle segment") << "A\\B\\nvoTemp" << 3 << "B" << 5;
    QTest::newRow("last segment") << "A\\B\\nvoTemp" << 5 << "nvoTemp" << -1;
    // With two separators in a row, starting from 3 puts the segment's start at index 2, the
    // second separator. The segment is empty and the position moves to 4.
    QTest::newRow("separator at position") << "A\\\\B" << 3 << "" << 4;
    // A trailing separator moves the position to 3, past the text's end. The next call then
    // returns the empty last segment and -1, as split does for "A\".
    QTest::newRow("trailing separator") << "A\\" << 1 << "A" << 3;
    QTest::newRow("one past the end") << "A\\" << 3 << "" << -1;
    QTest::newRow("used up") << "A\\B" << -1 << "" << -1;
    QTest::newRow("no separator") << "Alone" << 1 << "Alone" << -1;
    // Starting at 3 begins at index 2, so the segment is "oor". The position lands on 7, one past
    // "D" at index 6.
    QTest::newRow("starting mid-segment") << "Floor\\Dev" << 3 << "oor" << 7;
}

void TestPageText::parseForwardsCases() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, segment);
    QFETCH(int, after);
    QCOMPARE(parseForwards(text, u'\\', position), segment);
    QCOMPARE(position, after);
}

void TestPageText::repeatedSplitsWalkTheSegments() {
    const QString path = QStringLiteral("Bldg\\Floor 2\\VAV-1\\[All Network Variables]\\nviSetpoint");
    // QString::split gives the expected segments, with the spaces, brackets and hyphens inside
    // them kept.
    const QStringList segments = path.split(u'\\');

    QStringList backwards;
    // The backward walk starts at the text's size, the exclusive end of the last segment. It
    // prepends each segment, so the list ends up in text order.
    int position = int(path.size());
    while (position != -1)
        backwards.prepend(parseBackwards(path, u'\\', position));
    QCOMPARE(backwards, segments);
    // Once the position is used up, another call keeps returning an empty segment and leaves the
    // position at -1.
    QCOMPARE(parseBackwards(path, u'\\', position), QString());
    QCOMPARE(position, -1);

    QStringList forwards;
    // The forward walk starts at 1 because its position counts from 1.
    position = 1;
    while (position != -1)
        forwards.append(parseForwards(path, u'\\', position));
    QCOMPARE(forwards, segments);
    QCOMPARE(parseForwards(path, u'\\', position), QString());
    QCOMPARE(position, -1);
}

void TestPageText::tags_data() {
    QTest::addColumn<NvTagInfo>("info");
    QTest::addColumn<bool>("textField");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<QString>("tag");

    // A fully filled elsewhere record. The tag writes NVE_AS:SN.DM:0, then each field after its
    // key in a fixed order: subnetId after SU, nodeId after NO, service after ST, the three bits
    // after PR, AU and SY, nvIndex after NI, nvSelector after NS, ryValue after RY, txValue after
    // TX, snvtId after TY and nvLength after SZ.
    NvTagInfo elsewhereOutput;
    elsewhereOutput.nvName = QStringLiteral("nvoTemp");
    elsewhereOutput.isElsewhere = true;
    elsewhereOutput.isOutput = true;
    elsewhereOutput.subnetId = QStringLiteral("1");
    elsewhereOutput.nodeId = QStringLiteral("12");
    elsewhereOutput.service = QStringLiteral("UR");
    elsewhereOutput.priorityBit = elsewhereOutput.authenticationBit = elsewhereOutput.syncBit =
        QStringLiteral("0");
    elsewhereOutput.nvIndex = QStringLiteral("4");
    elsewhereOutput.nvSelector = QStringLiteral("FFFF");
    elsewhereOutput.ryValue = QStringLiteral("3");
    elsewhereOutput.txValue = QStringLiteral("300");
    elsewhereOutput.snvtId = QStringLiteral("105");
    elsewhereOutput.nvLength = QStringLiteral("2");
    QTest::newRow("elsewhere output")
        << elsewhereOutput << false << true
        << "<OrvaneWeb FUNC=ShowValue "
           "SYMBOL=NVE_AS:SN.DM:0.SU:1.NO:12.ST:UR.PR:0.AU:0.SY:0.NI:4.NS:FFFF.RY:3.TX:300.TY:105.SZ:2></"
           "OrvaneWeb>";

    // Only service, selector, RY and TX are set, yet every key is still written. Each unset key is
    // followed directly by the next key's dot, as in "SU:.NO:".
    NvTagInfo notFound;
    notFound.nvName = QStringLiteral("nvoGone");
    notFound.isElsewhere = true;
    notFound.isOutput = true;
    notFound.service = QStringLiteral("AK");
    notFound.nvSelector = QStringLiteral("FFFF");
    notFound.ryValue = QStringLiteral("3");
    notFound.txValue = QStringLiteral("300");
    QTest::newRow("elsewhere, NV not found")
        << notFound << false << true
        << "<OrvaneWeb FUNC=ShowValue "
           "SYMBOL=NVE_AS:SN.DM:0.SU:.NO:.ST:AK.PR:.AU:.SY:.NI:.NS:FFFF.RY:3.TX:300.TY:.SZ:></OrvaneWeb>";

    // With elsewhere false the symbol is NVL_ followed by the name alone. textField only switches
    // FUNC between ShowValue and TextField with TYPE=text.
    NvTagInfo tavik;
    tavik.nvName = QStringLiteral("nvoSetpoint");
    QTest::newRow("tavik output")
        << tavik << true << false
        << "<OrvaneWeb FUNC=TextField TYPE=text SYMBOL=NVL_nvoSetpoint></OrvaneWeb>";
    tavik.nvName = QStringLiteral("nviTemp");
    QTest::newRow("tavik input") << tavik << false << false
                                 << "<OrvaneWeb FUNC=ShowValue SYMBOL=NVL_nviTemp></OrvaneWeb>";
    // The name is not escaped: its spaces and angle brackets go into the tag as they are.
    tavik.nvName = QStringLiteral("nvi <Room> Temp");
    QTest::newRow("name written unchanged")
        << tavik << false << false << "<OrvaneWeb FUNC=ShowValue SYMBOL=NVL_nvi <Room> Temp></OrvaneWeb>";
    // The location picks the symbol, whatever the record says.
    QTest::newRow("location from the option")
        << elsewhereOutput << true << false
        << "<OrvaneWeb FUNC=TextField TYPE=text SYMBOL=NVL_nvoTemp></OrvaneWeb>";
}

void TestPageText::tags() {
    QFETCH(NvTagInfo, info);
    QFETCH(bool, textField);
    QFETCH(bool, elsewhere);
    QFETCH(QString, tag);
    // buildWebTag takes the location as its own argument, so one record can be tested under either
    // location.
    QCOMPARE(buildWebTag(info, textField, elsewhere), tag);
}

void TestPageText::functionRule_data() {
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<bool>("isOutput");
    QTest::addColumn<bool>("textField");
    // The four rows make an exclusive or. A text field is used for outputs on the Tavik block and
    // for inputs elsewhere; otherwise the value is shown.
    QTest::newRow("tavik input") << false << false << false;
    QTest::newRow("tavik output") << false << true << true;
    QTest::newRow("elsewhere output") << true << true << false;
    QTest::newRow("elsewhere input") << true << false << true;
}

void TestPageText::functionRule() {
    QFETCH(bool, elsewhere);
    QFETCH(bool, isOutput);
    QFETCH(bool, textField);
    QCOMPARE(usesTextField(elsewhere, isOutput), textField);
}

void TestPageText::workedExample_data() {
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<int>("lineCount");
    // The raw page has 11 fixed lines plus 2 for each of the two rows. The formatted page has 55
    // fixed lines plus 5 for each row.
    QTest::newRow("raw") << false << "worked-raw.html" << 15;
    QTest::newRow("formatted") << true << "worked-formatted.html" << 65;
}

void TestPageText::workedExample() {
    QFETCH(bool, formatted);
    QFETCH(QString, golden);
    QFETCH(int, lineCount);

    // The verified list is sorted; the sections still follow each NV's direction.
    const QStringList verified{QStringLiteral("Floor1\\Gateway\\Setpoint"),
                               QStringLiteral("Floor1\\Gateway\\SpaceTemp")};
    // Each record's nvName is the last path segment; Setpoint is the output and SpaceTemp the
    // input.
    const QHash<QString, NvTagInfo> records{
        {verified[0], tavikRecord(QStringLiteral("Setpoint"), true)},
        {verified[1], tavikRecord(QStringLiteral("SpaceTemp"), false)},
    };
    int lookups = 0;
    // Wraps the table lookup to count calls. generate must look each NV up once, so 2 times here,
    // across all its passes.
    const NvLookup counting = [&](const QString& path) {
        ++lookups;
        return tableLookup(records)(path);
    };
    // The options are {formatted, elsewhere}. elsewhere is false, so both tags use the NVL_ name
    // symbol.
    const CompactPage page = CompactPage::generate(verified, {formatted, false}, counting);
    QCOMPARE(lookups, 2);

    // Once converted to Latin-1, the page text must match the golden file byte for byte.
    QCOMPARE(page.text().toLatin1(), readData(golden));
    QCOMPARE(page.textLength(), page.text().size());
    QCOMPARE(page.lineCount(), lineCount);
    QStringList lines;
    QList<qsizetype> owners;
    for (qsizetype i = 0; i < page.lineCount(); ++i) {
        lines << page.line(i);
        owners << page.lineOwner(i);
        // lineColumns(i, 4) counts a tab as 4 columns and every other character as one. For
        // example, "\t\t</TABLE><BR>" has 14 characters with 2 tabs, so it measures 14 + 2 × 3 =
        // 20.
        QCOMPARE(page.lineColumns(i, 4), lines.last().size() + 3 * lines.last().count(u'\t'));
    }
    // Lines are joined with CRLF. The formatted page also ends in a CRLF; the raw one does not.
    QString joined = lines.join(QStringLiteral("\r\n"));
    if (formatted)
        joined += QStringLiteral("\r\n");
    QCOMPARE(joined, page.text());
    // Each row's lines belong to its NV, in the section of its direction: SpaceTemp's input row first.
    const int perRow = formatted ? 5 : 2;
    const qsizetype firstRow = formatted ? 32 : 4;
    // lineOwner gives an index into the verified list, or -1 for a fixed line. SpaceTemp is index
    // 1, yet its input row comes first.
    QCOMPARE(owners.count(1), perRow);
    QCOMPARE(owners.count(0), perRow);
    QCOMPARE(owners.at(firstRow), 1);
    QCOMPARE(owners.count(-1), lineCount - 2 * perRow);

    // Written as bytes, in pieces of any size: the golden page, and as saved the form names the file.
    const auto bytesOf = [&](const QString* fileTitle, qsizetype piece) {
        QByteArray bytes;
        const bool written = page.writeBytes(
            [&](QByteArrayView part) {
                bytes += part;
                return true;
            },
            fileTitle, {}, piece);
        return written ? bytes : QByteArray("<failed>");
    };
    const QString lobby = QStringLiteral("lobby.html");
    // The output must be the same for every piece size, from single bytes up to 1 MiB.
    for (const qsizetype piece : {qsizetype(1), qsizetype(100), qsizetype(1) << 20}) {
        QCOMPARE(bytesOf(nullptr, piece), readData(golden));
        // A null title writes the golden page unchanged. With a title, the bytes must equal
        // savedPageText applied to the text with that title, in Latin-1.
        QCOMPARE(bytesOf(&lobby, piece), savedPageText(page.text(), lobby).toLatin1());
    }
}

// The widest lines are found without making them; the measure holds the widest of all.
void TestPageText::longestLinesAreTheWidest() {
    QStringList verified;
    QHash<QString, NvTagInfo> records;
    for (int i = 0; i < 60; ++i) {
        // Two-digit numbers make each path's text order match its number order. mid(4) drops
        // "S\D\", leaving "nv00" to "nv59".
        const QString path = QStringLiteral("S\\D\\nv%1").arg(i, 2, 10, QLatin1Char('0'));
        verified << path;
        // Each name gets i % 7 extra 'x's, so many widths repeat, and NV 41 gets 300, making its
        // name cell the widest line. Even indexes are outputs, so both sections get rows.
        NvTagInfo info = tavikRecord(path.mid(4) + QString(i == 41 ? 300 : i % 7, u'x'), i % 2 == 0);
        // 24 tabs are only 24 characters but measure 96 columns, so this type cell is far wider in
        // columns than in characters.
        if (i == 13)
            info.formatType = QStringLiteral("\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t");
        records.insert(path, info);
    }
    // The options here are formatted and elsewhere.
    const CompactPage page = CompactPage::generate(verified, {true, true}, tableLookup(records));
    QList<qsizetype> columns;
    for (qsizetype i = 0; i < page.lineCount(); ++i)
        columns << page.lineColumns(i, 4);
    QList<qsizetype> sorted = columns;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    // longestLines holds 32 line indexes. Read in order, their measures must equal the 32 largest
    // measures in descending order, so lines with equal measures may come in either order.
    QCOMPARE(page.longestLines().size(), size_t(32));
    QList<qsizetype> found;
    for (const qsizetype line : page.longestLines())
        found << columns.at(line);
    QCOMPARE(found, sorted.mid(0, 32));
    // The widest line is NV 41's name cell, the one carrying the 300 extra characters.
    QCOMPARE(page.lineOwner(page.longestLines().front()), 41);
}

void TestPageText::allInInputSectionKeepsOutputHeads_data() {
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<QStringList>("afterRow");
    // The lines expected right after the single row: the output heading, the form, the URL
    // placeholder and the submit button.
    QTest::newRow("raw") << false
                         << QStringList{"<BR><B>OUTPUT NETWORK VARIABLES:</B><BR>",
                                        "<FORM action=\"your_webpage_here.html\" method=\"get\">",
                                        "<ORVANEWEB_URL>", "<BR><INPUT TYPE=\"Submit\" VALUE=\"Update\">"};
    // In the formatted page the table closes, then come an empty line, the form, htmlHeader2's
    // lines and the first line of htmlTailer.
    QStringList formattedTail{"\t\t</TABLE><BR>", "",
                              "\t\t<FORM action=\"your_webpage_here.html\" method=\"get\">"};
    formattedTail += htmlHeader2();
    formattedTail += htmlTailer().first();
    QTest::newRow("formatted") << true << formattedTail;
}

void TestPageText::allInInputSectionKeepsOutputHeads() {
    QFETCH(bool, formatted);
    QFETCH(QStringList, afterRow);

    // One output NV placed elsewhere is the page's only row, and formatType gives its type cell a
    // known text.
    NvTagInfo info = tavikRecord(QStringLiteral("nvoTemp"), true);
    info.isElsewhere = true;
    info.formatType = QStringLiteral("SNVT_temp");
    const QString path = QStringLiteral("Floor1\\Gateway\\nvoTemp");
    const CompactPage page = CompactPage::generate({path}, {formatted, true}, tableLookup({{path, info}}));

    // rowEnd is the first line after the single row: the head of 32 or 4 lines plus one row of 5
    // or 2.
    const int rowEnd = formatted ? 32 + 5 : 4 + 2;
    QStringList lines;
    for (qsizetype i = 0; i < page.lineCount(); ++i)
        lines << page.line(i);
    QCOMPARE(lines.mid(rowEnd, afterRow.size()), afterRow);
    // Index 34 is the row's type cell, after TR at 32 and the name cell at 33.
    if (formatted)
        QCOMPARE(lines.at(34), QStringLiteral("\t\t\t\t<TD width=33% align=center>SNVT_temp</TD>"));
}

void TestPageText::barsFollowTheirRounding_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("lookup");
    QTest::addColumn<QList<int>>("input");
    QTest::addColumn<QList<int>>("building");

    // The lookup bar and each section pass report one value per NV, from 0 to 100 in steps of 100
    // / (count - 1); a single NV reports just 100. The building bar covers two halves of 50 each,
    // so it reports twice as many values.
    QTest::newRow("one NV") << 1 << QList<int>{100} << QList<int>{100} << QList<int>{50, 100};
    QTest::newRow("three NVs") << 3 << QList<int>{0, 50, 100} << QList<int>{0, 50, 100}
                               << QList<int>{0, 25, 50, 50, 75, 100};
    // Thirds: the lookup rounds 66.7 up, the input pass truncates it.
    QTest::newRow("four NVs") << 4 << QList<int>{0, 33, 67, 100} << QList<int>{0, 33, 66, 100}
                              << QList<int>{0, 17, 33, 50, 50, 67, 83, 100};
    // Eighths of 50: 12.5 and 37.5 go to the even neighbours 12 and 38.
    QTest::newRow("five NVs") << 5 << QList<int>{0, 25, 50, 75, 100} << QList<int>{0, 25, 50, 75, 100}
                              << QList<int>{0, 12, 25, 38, 50, 50, 62, 75, 88, 100};
    // 100 / 200 steps: 0.5 and 1.5 go to 0 and 2.
    QList<int> lookup201, input201, building201;
    for (int i = 0; i <= 200; ++i) {
        // This is half-to-even rounding of i / 2. For example, i = 1 gives 0.5, which goes to 0,
        // and i = 3 gives 1.5, which goes to 2; even i are whole already.
        lookup201 << (i % 2 == 0 ? i / 2 : ((i / 2) % 2 == 0 ? i / 2 : i / 2 + 1));
        // The input pass truncates, so i = 3 gives 1.
        input201 << i / 2;
    }
    // An empty building list skips that bar's check for the large counts.
    QTest::newRow("201 NVs") << 201 << lookup201 << input201 << QList<int>();
    // 29 / 100 * 100 is not 29 in binary floating point; the bar must still show 29.
    QList<int> hundred;
    for (int i = 0; i <= 100; ++i)
        hundred << i;
    QTest::newRow("101 NVs") << 101 << hundred << hundred << QList<int>();
}

void TestPageText::barsFollowTheirRounding() {
    QFETCH(int, count);
    QFETCH(QList<int>, lookup);
    QFETCH(QList<int>, input);
    QFETCH(QList<int>, building);

    QStringList verified;
    QHash<QString, NvTagInfo> records;
    for (int i = 0; i < count; ++i) {
        // Four-digit numbers keep the paths in number order for every count here. Odd indexes are
        // outputs.
        const QString path = QStringLiteral("S\\D\\nv%1").arg(i, 4, 10, QLatin1Char('0'));
        verified << path;
        records.insert(path, tavikRecord(path.mid(4), i % 2 == 1));
    }
    QHash<Bar, QList<int>> seen;
    // The returned page is dropped. The callback records every value under its bar, in the order
    // given.
    CompactPage::generate(verified, {true, false}, tableLookup(records),
                          [&](Bar bar, int value) { seen[bar].append(value); });

    QCOMPARE(seen.value(Bar::GetNvInfo), lookup);
    QCOMPARE(seen.value(Bar::InputNVs), input);
    // The output pass must report the same values as the input pass, truncated the same way.
    QCOMPARE(seen.value(Bar::OutputNVs), input);
    if (!building.isEmpty())
        QCOMPARE(seen.value(Bar::BuildingStrings), building);
}

void TestPageText::stepsInEveryPassAndFailuresPassThrough() {
    const QStringList verified{QStringLiteral("S\\D\\a"), QStringLiteral("S\\D\\b"),
                               QStringLiteral("S\\D\\c")};
    QHash<QString, NvTagInfo> records;
    for (const QString& path : verified)
        records.insert(path, tavikRecord(path.mid(4), false));
    int steps = 0;
    QList<int> lookupsBeforeStep;
    int lookups = 0;
    const NvLookup counting = [&](const QString& path) {
        ++lookups;
        return tableLookup(records)(path);
    };
    // The fourth argument, the bar callback, is left empty; the fifth is called once per step.
    CompactPage::generate(verified, {false, false}, counting, {}, [&] {
        ++steps;
        lookupsBeforeStep << lookups;
    });
    // The lookup pass, the two section passes and the two halves of the measuring pass.
    QCOMPARE(steps, 5 * 3);
    // The first three steps come before the first, second and third lookups, and the fourth step
    // already sees all three done. Later steps look nothing up.
    QCOMPARE(lookupsBeforeStep.mid(0, 4), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(lookups, 3);

    // Without the middle record, the lookup throws on that path, and generate must let the
    // std::runtime_error out instead of catching it.
    records.remove(verified[1]);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             CompactPage::generate(verified, {false, false}, tableLookup(records)));
}

// Texts beyond ISO-8859-1 are kept as they are: the lines show them and the text holds them, and the
// page says it cannot be written; records made before the first such text read the same as before.
void TestPageText::textsBeyondLatin1() {
    QStringList verified;
    QHash<QString, NvTagInfo> records;
    for (const QString& name : {QStringLiteral("nviA\u00e9"), QStringLiteral("nviB\u010d"), QStringLiteral("nviC")}) {
        const QString path = QStringLiteral("S\\D\\") + name;
        verified << path;
        NvTagInfo info = tavikRecord(name, false);
        // nviC's name grows past 255 characters and comes after the non-Latin-1 name, so its
        // length needs more than one unit.
        if (name == u"nviC")
            info.nvName += QString(300, u'c'); // a text longer than one length unit
        records.insert(path, info);
    }
    for (const bool formatted : {false, true}) {
        const CompactPage page = CompactPage::generate(verified, {formatted, false}, tableLookup(records));
        QVERIFY(!page.isLatin1());
        QStringList lines;
        for (qsizetype i = 0; i < page.lineCount(); ++i)
            lines << page.line(i);
        // Lines are joined only to search them. Each tag ends in "L_" plus the name, as NVL_
        // symbols do.
        QVERIFY(lines.join(u'\n').contains(u"L_nviA\u00e9></OrvaneWeb>"));
        QVERIFY(lines.join(u'\n').contains(u"L_nviB\u010d></OrvaneWeb>"));
        QVERIFY(page.text().contains(u"nviC"));
        QCOMPARE(page.textLength(), page.text().size());
        // unencodableReason gives a message when the page cannot be written in ISO-8859-1. The
        // message names the NV path and the failing character with its code point; that is č, not
        // the é in the first NV, which fits.
        const std::optional<QString> reason = unencodableReason(page, QString());
        QVERIFY(reason);
        QVERIFY2(reason->contains(u"The NV \"S\\D\\nviB\u010d\" holds the character \"\u010d\" (U+010D)"),
                 qPrintable(*reason));
    }
}

namespace {

// The lines of a row as the page must show them: the name, type and tag cells of a formatted row,
// the name line and the tag of a raw one.
QStringList rowLines(const NvTagInfo& info, bool textField, const PageOptions& options) {
    // The tag's symbol follows options.elsewhere, whatever the record's own isElsewhere says.
    const QString tag = buildWebTag(info, textField, options.elsewhere);
    if (!options.formatted)
        return {u"<BR>" + info.nvName + u"<BR>", tag};
    const QString cell = QStringLiteral("\t\t\t\t<TD width=33% align=center>");
    // The name cell shows the full subsystem\device\name path, and the type cell shows formatType.
    return {QStringLiteral("\t\t\t<TR>"),
            cell + info.subsystemName + u'\\' + info.deviceName + u'\\' + info.nvName + u"</TD>",
            cell + info.formatType + u"</TD>", cell + tag + u"</TD>", QStringLiteral("\t\t\t</TR>")};
}

// Every row line of the page, in page order, with the NV that owns it; the fixed lines are left
// out. Checks on the way that the page's text is its lines.
QStringList pageRowLines(const CompactPage& page) {
    QStringList all;
    QStringList rows;
    for (qsizetype i = 0; i < page.lineCount(); ++i) {
        all << page.line(i);
        // Fixed lines have owner -1 and are skipped; every owned line is a row line.
        if (page.lineOwner(i) >= 0)
            rows << all.last();
        // A measure that disagrees with tabs counted as 4 columns only prints a warning; it does
        // not fail the test.
        if (page.lineColumns(i, 4) != all.last().size() + 3 * all.last().count(u'\t'))
            qWarning("line %lld measured wrong", qlonglong(i));
    }
    QString joined = all.join(QStringLiteral("\r\n"));
    if (page.options().formatted)
        joined += QStringLiteral("\r\n");
    // On a mismatch a one-line marker list is returned, so the caller's QCOMPARE against the
    // expected rows fails and prints that text.
    if (joined != page.text() || page.textLength() != joined.size())
        return {QStringLiteral("<the text is not its lines>")};
    return rows;
}

} // namespace

// A text's length is kept in one unit below the unit's largest value and in more units from it on:
// texts at either side of 255 (bytes) and of 65,535 (UTF-16 units, a page beyond ISO-8859-1), in
// the name and in a tag field, read back whole, and so does the record after them.
void TestPageText::textLengthsAtTheUnitBoundaries_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("wide");
    for (const int length : {254, 255, 256})
        QTest::addRow("ISO-8859-1, %d", length) << length << false;
    for (const int length : {65534, 65535, 65536})
        QTest::addRow("UTF-16, %d", length) << length << true;
}

void TestPageText::textLengthsAtTheUnitBoundaries() {
    QFETCH(int, length);
    QFETCH(bool, wide);
    QString text(length, u'x');
    // Replacing one character keeps the length but takes the page out of ISO-8859-1.
    if (wide)
        text[length / 2] = u'\u010d';
    NvTagInfo longOne = tavikRecord(text, false);
    // The same long text fills the name, the selector and the index, so both the name and the
    // elsewhere tag's fields cross the boundary.
    longOne.nvSelector = text;
    longOne.nvIndex = text;
    // A short output record follows the long one, to show that the record after it still reads
    // back whole.
    const NvTagInfo after = tavikRecord(QStringLiteral("nvoAfter"), true);
    const QStringList verified{QStringLiteral("S\\D\\a"), QStringLiteral("S\\D\\b")};
    const QHash<QString, NvTagInfo> records{{verified[0], longOne}, {verified[1], after}};
    for (const bool formatted : {false, true}) {
        for (const bool elsewhere : {false, true}) {
            const PageOptions options{formatted, elsewhere};
            const CompactPage page = CompactPage::generate(verified, options, tableLookup(records));
            // isLatin1 is false on exactly the wide rows.
            QCOMPARE(page.isLatin1(), !wide);
            // Input rows first: the long input NV shows its value on the Tavik block, takes a value
            // elsewhere; the output after it the other way round.
            const QStringList inputRow = rowLines(longOne, elsewhere, options);
            const QStringList outputRow = rowLines(after, !elsewhere, options);
            // With elsewhere on, the output row comes before the input row; otherwise the input
            // row comes first.
            const QStringList expected = elsewhere ? outputRow + inputRow : inputRow + outputRow;
            QCOMPARE(pageRowLines(page), expected);
            // Only a Latin-1 page is written as bytes here, and its bytes must equal its text in
            // Latin-1.
            if (!wide) {
                QByteArray bytes;
                QVERIFY(page.writeBytes([&](QByteArrayView piece) {
                    bytes += piece;
                    return true;
                }));
                QCOMPARE(bytes, page.text().toLatin1());
            }
        }
    }
}

// An NV listed twice (under its object and under the device's list of all NVs) and then another:
// the first row of each input field keeps it and the later one shows the value, so a browser
// sends each field once. Elsewhere a field is named by the NV's address; on the Tavik block by its
// name, which an NV of another device may share.
void TestPageText::oneInputFieldForEachNv_data() {
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("formatted, elsewhere") << true << true;
    QTest::newRow("formatted, tavik") << true << false;
    QTest::newRow("raw, elsewhere") << false << true;
    QTest::newRow("raw, tavik") << false << false;
}

void TestPageText::oneInputFieldForEachNv() {
    QFETCH(bool, formatted);
    QFETCH(bool, elsewhere);
    const auto record = [&](const QString& device, const QString& name, const QString& node, const QString& index) {
        // isOutput is !elsewhere: outputs take a value on the Tavik block and inputs take one
        // elsewhere, matching usesTextField.
        NvTagInfo info = tavikRecord(name, !elsewhere); // the direction that takes a value here
        info.deviceName = device;
        info.subnetId = QStringLiteral("1");
        info.nodeId = node;
        info.nvIndex = index;
        return info;
    };
    // a and b share device D and node 12, with indexes 1 and 2. other is on device E and node 13
    // but reuses a's name and index 1.
    const NvTagInfo a = record(QStringLiteral("D"), QStringLiteral("nvA"), QStringLiteral("12"), QStringLiteral("1"));
    const NvTagInfo b = record(QStringLiteral("D"), QStringLiteral("nvB"), QStringLiteral("12"), QStringLiteral("2"));
    const NvTagInfo other = record(QStringLiteral("E"), QStringLiteral("nvA"), QStringLiteral("13"), QStringLiteral("1"));
    // The first two paths lead to the same record a, once under Obj and once under [All].
    const QStringList verified{QStringLiteral("S\\D\\Obj\\nvA"), QStringLiteral("S\\D\\[All]\\nvA"),
                               QStringLiteral("S\\D\\Obj\\nvB"), QStringLiteral("S\\E\\nvA")};
    const QHash<QString, NvTagInfo> records{
        {verified[0], a}, {verified[1], a}, {verified[2], b}, {verified[3], other}};
    const PageOptions options{formatted, elsewhere};
    const CompactPage page = CompactPage::generate(verified, options, tableLookup(records));
    // a's first listing gets the field and its second shows the value, and b gets its own field.
    // other gets a field only elsewhere, where node 13 gives it a distinct address; on the Tavik
    // block its name nvA is already taken.
    const QStringList expected = rowLines(a, true, options) + rowLines(a, false, options) +
                                 rowLines(b, true, options) + rowLines(other, elsewhere, options);
    QCOMPARE(pageRowLines(page), expected);
    // The page has 55 or 11 fixed lines plus four rows of 5 or 2 lines.
    QCOMPARE(page.lineCount(), (formatted ? 55 + 4 * 5 : 11 + 4 * 2));
    QByteArray bytes;
    QVERIFY(page.writeBytes([&](QByteArrayView piece) {
        bytes += piece;
        return true;
    }));
    QCOMPARE(bytes, page.text().toLatin1());
}

// A saved page names its file wherever the page names the form target, in a row's texts too: a
// name that is the target exactly, or holds it, and one a character short of it that does not.
void TestPageText::savedRowsNamingTheFormTarget_data() {
    QTest::addColumn<QString>("name");
    // The three names hold formTarget exactly, hold it after an extra 'x', and drop its last
    // character.
    const QString target = QLatin1String(formTarget);
    QTest::newRow("the target exactly") << target;
    QTest::newRow("holding the target") << QStringLiteral("x") + target;
    QTest::newRow("a character short") << target.chopped(1);
}

void TestPageText::savedRowsNamingTheFormTarget() {
    QFETCH(QString, name);
    const QString path = QStringLiteral("S\\D\\") + name;
    // A raw page on the Tavik block, with one input NV whose name is the row's text.
    const CompactPage page =
        CompactPage::generate({path}, {false, false}, tableLookup({{path, tavikRecord(name, false)}}));
    const QString lobby = QStringLiteral("lobby.html");
    QByteArray bytes;
    QVERIFY(page.writeBytes(
        [&](QByteArrayView part) {
            bytes += part;
            return true;
        },
        &lobby));
    // Writing with a title must give the same bytes as savedPageText on the text, so both must
    // treat every row name the same way.
    QCOMPARE(bytes, savedPageText(page.text(), lobby).toLatin1());
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication without a GUI. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestPageText)
#include "tst_pagetext.moc"
