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
// Once connected, a server that does not answer one statement for this many seconds is given up
// (ZERVO_SERVER_TIMEOUT says otherwise); a lock another program holds is waited for half as long.
constexpr int DefaultAnswerTimeoutSeconds = 60;

class PgConnection {
public:
    // Connects, and checks that the database holds our tables unless forInit. Throws Error with a
    // message that names the server (the service, or host:port/database as libpq resolved them) and
    // libpq's or the server's reason, never a password.
    static std::unique_ptr<PgConnection> open(const QString& conninfo, bool forInit = false);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    pg_conn* handle() const { return m_conn; }
    // "the server 10.0.0.4:5432/plant" or "the service 'plant' (10.0.0.4:5432/plant)": what a
    // message names the database by.
    const QString& shownName() const { return m_shown; }

    // The next result of the statement sent, waiting at most the answer bound: past it the
    // connection is closed and Error thrown. Null once the statement's results are all read.
    pg_result* result();
    // A statement without parameters, as PQexec, within the answer bound. Null when it could not
    // be sent (failure(nullptr) tells why).
    pg_result* execute(const char* sql);
    void rollback();
    int lockTimeoutSeconds() const;

    // While one exists, failures say that the write they ended changed nothing.
    class Writing {
    public:
        explicit Writing(PgConnection& connection)
            : m_connection(connection) {
            m_connection.m_writing = true;
        }
        ~Writing() { m_connection.m_writing = false; }
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;
        // From the commit on, the outcome of a lost connection is not known.
        void committing() { m_connection.m_writing = false; }

    private:
        PgConnection& m_connection;
    };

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
    int m_answerTimeout = DefaultAnswerTimeoutSeconds;
    bool m_writing = false;
};

// Which server a connection string names, for messages, before any connection: the service, or
// host:port/database with libpq's defaults for what the string leaves out; never the password.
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
