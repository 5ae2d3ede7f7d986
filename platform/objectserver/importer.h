#pragma once

#include "description.h"
#include "objectserver.h"

namespace objectserver::detail {

// Writes a checked description into the database (created when missing), all or nothing.
ImportResult importParsed(const QString& databasePath, const Description& description);

} // namespace objectserver::detail
