/*
 * Generates the page for the wizard host. It reads the page options and the verified NV list,
 * walks the object server to the "ALL" subsystem of system 1 in the current network, and passes
 * generatePage a lookup over that subsystem plus callbacks for the progress bars and for letting
 * events run. An object-server error on that walk or inside a lookup is rethrown as a
 * GenerationFailure whose text joins where it failed, the description and the error number.
 */
#include <objectserver.h>

#include "pagegenerator.h"

namespace webpage {

using Bar = OutputWindowHost::GenerationBar;

GeneratedPage generateFromHost(OutputWindowHost& host) {
    PageOptions options;
    options.formatted = host.formattedSelected();
    options.elsewhere = host.elsewhereSelected();
    const QStringList verified = host.verifiedNVs();
    const QString networkName = host.currentNetworkName();
    objectserver::ObjectServer& server = host.objectServer();

    auto failure = [](const char* where, qint32 number, const QString& description) {
        return GenerationFailure{QLatin1String(where) + description + QStringLiteral(" (#") +
                                 QString::number(number) + QStringLiteral(")   Exiting...")};
    };

    objectserver::Subsystem allSubsystem;
    try {
        allSubsystem =
            server.networks().item(networkName).systems().item(1).subsystems().item(QStringLiteral("ALL"));
    } catch (const objectserver::Error& error) {
        throw failure("Error in generateHTML(): ", error.number(), error.description());
    }
    // Captures allSubsystem and options by reference, so the lookup is valid only while
    // generatePage runs.
    const NvLookup lookup = [&](const QString& nvPath) {
        try {
            return getNvInfo(options.elsewhere, nvPath, allSubsystem);
        } catch (const NvLookupFailure& error) {
            throw failure("Error in generateHTML().getNvInfo(): ", error.number, error.description);
        }
    };
    return generatePage(
        verified, options, lookup, [&](Bar bar, int value) { host.setGenerationBar(bar, value); },
        [&] { host.processEvents(); });
}

} // namespace webpage
