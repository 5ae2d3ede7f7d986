#pragma once
// The one place that picks the network database a program works on. The command line's choice and
// the environment are read once, in this order: --server, --database, the site server ZERVO_SERVER
// names, the global file ($ZERVO_DATABASE or the per-user default). The connection string is then
// handed on as a value.

#include <QString>

#include <memory>
#include <optional>

#include "objectserver.h"

class QObject;

namespace objectserver {

struct DatabaseChoice {
    std::optional<ServerAddress> server; // the site server, when one is chosen
    std::optional<QString> file;         // else the file named on the command line; none: the global one

    // The file's path as the object server takes it: empty for the global database.
    QString filePath() const { return file.value_or(QString()); }
};

// server and database: the values of --server and --database, when they were given. Both at once
// are a usage error that the caller reports before asking.
DatabaseChoice chooseDatabase(const std::optional<QString>& server, const std::optional<QString>& database);

// An object server on the chosen database.
std::unique_ptr<ObjectServer> objectServerFor(const DatabaseChoice& choice, QObject* parent = nullptr);

} // namespace objectserver
