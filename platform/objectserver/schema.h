#pragma once
// The network database's tables (documented in README-objectserver.md) and the checks that a
// file is one of ours, in the version this code reads.

#include <QSqlDatabase>
#include <QString>

namespace objectserver::detail {

constexpr int SchemaVersion = 1;
constexpr int ApplicationId = 0x5A4E4442; // identifies our files among other SQLite files

// Opens a named connection to the file and checks it. With createIfEmpty, a missing or empty
// file gets the tables; otherwise a missing file, a foreign file or another schema version
// throws errors::DatabaseInvalid. The caller removes the connection.
QSqlDatabase openNetworkDatabase(const QString& path, const QString& connectionName, bool createIfEmpty);

// A connection name no other connection in this process uses.
QString uniqueConnectionName(const char* purpose);

// Every import of this process counts here, so that open servers see it at once.
quint64 localWriteGeneration();
void noteLocalWrite();

// Closes the connection and forgets its name; every QSqlQuery on it must be gone.
void dropConnection(const QString& connectionName);

} // namespace objectserver::detail
