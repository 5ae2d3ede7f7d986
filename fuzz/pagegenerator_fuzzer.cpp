// The page generator over a small network made from the input: names of any characters (line
// ends, separators, characters beyond ISO-8859-1 included), any directions and flags, objects
// sharing NVs. The tree scan lists every NV path; every page kind and location must then come out
// consistent, refuse exactly the pages ISO-8859-1 cannot carry, and save as it says.

#include "fuzzsupport.h"

#include <QFile>

#include <objectserver.h>

#include "description.h"
#include "importer.h"
#include "networktreescan.h"
#include "nvpathlist.h"
#include "nvtaginfo.h"
#include "pagefile.h"
#include "pagegenerator.h"
#include "plainopeningview.h"

using namespace objectserver::detail;

namespace {

QString nonEmpty(QString text) {
    return text.isEmpty() ? QStringLiteral("n") : text;
}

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
        for (int i = bytes.below(4); i > 0 && !device.nvs.empty(); --i)
            object.nvs.push_back(bytes.below(int(device.nvs.size())));
        device.objects.push_back(std::move(object));
    }
    return device;
}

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
    NetworkTreeSink& treeSink() override { return list; }
    NvPathList list;
};

// The page made as a stream has the lines, refusal and bytes of the page made whole.
void checkStream(const webpage::PageStream& stream, const webpage::GeneratedPage& page) {
    QStringList lines;
    std::vector<int> owners;
    stream.writeLines([&](const QString& line, int owner) {
        lines.append(line);
        owners.push_back(owner);
    });
    FUZZ_CHECK(lines == page.lines);
    FUZZ_CHECK(owners == page.lineOwners);
    const std::optional<QString> refusal = webpage::unencodableReason(page, QString());
    FUZZ_CHECK(webpage::unencodableReason(stream, QString()) == refusal);
    if (refusal)
        return;
    QByteArray bytes;
    FUZZ_CHECK(webpage::pageBytes(stream, std::nullopt)([&](QByteArrayView piece) {
        bytes += piece;
        return true;
    }));
    FUZZ_CHECK(bytes == page.pageText().toLatin1());
}

void checkPage(const webpage::GeneratedPage& page, const QStringList& paths, bool formatted) {
    const qsizetype n = paths.size();
    FUZZ_CHECK(page.lines.size() == (formatted ? 55 + 5 * n : 11 + 2 * n));
    FUZZ_CHECK(page.lineOwners.size() == size_t(page.lines.size()));
    FUZZ_CHECK(page.pageText() == page.lines.join(QStringLiteral("\r\n")) + (formatted ? "\r\n" : ""));

    bool beyondLatin1 = false;
    for (QChar c : page.pageText())
        beyondLatin1 = beyondLatin1 || c.unicode() > 0xFF;
    const std::optional<QString> refusal = webpage::unencodableReason(page, QString());
    FUZZ_CHECK(refusal.has_value() == beyondLatin1);

    const QString file = fuzz::scratch().filePath(QStringLiteral("page.html"));
    QFile::remove(file);
    const webpage::SaveOutcome saved = webpage::savePage(page, file);
    FUZZ_CHECK(saved.ok == !beyondLatin1);
    QFile written(file);
    if (saved.ok) {
        FUZZ_CHECK(written.open(QIODevice::ReadOnly));
        FUZZ_CHECK(written.readAll() ==
                   webpage::savedPageText(page.pageText(), QStringLiteral("page.html")).toLatin1());
    } else {
        FUZZ_CHECK(!written.exists());
    }
}

} // namespace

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
            FUZZ_CHECK(listed == (paths.isEmpty() ? QString() : paths.join(u'\n') + u'\n').toUtf8());
            if (paths.isEmpty())
                continue;
            for (const bool formatted : {false, true}) {
                webpage::PageOptions options;
                options.formatted = formatted;
                options.elsewhere = !tavik;
                webpage::GeneratedPage page;
                try {
                    page = webpage::generatePage(paths, options, [&](const QString& nvPath) {
                        return webpage::getNvInfo(!tavik, nvPath, all);
                    });
                } catch (const webpage::NvLookupFailure& failure) {
                    // A name holding the separator, or a name shared by two subsystems (lookups
                    // take the first), makes a listed path unreachable: the generator's rule.
                    FUZZ_CHECK(!failure.description.isEmpty());
                    continue;
                }
                checkPage(page, paths, formatted);
                checkStream(webpage::PageStream(paths, options,
                                                [&](const QString& nvPath) {
                                                    return webpage::getNvInfo(!tavik, nvPath, all);
                                                }),
                            page);
            }
        }
    }
    QFile::remove(path);
    return 0;
}
