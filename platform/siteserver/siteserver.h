#pragma once
// The network database on a PostgreSQL site server: the stores an ObjectServer reaches it through,
// and import, export and the copies between a file and the server.

#include "networkgenerator.h"
#include "objectserver.h"
#include "sitestore.h"

namespace objectserver {

// For an ObjectServer on a site server, or one that may turn to ZERVO_SERVER's by remote access.
const SiteStores& siteServers();

// Each import is one transaction: a reader sees all of it or none.
ImportResult importDescription(const ServerAddress& server, const QByteArray& json);
QByteArray exportNetwork(const ServerAddress& server, const QString& networkName); // throws Error
QStringList listNetworks(const ServerAddress& server);                             // throws Error
// Creates the tables on an empty database; refuses, changing nothing, one holding other tables.
void initServer(const ServerAddress& server); // throws Error
// Copies every network of the file up to the server (push) or down into the file (pull), all or
// nothing; a name the target holds already refuses the whole copy.
ImportResult pushNetworks(const QString& databasePath, const ServerAddress& server);
ImportResult pullNetworks(const ServerAddress& server, const QString& databasePath);

// Adds a synthetic network to the server; the same checks as an import.
ImportResult generateNetwork(const ServerAddress& server, const GenerateOptions& options);

// Overwrites with '*', in place, every password that a connection string among the program's
// arguments holds, so that the process list shows none. Call it once the arguments are read.
void hidePasswords(int argc, char** argv);
// The same for one argument that is, or ends in "--option=", a connection string.
void hidePassword(char* argument);

} // namespace objectserver
