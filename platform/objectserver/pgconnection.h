#pragma once
// The network database on a site server: one libpq connection, queries with bound parameters,
// rows read as they arrive (libpq's single-row mode), never a whole result in memory at once.

#include "objectserver.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace objectserver::detail {

// Waiting for an unreachable server ends after this many seconds unless the connection string or
// PGCONNECT_TIMEOUT says otherwise.
constexpr int DefaultConnectTimeoutSeconds = 10;

class PgConnection {
public:
    // Connects, and checks that the database holds our tables unless forInit. Throws Error with a
    // message that names the server (host, port, database) and the server's reason, never a password.
    static std::unique_ptr<PgConnection> open(const QString& conninfo, bool forInit = false);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    pg_conn* handle() const { return m_conn; }
    // "the server 'db1' on host 10.0.0.4, port 5432": what a message names the database by.
    const QString& shownName() const { return m_shown; }

    // A statement that returns no rows (or whose rows do not matter).
    void run(const char* sql, const std::vector<QVariant>& parameters = {});
    // The first column of the first row; invalid for no row.
    QVariant value(const char* sql, const std::vector<QVariant>& parameters = {});

    // The error for a failed result, or for the connection's own state when result is null.
    Error failure(const pg_result* result) const;
    // The SQLSTATE of a failed result ("23505" for a unique violation).
    static QByteArray sqlState(const pg_result* result);

    // The tables of our schema; init() refuses a database holding any other table.
    void init();

private:
    PgConnection() = default;
    pg_conn* m_conn = nullptr;
    QString m_shown;
};

// Which server a connection string names, for messages: never the password.
QString describeServer(const QString& conninfo);
// Removes every password from a text that may quote a connection string.
QString withoutPassword(QString text, const QString& conninfo);

// One statement's rows as they arrive. Statements write '?' for their parameters.
class PgQuery {
public:
    explicit PgQuery(PgConnection& connection)
        : m_connection(&connection) {}
    ~PgQuery();
    PgQuery(const PgQuery&) = delete;
    PgQuery& operator=(const PgQuery&) = delete;

    bool prepare(const QString& statement);
    void bindValue(int position, const QVariant& value);
    // Sends the statement; the rows are read by next().
    void exec();
    // The next row; false at the end. Throws when the rows end in a failure.
    bool next();
    QVariant value(int column) const;
    bool isNull(int column) const;
    std::string_view bytes(int column) const;
    qint64 numRowsAffected() const { return m_affected; }
    // Reads and drops what is left of the rows, so that the connection takes the next statement.
    void finish();

private:
    PgConnection* m_connection;
    QByteArray m_statement;
    std::vector<QVariant> m_parameters;
    pg_result* m_row = nullptr;
    bool m_active = false;
    bool m_pendingRow = false; // exec() read the first row already
    qint64 m_affected = 0;
};

void exec(PgQuery& query);
bool next(PgQuery& query);

} // namespace objectserver::detail
