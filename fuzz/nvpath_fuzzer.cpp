// NV path splitting and the lookup that uses it: any text, any separator and any start position
// must split without reading outside the text, end, and give back the text it was cut from; the
// lookup of any path in a small network either finds an NV or fails with the server's error.

#include "fuzzsupport.h"

#include <QFile>

#include <objectserver.h>

#include <memory>

#include "nvpath.h"
#include "nvtaginfo.h"

using namespace webpage;

namespace {

// A small network with a Tavik device and objects, opened once for the whole run.
struct Network {
    Network() {
        path = fuzz::scratch().filePath(QStringLiteral("nvpath.db"));
        const QByteArray json = R"({"networks": [{"name": "N", "subsystems": [
          {"name": "Site", "devices": [
            {"name": "Tavik", "programId": "8F02C5A1B3E7D946", "subnetId": 1, "nodeId": 2,
             "nvs": [{"name": "nviA", "direction": 0, "selector": 1, "formatType": "t", "serviceType": 1,
                      "priority": true, "authentication": "x", "sync": 2, "index": 3, "snvtId": 4, "length": 2},
                     {"name": "nvoB", "direction": 1}]},
            {"name": "Room", "subnetId": -5,
             "nvs": [{"name": "nviA"}, {"name": "nvoC", "direction": 1, "index": 7}],
             "objects": [{"name": "Block", "nvs": ["nvoC", "nviA"]}]}],
           "subsystems": [{"name": "Wing", "devices": [{"name": "Deep", "nvs": [{"name": "x"}]}]}]}]}]})";
        FUZZ_CHECK(objectserver::importDescription(path, json).ok);
        server = std::make_unique<objectserver::ObjectServer>(path);
        server->open();
        objectserver::Network network = server->networks().item(1);
        network.open();
        objectserver::System system = network.systems().item(1);
        system.open();
        all = std::make_unique<objectserver::Subsystem>(system.subsystems().item(QStringLiteral("ALL")));
    }
    QString path;
    std::unique_ptr<objectserver::ObjectServer> server;
    std::unique_ptr<objectserver::Subsystem> all;
};

void checkSplitting(const QString& text, QChar separator, int start) {
    // Backwards from start: the segments, joined again, are the text up to start.
    int position = start;
    QStringList backwards;
    for (int steps = 0; position >= 0; ++steps) {
        FUZZ_CHECK(steps <= text.size() + 2);
        const int before = position;
        backwards.prepend(parseBackwards(text, separator, position));
        FUZZ_CHECK(position < before || position == -1);
    }
    if (start >= 0)
        FUZZ_CHECK(backwards.join(separator) == text.left(start));

    // Forwards from start: the segments, joined again, are the text from start on.
    position = start;
    QStringList forwards;
    for (int steps = 0; position >= 0; ++steps) {
        FUZZ_CHECK(steps <= text.size() + 2);
        const int before = position;
        forwards.append(parseForwards(text, separator, position));
        FUZZ_CHECK(position > before || position == -1);
    }
    if (start >= 0)
        FUZZ_CHECK(forwards.join(separator) == text.mid(std::max(start, 1) - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::application();
    static Network network;
    fuzz::Bytes bytes(data, size);
    const bool elsewhere = bytes.byte() & 1;
    const QChar separator = bytes.byte() & 1 ? nvPathSeparator : QChar(char16_t(bytes.byte()));
    const int start = bytes.byte() & 1 ? bytes.integer() : bytes.below(40) - 1;
    const QString text = bytes.text(60);
    checkSplitting(text, separator, start);

    // The lookup on the path as typed, and on a path made of the network's own names.
    static const char* const names[] = {
        "Site", "Wing", "Tavik", "Room", "Deep", "Block", "[All Network Variables]",
        "nviA", "nvoB", "nvoC",  "x",    ""};
    QStringList parts;
    for (int i = bytes.below(6); i > 0; --i)
        parts.append(QString::fromLatin1(names[bytes.below(int(std::size(names)))]));
    for (const QString& path : {text, parts.join(nvPathSeparator)}) {
        try {
            const NvTagInfo info = getNvInfo(elsewhere, path, *network.all);
            FUZZ_CHECK(path.endsWith(info.nvName));
        } catch (const NvLookupFailure& failure) {
            FUZZ_CHECK(!failure.description.isEmpty());
        }
        const NvTagInfo preview = getNvInfo(*network.server, QStringLiteral("N"), elsewhere, path);
        (void)preview;
    }
    return 0;
}
