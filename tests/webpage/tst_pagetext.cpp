// Path splitting, tags and the generated page, without object server or window.

#include <QFile>
#include <QtTest>

#include "nvpath.h"
#include "pagefile.h"
#include "pagegenerator.h"
#include "webtag.h"

using namespace webpage;
using Bar = OutputWindowHost::GenerationBar;

namespace {

// Reads a golden file from the source tree; a missing file stops the whole run through qFatal, not
// just the current case.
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
    // The two directions differ only in the selector value.
    info.nvSelector = isOutput ? QStringLiteral("FFFF") : QStringLiteral("3");
    return info;
}

// The hash is captured by value. A path it does not hold throws runtime_error, which the last test
// uses to check that lookup failures leave generatePage.
NvLookup tableLookup(const QHash<QString, NvTagInfo>& records) {
    return [records](const QString& path) {
        if (!records.contains(path))
            throw std::runtime_error("unexpected lookup");
        return records.value(path);
    };
}

} // namespace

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
    void eventsPumpedOncePerNvInEachPassAndFailuresPassThrough();
};

// position is in/out. The segment is text from just after the nearest separator before position,
// up to position; position then becomes that separator's index, or -1 if there is none. Example:
// in "Floor\\Dev" position 8 gives "De" (indices 6 and 7) and leaves 5.
void TestPageText::parseBackwardsCases_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("segment");
    QTest::addColumn<int>("after");

    QTest::newRow("last segment") << "A\\B\\nvoTemp" << 11 << "nvoTemp" << 3;
    QTest::newRow("middle segment") << "A\\B\\nvoTemp" << 3 << "B" << 1;
    QTest::newRow("first segment") << "A\\B\\nvoTemp" << 1 << "A" << -1;
    QTest::newRow("position inside a segment") << "Floor\\Dev" << 8 << "De" << 5;
    QTest::newRow("separator at position") << "A\\B\\" << 4 << "" << 3;
    QTest::newRow("no separator") << "Alone" << 5 << "Alone" << -1;
    // Position 0 or -1 yields an empty segment and -1, which ends a backward walk.
    QTest::newRow("position 0") << "A\\B" << 0 << "" << -1;
    QTest::newRow("used up") << "A\\B" << -1 << "" << -1;
    QTest::newRow("empty text") << "" << 0 << "" << -1;
    // A separator at index 0 leaves position 0, so the next call returns empty and -1.
    QTest::newRow("leading separator") << "\\A" << 2 << "A" << 0;
    // Only the given separator splits, so '/' stays inside the segment.
    QTest::newRow("other separator only") << "A/B" << 3 << "A/B" << -1;
}

void TestPageText::parseBackwardsCases() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, segment);
    QFETCH(int, after);
    QCOMPARE(parseBackwards(text, u'\\', position), segment);
    QCOMPARE(position, after);
}

// Here position is 1-based. The segment starts at index position-1 and runs to the next separator;
// position then becomes that separator's index plus 2, or -1 if no separator follows. Example: in
// "A\\B\\nvoTemp" position 3 gives "B" (index 2) and leaves 5.
void TestPageText::parseForwardsCases_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("segment");
    QTest::addColumn<int>("after");

    QTest::newRow("first segment") << "A\\B\\nvoTemp" << 1 << "A" << 3;
    QTest::newRow("middle segment") << "A\\B\\nvoTemp" << 3 << "B" << 5;
    QTest::newRow("last segment") << "A\\B\\nvoTemp" << 5 << "nvoTemp" << -1;
    // Two separators in a row give an empty segment, and the walk goes on past it.
    QTest::newRow("separator at position") << "A\\\\B" << 3 << "" << 4;
    QTest::newRow("trailing separator") << "A\\" << 1 << "A" << 3;
    // After a trailing separator, position points one past the end and yields an empty last
    // segment.
    QTest::newRow("one past the end") << "A\\" << 3 << "" << -1;
    QTest::newRow("used up") << "A\\B" << -1 << "" << -1;
    QTest::newRow("no separator") << "Alone" << 1 << "Alone" << -1;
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

// Walking a path to the end in either direction must rebuild exactly what split() gives, spaces
// and brackets included. A call after the walk is used up returns empty and keeps -1.
void TestPageText::repeatedSplitsWalkTheSegments() {
    const QString path = QStringLiteral("Bldg\\Floor 2\\VAV-1\\[All Network Variables]\\nviSetpoint");
    const QStringList segments = path.split(u'\\');

    QStringList backwards;
    // A backward walk starts at the length, because the segment ends just before position.
    int position = int(path.size());
    while (position != -1)
        backwards.prepend(parseBackwards(path, u'\\', position));
    QCOMPARE(backwards, segments);
    QCOMPARE(parseBackwards(path, u'\\', position), QString());
    QCOMPARE(position, -1);

    QStringList forwards;
    // A forward walk starts at 1, because position is 1-based.
    position = 1;
    while (position != -1)
        forwards.append(parseForwards(path, u'\\', position));
    QCOMPARE(forwards, segments);
    QCOMPARE(parseForwards(path, u'\\', position), QString());
    QCOMPARE(position, -1);
}

// textField and elsewhere are the two flags given to buildWebTag, beside the record.
void TestPageText::tags_data() {
    QTest::addColumn<NvTagInfo>("info");
    QTest::addColumn<bool>("textField");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<QString>("tag");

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

    NvTagInfo notFound;
    notFound.nvName = QStringLiteral("nvoGone");
    notFound.isElsewhere = true;
    notFound.isOutput = true;
    notFound.service = QStringLiteral("AK");
    notFound.nvSelector = QStringLiteral("FFFF");
    notFound.ryValue = QStringLiteral("3");
    notFound.txValue = QStringLiteral("300");
    // Fields the record leaves unset come out empty between their keys; the symbol keeps every
    // key.
    QTest::newRow("elsewhere, NV not found")
        << notFound << false << true
        << "<OrvaneWeb FUNC=ShowValue "
           "SYMBOL=NVE_AS:SN.DM:0.SU:.NO:.ST:AK.PR:.AU:.SY:.NI:.NS:FFFF.RY:3.TX:300.TY:.SZ:></OrvaneWeb>";

    NvTagInfo tavik;
    tavik.nvName = QStringLiteral("nvoSetpoint");
    QTest::newRow("tavik output")
        << tavik << true << false
        << "<OrvaneWeb FUNC=TextField TYPE=text SYMBOL=NVL_nvoSetpoint></OrvaneWeb>";
    tavik.nvName = QStringLiteral("nviTemp");
    QTest::newRow("tavik input") << tavik << false << false
                                 << "<OrvaneWeb FUNC=ShowValue SYMBOL=NVL_nviTemp></OrvaneWeb>";
    tavik.nvName = QStringLiteral("nvi <Room> Temp");
    // The name is not escaped: angle brackets go into the tag as they are.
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
    QCOMPARE(buildWebTag(info, textField, elsewhere), tag);
}

// By these four rows, a text field is used exactly when elsewhere and isOutput differ: a Tavik
// output or an elsewhere input.
void TestPageText::functionRule_data() {
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<bool>("isOutput");
    QTest::addColumn<bool>("textField");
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
    // The raw page is 15 lines long and the formatted one 65.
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
    const QHash<QString, NvTagInfo> records{
        {verified[0], tavikRecord(QStringLiteral("Setpoint"), true)},
        {verified[1], tavikRecord(QStringLiteral("SpaceTemp"), false)},
    };
    // The second option is off here; allInInputSectionKeepsOutputHeads turns it on.
    const GeneratedPage page = generatePage(verified, {formatted, false}, tableLookup(records));

    QCOMPARE(page.pageText().toLatin1(), readData(golden));
    QCOMPARE(page.lines.size(), lineCount);
    // Lines are joined with CRLF. Only the formatted page text ends in a final CRLF, so it is
    // added here before comparing.
    QString joined = page.lines.join(QStringLiteral("\r\n"));
    if (formatted)
        joined += QStringLiteral("\r\n");
    QCOMPARE(joined, page.pageText());

    // Made as a stream: the same lines with the same owners, the same bytes as generated and as saved.
    const PageStream stream(verified, {formatted, false}, tableLookup(records));
    QStringList lines;
    std::vector<int> owners;
    stream.writeLines([&](const QString& line, int owner) {
        lines.append(line);
        owners.push_back(owner);
    });
    QCOMPARE(lines, page.lines);
    QCOMPARE(owners, page.lineOwners);
    // pageBytes returns a writer that feeds pieces to the sink, which returns true to go on. A
    // false result turns into the marker "<failed>", so the comparison shows it.
    const auto bytesOf = [&](const std::optional<QString>& fileTitle) {
        QByteArray bytes;
        const bool written = pageBytes(stream, fileTitle)([&](QByteArrayView piece) {
            bytes += piece;
            return true;
        });
        return written ? bytes : QByteArray("<failed>");
    };
    QCOMPARE(bytesOf(std::nullopt), readData(golden));
    // With a file title, the bytes must match savedPageText, which is what Save As writes.
    QCOMPARE(bytesOf(QStringLiteral("lobby.html")), savedPageText(page.pageText(), "lobby.html").toLatin1());
}

// afterRow holds the lines expected straight after the one NV's row, in each layout.
void TestPageText::allInInputSectionKeepsOutputHeads_data() {
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<QStringList>("afterRow");
    QTest::newRow("raw") << false
                         << QStringList{"<BR><B>OUTPUT NETWORK VARIABLES:</B><BR>",
                                        "<FORM action=\"your_webpage_here.html\" method=\"get\">",
                                        "<ORVANEWEB_URL>", "<BR><INPUT TYPE=\"Submit\" VALUE=\"Update\">"};
    QStringList formattedTail{"\t\t</TABLE><BR>", "",
                              "\t\t<FORM action=\"your_webpage_here.html\" method=\"get\">"};
    // The formatted tail is built from htmlHeader2() and the first line of htmlTailer(), so it
    // follows those helpers.
    formattedTail += htmlHeader2();
    formattedTail += htmlTailer().first();
    QTest::newRow("formatted") << true << formattedTail;
}

void TestPageText::allInInputSectionKeepsOutputHeads() {
    QFETCH(bool, formatted);
    QFETCH(QStringList, afterRow);

    // An elsewhere output NV, generated with the second option on: the output section heads must
    // still appear after its row.
    NvTagInfo info = tavikRecord(QStringLiteral("nvoTemp"), true);
    info.isElsewhere = true;
    info.formatType = QStringLiteral("SNVT_temp");
    const QString path = QStringLiteral("Floor1\\Gateway\\nvoTemp");
    const GeneratedPage page = generatePage({path}, {formatted, true}, tableLookup({{path, info}}));

    // Index of the first line after the NV's row: 37 in the formatted layout and 6 in the raw one.
    const int rowEnd = formatted ? 32 + 5 : 4 + 2;
    QCOMPARE(page.lines.mid(rowEnd, afterRow.size()), afterRow);
    if (formatted)
        QCOMPARE(page.lines.at(34), QStringLiteral("\t\t\t\t<TD width=33% align=center>SNVT_temp</TD>"));
}

// Each list holds the values reported to one bar, in order. A bar steps i*100/(count-1): the
// lookup rounds half to even, and the input and output passes truncate. With four NVs, 66.7 gives
// 67 and 66. The building bar makes two runs, each spanning half the range.
void TestPageText::barsFollowTheirRounding_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("lookup");
    QTest::addColumn<QList<int>>("input");
    QTest::addColumn<QList<int>>("building");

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
    // Round half to even of i/2. An even i is exact; an odd i takes whichever of i/2 and i/2+1 is
    // even, so i=1 (0.5) gives 0 and i=3 (1.5) gives 2.
    for (int i = 0; i <= 200; ++i) {
        lookup201 << (i % 2 == 0 ? i / 2 : ((i / 2) % 2 == 0 ? i / 2 : i / 2 + 1));
        input201 << i / 2;
    }
    // An empty building list skips that check.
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
        // Zero-padded so that string order matches index order, e.g. S\\D\\nv0007.
        const QString path = QStringLiteral("S\\D\\nv%1").arg(i, 4, 10, QLatin1Char('0'));
        verified << path;
        // mid(4) drops "S\\D\\" and keeps the name. Odd indexes are outputs, so both directions
        // occur.
        records.insert(path, tavikRecord(path.mid(4), i % 2 == 1));
    }
    // Collects every value each bar is given, in order.
    QHash<Bar, QList<int>> seen;
    generatePage(verified, {true, false}, tableLookup(records),
                 [&](Bar bar, int value) { seen[bar].append(value); });

    QCOMPARE(seen.value(Bar::GetNvInfo), lookup);
    QCOMPARE(seen.value(Bar::InputNVs), input);
    QCOMPARE(seen.value(Bar::OutputNVs), input);
    if (!building.isEmpty())
        QCOMPARE(seen.value(Bar::BuildingStrings), building);
}

// Three NVs and two event pumps each make six pumps. The first pump comes only after all three
// lookups, so the lookup pass pumps nothing.
void TestPageText::eventsPumpedOncePerNvInEachPassAndFailuresPassThrough() {
    const QStringList verified{QStringLiteral("S\\D\\a"), QStringLiteral("S\\D\\b"),
                               QStringLiteral("S\\D\\c")};
    QHash<QString, NvTagInfo> records;
    for (const QString& path : verified)
        records.insert(path, tavikRecord(path.mid(4), false));
    int pumped = 0;
    QList<int> lookupsBeforePump;
    int lookups = 0;
    const NvLookup counting = [&](const QString& path) {
        ++lookups;
        // A new table lookup per call, over records captured by reference.
        return tableLookup(records)(path);
    };
    generatePage(verified, {false, false}, counting, {}, [&] {
        ++pumped;
        lookupsBeforePump << lookups;
    });
    QCOMPARE(pumped, 6);
    QCOMPARE(lookupsBeforePump.first(), 3); // the lookup pass runs without events

    // With one record gone, its lookup throws, and the exception must come out of generatePage
    // unchanged.
    records.remove(verified[1]);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             generatePage(verified, {false, false}, tableLookup(records)));
}

QTEST_GUILESS_MAIN(TestPageText)
#include "tst_pagetext.moc"
