/*
 * Turns the values of --server and --database into a DatabaseChoice by a fixed precedence, then
 * builds the object server that choice names.
 */
#include "databasechoice.h"

#include "siteserver.h"

namespace objectserver {

// A given server wins over a given file; with neither, a non-empty configured server is used, and
// otherwise the choice stays empty, which means the global file.
DatabaseChoice chooseDatabase(const std::optional<QString>& server, const std::optional<QString>& database) {
    if (server)
        return DatabaseChoice{ServerAddress{*server}, std::nullopt};
    if (database)
        return DatabaseChoice{std::nullopt, *database};
    const QString configured = configuredServer();
    if (!configured.isEmpty())
        return DatabaseChoice{ServerAddress{configured}, std::nullopt};
    return DatabaseChoice{};
}

std::unique_ptr<ObjectServer> objectServerFor(const DatabaseChoice& choice, QObject* parent) {
    if (choice.server)
        return std::make_unique<ObjectServer>(*choice.server, siteServers(), parent);
    // A file choice, or an empty one whose filePath() is empty, gives a file-backed object server.
    auto server = std::make_unique<ObjectServer>(choice.filePath(), parent);
    // A file's server may still turn to ZERVO_SERVER's when a director asks for remote access.
    server->setSiteStores(&siteServers());
    return server;
}

} // namespace objectserver
