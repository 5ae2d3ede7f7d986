// The page generator over a small network made from the input: names of any characters (line
// ends, separators, characters beyond ISO-8859-1 included), any directions and flags, objects
// sharing NVs. The tree scan lists every NV path; every page kind and location must then come out
// consistent, refuse exactly the pages ISO-8859-1 cannot carry, and save as it says.

#include "fuzzsupport.h"

#include <QFile>
#include <QSet>

#include <objectserver.h>

#include "description.h"
#include "importer.h"
#include "networktreescan.h"
#include "nvpathlist.h"
#include "nvtaginfo.h"
#include "pagefile.h"
#include "pagegenerator.h"
#include "webtag.h"
#include "plainopeningview.h"

using namespace objectserver::detail;

namespace {

// A name as an import takes it: not empty, and without the control characters that an import and
// the tree reader refuse.
QString nonEmpty(QString text) {
    // Each C0 control and each unit from 0x7F to 0x9F becomes 'c' in place, so the length is kept;
    // separators, backslashes and characters beyond ISO-8859-1 pass through, and only an empty
    // text becomes "n".
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            c = u'c';
    }
    return text.isEmpty() ? QStringLiteral("n") : text;
}

// Reads a device off the bytes in a fixed order: name, optional Tavik program id, optional subnet
// and node ids, zero to four NVs, then zero to two objects. Each NV's byte held has one bit per
// optional field, so any mix of set and unset fields comes up; priority is either true or a text.
DeviceDescription makeDevice(fuzz::Bytes& bytes) {
    DeviceDescription device;
    device.name = nonEmpty(bytes.text(10));
    if (bytes.byte() & 1)
        device.programId = QString::fromLatin1(objectserver::TavikProgramId);
    if (bytes.byte() & 1)
        device.subnetId = bytes.integer();
    if (bytes.byte() & 1)
        device.nodeId = bytes.integer();
    for (int i = bytes.below(5); i > 0; --i) {
        NvDescription nv;
        nv.name = nonEmpty(bytes.text(10));
        const int held = bytes.byte();
        if (held & 1)
            nv.direction = bytes.below(3);
        if (held & 2)
            nv.formatType = bytes.text(6);
        if (held & 4)
            nv.selector = bytes.integer();
        if (held & 8)
            nv.serviceType = bytes.below(4);
        if (held & 16)
            nv.index = bytes.integer();
        if (held & 32)
            nv.priority = bytes.byte() & 1 ? QJsonValue(true) : QJsonValue(bytes.text(5));
        if (held & 64)
            nv.sync = QJsonValue(bytes.integer());
        if (held & 128)
            nv.length = bytes.below(300);
        device.nvs.push_back(std::move(nv));
    }
    for (int k = bytes.below(3); k > 0; --k) {
        ObjectDescription object;
        object.name = nonEmpty(bytes.text(8));
        // An object names up to three NVs by index into the device's list, possibly the same one
        // twice and possibly one another object also names; a device without NVs gives objects
        // without NVs.
        for (int i = bytes.below(4); i > 0 && !device.nvs.empty(); --i)
            object.nvs.push_back(bytes.below(int(device.nvs.size())));
        device.objects.push_back(std::move(object));
    }
    return device;
}

// One to three devices, and while depth is below 3 at most one child: started at depth 1, a chain
// reaches depth 3 at the deepest.
SubsystemDescription makeSubsystem(fuzz::Bytes& bytes, int depth) {
    SubsystemDescription subsystem;
    subsystem.name = nonEmpty(bytes.text(10));
    for (int i = bytes.below(3) + 1; i > 0; --i)
        subsystem.devices.push_back(makeDevice(bytes));
    for (int i = depth < 3 ? bytes.below(2) : 0; i > 0; --i)
        subsystem.subsystems.push_back(makeSubsystem(bytes, depth + 1));
    return subsystem;
}

// The compact path list of sketra-page, filled by the same scan.
class PathListView : public PlainOpeningView {
public:
    // The scan fills this list, so the entry can compare it with the paths a plain view's tree
    // gives for the same system.
    NetworkTreeSink& treeSink() override { return list; }
    NvPathList list;
};

// The page as its rows read, made here line by line from the looked-up records and the tag rule.
QStringList referenceLines(const std::vector<webpage::NvTagInfo>& records, const webpage::PageOptions& options,
                           std::vector<qsizetype>& owners) {
    QStringList lines;
    // Lines of the page's frame belong to no record: owner -1.
    const auto fixed = [&](const QStringList& block) {
        for (const QString& line : block) {
            lines << line;
            owners.push_back(-1);
        }
    };
    // A field the page already gives is shown, not given again: its TextField tag names it whole.
    QSet<QString> givenFields;
    // The first section (input true) takes the records that do not use a text field, the second
    // those that do, each in record order; only the second gets TextField tags. When such a tag
    // repeats an earlier one, the later row gets the plain tag instead, so each field is offered
    // once.
    const auto section = [&](bool input) {
        for (size_t i = 0; i < records.size(); ++i) {
            const webpage::NvTagInfo& info = records[i];
            if (webpage::usesTextField(options.elsewhere, info.isOutput) == input)
                continue;
            QString tag = webpage::buildWebTag(info, !input, options.elsewhere);
            if (!input) {
                const bool given = givenFields.contains(tag);
                givenFields.insert(tag);
                if (given)
                    tag = webpage::buildWebTag(info, false, options.elsewhere);
            }
            // Formatted, a record takes five lines (row start, path cell joined by backslashes,
            // format cell, tag cell, row end); unformatted, two (the name between BR marks, then
            // the tag). Every line of a row is owned by the record's index.
            const QString cell = QStringLiteral("\t\t\t\t<TD width=33% align=center>");
            const QStringList row =
                options.formatted
                    ? QStringList{QStringLiteral("\t\t\t<TR>"),
                                  cell + info.subsystemName + u'\\' + info.deviceName + u'\\' + info.nvName +
                                      QStringLiteral("</TD>"),
                                  cell + info.formatType + QStringLiteral("</TD>"),
                                  cell + tag + QStringLiteral("</TD>"), QStringLiteral("\t\t\t</TR>")}
                    : QStringList{u"<BR>" + info.nvName + u"<BR>", tag};
            for (const QString& line : row) {
                lines << line;
                owners.push_back(qsizetype(i));
            }
        }
    };
    const QString form = QStringLiteral("<FORM action=\"your_webpage_here.html\" method=\"get\">");
    if (options.formatted) {
        fixed(webpage::htmlHeader1());
        section(true);
        fixed(QStringList{QStringLiteral("\t\t</TABLE><BR>"), QString(), u"\t\t" + form} + webpage::htmlHeader2());
        section(false);
        fixed(webpage::htmlTailer());
    } else {
        // The unformatted frame is 4 lines before the inputs, 3 between and 4 after: the 11 fixed
        // lines the count check expects.
        fixed({QStringLiteral("<HTML>"), QStringLiteral("<BODY>"),
               QStringLiteral("<FONT size=5>This page was generated by the Orvane Sketra Utility <FONT "
                              "color=#FF0000><B>7.0</B></FONT> </FONT><BR><BR>"),
               QStringLiteral("<B>INPUT NETWORK VARIABLES:</B><BR>")});
        section(true);
        fixed({QStringLiteral("<BR><B>OUTPUT NETWORK VARIABLES:</B><BR>"), form, QStringLiteral("<ORVANEWEB_URL>")});
        section(false);
        fixed({QStringLiteral("<BR><INPUT TYPE=\"Submit\" VALUE=\"Update\">"), QStringLiteral("</FORM>"),
               QStringLiteral("</BODY>"), QStringLiteral("</HTML>")});
    }
    return lines;
}

// The compact page has the reference's lines, owners, text, refusal and bytes, and saves as it says.
void checkPage(const webpage::CompactPage& page, const std::vector<webpage::NvTagInfo>& records,
               const webpage::PageOptions& options) {
    std::vector<qsizetype> owners;
    const QStringList expected = referenceLines(records, options, owners);
    const qsizetype n = qsizetype(records.size());
    // For example 3 records make 55 + 15 = 70 formatted lines, or 11 + 6 = 17 unformatted ones.
    FUZZ_CHECK(page.lineCount() == (options.formatted ? 55 + 5 * n : 11 + 2 * n));
    FUZZ_CHECK(page.lineCount() == expected.size());
    for (qsizetype i = 0; i < page.lineCount(); ++i) {
        FUZZ_CHECK(page.line(i) == expected.at(i));
        FUZZ_CHECK(page.lineOwner(i) == owners[size_t(i)]);
        // At tab width 4 each tab counts 4 columns, 3 more than its one unit: "\t\t\t<TR>" is 7
        // units and 7 + 9 = 16 columns.
        FUZZ_CHECK(page.lineColumns(i, 4) == expected.at(i).size() + 3 * expected.at(i).count(u'\t'));
    }
    // Lines are joined with CR LF; only the formatted page ends with one more.
    const QString text = expected.join(QStringLiteral("\r\n")) + (options.formatted ? "\r\n" : "");
    FUZZ_CHECK(page.text() == text);
    FUZZ_CHECK(page.textLength() == text.size());

    // A single UTF-16 unit above 0xFF, a surrogate half included, makes the page unencodable;
    // isLatin1 and the refusal must agree with that exactly.
    bool beyondLatin1 = false;
    for (QChar c : text)
        beyondLatin1 = beyondLatin1 || c.unicode() > 0xFF;
    FUZZ_CHECK(page.isLatin1() == !beyondLatin1);
    const std::optional<QString> refusal = webpage::unencodableReason(page, QString());
    FUZZ_CHECK(refusal.has_value() == beyondLatin1);
    if (!beyondLatin1) {
        // The sink takes every piece and returns true to go on; the pieces together must be the
        // text's Latin-1 bytes.
        QByteArray bytes;
        FUZZ_CHECK(page.writeBytes(
            [&](QByteArrayView piece) {
                bytes += piece;
                return true;
            },
            nullptr, {}, 7));
        FUZZ_CHECK(bytes == text.toLatin1());
    }

    const QString file = fuzz::scratch().filePath(QStringLiteral("page.html"));
    // Removed first, so that after a refused save the check that no file exists is not fooled by
    // an earlier input's page.
    QFile::remove(file);
    const webpage::SaveOutcome saved = webpage::savePage(page, file);
    FUZZ_CHECK(saved.ok == !beyondLatin1);
    QFile written(file);
    if (saved.ok) {
        FUZZ_CHECK(written.open(QIODevice::ReadOnly));
        // What lands on disk is the page text as savedPageText gives it for that file name, in
        // Latin-1.
        FUZZ_CHECK(written.readAll() == webpage::savedPageText(text, QStringLiteral("page.html")).toLatin1());
    } else {
        FUZZ_CHECK(!written.exists());
    }
}

} // namespace

// Builds network F of one or two subsystems, imports it into a fresh database, and opens server,
// network 1, system 1 and its ALL subsystem, each before reading the next. For both locations the
// tree's NV paths are checked against the compact list, then both page forms are generated and
// checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::application();
    fuzz::Bytes bytes(data, size);
    Description description;
    NetworkDescription network;
    network.name = QStringLiteral("F");
    for (int i = bytes.below(2) + 1; i > 0; --i)
        network.subsystems.push_back(makeSubsystem(bytes, 1));
    description.networks.push_back(std::move(network));

    const QString path = fuzz::scratch().filePath(QStringLiteral("page.db"));
    QFile::remove(path);
    FUZZ_CHECK(importParsed(path, description).ok);
    {
        // The server and its objects live in this block, so they are gone before the database file
        // is removed at the end.
        objectserver::ObjectServer server(path);
        server.open();
        objectserver::Network net = server.networks().item(1);
        net.open();
        objectserver::System system = net.systems().item(1);
        system.open();
        const objectserver::Subsystem all = system.subsystems().item(QStringLiteral("ALL"));
        for (const bool tavik : {false, true}) {
            PlainOpeningView view;
            view.tavikLocation = tavik;
            NetworkTreeScan scan(view);
            scan.buildNetworkTree(system);
            FUZZ_CHECK(!scan.databaseFailure());
            const QStringList paths = view.tree.nvPaths();
            PathListView compact;
            compact.tavikLocation = tavik;
            NetworkTreeScan(compact).buildNetworkTree(system);
            QByteArray listed;
            FUZZ_CHECK(compact.list.write([&](QByteArrayView piece) {
                listed += piece;
                return true;
            }));
            // The compact list is each path followed by a newline, in UTF-8; no paths write
            // nothing.
            FUZZ_CHECK(listed == (paths.isEmpty() ? QString() : paths.join(u'\n') + u'\n').toUtf8());
            if (paths.isEmpty())
                continue;
            for (const bool formatted : {false, true}) {
                webpage::PageOptions options;
                options.formatted = formatted;
                options.elsewhere = !tavik;
                std::vector<webpage::NvTagInfo> records;
                webpage::CompactPage page;
                try {
                    // The generator looks up each path through this callback; the records kept in
                    // call order are what the reference rows are built from, so exactly one lookup
                    // per path is required.
                    page = webpage::CompactPage::generate(paths, options, [&](const QString& nvPath) {
                        records.push_back(webpage::getNvInfo(!tavik, nvPath, all));
                        return records.back();
                    });
                } catch (const webpage::NvLookupFailure& failure) {
                    // A name holding the separator, or a name shared by two subsystems (lookups
                    // take the first), makes a listed path unreachable: the generator's rule.
                    FUZZ_CHECK(!failure.description.isEmpty());
                    continue;
                }
                FUZZ_CHECK(records.size() == size_t(paths.size()));
                checkPage(page, records, options);
            }
        }
    }
    QFile::remove(path);
    return 0;
}
