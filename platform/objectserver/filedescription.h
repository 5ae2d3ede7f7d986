#pragma once
// A network's description in a network database file: written by an import, read back by export
// and by a push to a site server.

#include "description.h"

#include <QSqlDatabase>

namespace objectserver::detail {

// Adds the interfaces not yet listed and the networks; throws DescriptionError for a network
// name already in the database, objectserver::Error for a database failure. The caller holds
// the transaction.
void writeDescription(QSqlDatabase& db, const Description& description);
// Throws objectserver::Error (errors::UnknownName for a network not in the database).
Description readNetworkDescription(QSqlDatabase& db, const QString& networkName);

} // namespace objectserver::detail
