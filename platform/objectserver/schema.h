#pragma once

// The network database's tables (documented in the README) and the checks that a
// file is one of ours, in the version this code reads.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "objectserver.h"

#include <array>

class QSqlDriver;

namespace objectserver::detail {

// The indexes of a network database, the same on a file and on a site server.
extern const std::array<const char*, 9> indexStatements;

constexpr int SchemaVersion = 1;
constexpr int ApplicationId = 0x5A4E4442; // identifies our files among other SQLite files

// How long a connection waits for another program's lock before it gives up.
constexpr int BusyTimeoutMs = 10000;

// Opens a named connection to the file and checks it. With createIfEmpty (a writer), the
// connection comes back inside a write transaction that the caller commits, and a missing or
// empty file has got the tables in it; otherwise a missing file, a foreign file or another schema
// version throws errors::DatabaseInvalid. The caller removes the connection.
QSqlDatabase openNetworkDatabase(const QString& path, const QString& connectionName, bool createIfEmpty);

// A connection name no other connection in this process uses.
QString uniqueConnectionName(const char* purpose);

// Every import of this process counts here, so that open servers see it at once.
quint64 localWriteGeneration();
void noteLocalWrite();

// The failure SQLite reported on the file, as an Error that names the file and the real cause
// (in use, by whom if known; disk full; read-only; damaged).
Error sqlFailure(const QString& path, const QSqlError& error);
// The file an open connection of openNetworkDatabase works on (empty for another connection).
QString databasePathOf(const QSqlDriver* driver);
// Starts a write transaction that holds the write lock from its start; an invalid error on success.
QSqlError beginWrite(QSqlDatabase& db);
// The program holding a lock on the database file ("zervo-netdb, process 812"), if it can be told.
QString lockHolder(const QString& path);

// Closes the connection and forgets its name; every QSqlQuery on it must be gone.
void dropConnection(const QString& connectionName);

} // namespace objectserver::detail
