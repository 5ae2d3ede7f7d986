// The network description: any bytes go to the parser; whatever it accepts must write out and read
// back to the same text, and must import into a new database and export again unchanged.

#include "fuzzsupport.h"

#include <QFile>

#include "description.h"
#include "importer.h"
#include "objectserver.h"

using namespace objectserver;
using namespace objectserver::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::application();
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    Description description;
    try {
        description = parseDescription(json);
    } catch (const DescriptionError& e) {
        FUZZ_CHECK(!e.problem.isEmpty());
        return 0;
    }

    // The writer's text is itself a description that reads back to the same text.
    const QByteArray written = descriptionToJson(description);
    Description again;
    try {
        again = parseDescription(written);
    } catch (const DescriptionError& e) {
        std::fprintf(stderr, "re-read failed: %s\n", qPrintable(e.text()));
        FUZZ_CHECK(false);
    }
    FUZZ_CHECK(descriptionToJson(again) == written);

    // Through a database: each network comes out as the writer wrote it (the export lists the
    // database's interfaces, which are the description's).
    const QString path = fuzz::scratch().filePath(QStringLiteral("description.db"));
    QFile::remove(path);
    const ImportResult imported = importParsed(path, description);
    if (!imported.ok) {
        // Only the database may refuse what the parser accepted: a name twice is not one of those.
        std::fprintf(stderr, "import refused: %s\n", qPrintable(imported.error));
        FUZZ_CHECK(false);
    }
    for (const NetworkDescription& network : description.networks) {
        Description one;
        one.networkInterfaces = description.networkInterfaces;
        one.networks.push_back(network);
        FUZZ_CHECK(exportNetwork(path, network.name) == descriptionToJson(one));
    }
    FUZZ_CHECK(listNetworks(path).size() == qsizetype(description.networks.size()));
    QFile::remove(path);
    return 0;
}
