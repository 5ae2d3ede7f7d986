/*
 * Builds the generator's options and NV lookup from an OutputWindowHost and generates a
 * CompactPage with them. fromHost reads the options and fetches the current network's "ALL"
 * subsystem once, then wraps a PageNvLookup over it so that lookup failures become
 * GenerationFailure. generationLookup returns just that lookup. generateFromHost reports progress
 * through the host's bars.
 */
#include <objectserver.h>

#include <QCoreApplication>

#include "outputwindowhost.h"

namespace webpage {
namespace {

using Bar = GenerationBar;

// The message is translated; the flag marks a lost connection, and the raw description is kept
// alongside the composed text.
GenerationFailure failure(const char* where, qint32 number, const QString& description) {
    return GenerationFailure{QCoreApplication::translate("webpage", "Error in %1: %2 (#%3)   Exiting...")
                                 .arg(QLatin1String(where), description, QString::number(number)),
                             number == objectserver::errors::ConnectionLost, description};
}

// The options as the host has them now, and the generator's lookup over the "ALL" subsystem of the
// network in use, fetched once.
struct HostGeneration {
    PageOptions options;
    NvLookup lookup;
};

HostGeneration fromHost(OutputWindowHost& host) {
    HostGeneration generation;
    generation.options.formatted = host.formattedSelected();
    generation.options.elsewhere = host.elsewhereSelected();
    objectserver::Subsystem allSubsystem;
    try {
        allSubsystem = host.objectServer()
                           .networks()
                           .item(host.currentNetworkName())
                           .systems()
                           .item(1)
                           .subsystems()
                           .item(QStringLiteral("ALL"));
    } catch (const objectserver::Error& error) {
        throw failure("generateHTML()", error.number(), error.description());
    }
    // The PageNvLookup is captured by value, and it holds its cache through a shared pointer, so
    // every copy of the returned lookup shares one cache of names and NV lists.
    generation.lookup = [lookup = PageNvLookup(generation.options.elsewhere, allSubsystem)](const QString& nvPath) {
        try {
            return lookup(nvPath);
        } catch (const NvLookupFailure& error) {
            throw failure("generateHTML().getNvInfo()", error.number, error.description);
        }
    };
    return generation;
}

} // namespace

NvLookup generationLookup(OutputWindowHost& host) {
    return fromHost(host).lookup;
}

CompactPage generateFromHost(OutputWindowHost& host, const WorkStep& step, std::shared_ptr<const NvPaths> paths,
                             bool measured) {
    const HostGeneration generation = fromHost(host);
    // With no paths given, the host's verified NVs are used in list order.
    if (!paths)
        paths = std::make_shared<ListedPaths>(host.verifiedNVs());
    return CompactPage::generate(
        std::move(paths), generation.options, generation.lookup,
        [&](Bar bar, int value) { host.setGenerationBar(bar, value); }, step, measured);
}

} // namespace webpage
