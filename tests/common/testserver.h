#pragma once
// The remote-mode suites' site server: the PostgreSQL server tests/pgserver/pgserver.sh starts for
// the run (its folder in ZERVO_TEST_PG), and a database of its own for each TestServer, with the
// network database's tables in it. Without the server the suite fails: these tests never skip.

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <libpq-fe.h>

#include <objectserver.h>
#include <siteserver.h>

namespace testserver {

inline QString folderFile(const char* name) {
    const QString folder = qEnvironmentVariable("ZERVO_TEST_PG");
    if (folder.isEmpty())
        qFatal("ZERVO_TEST_PG names no test server (ctest starts it through the pgserver fixture)");
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the test server is not running: %s missing", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll().trimmed());
}

// The server's maintenance database, as the superuser.
inline QString adminConninfo() {
    return folderFile("conninfo");
}
inline QString port() {
    return folderFile("port");
}
inline QString securedPassword() {
    return folderFile("secured-password");
}

// Runs one statement and gives the first value of its first row, or "ERROR: ..." for a failure.
inline QString run(const QString& conninfo, const QString& sql) {
    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    QString answer;
    if (PQstatus(conn) != CONNECTION_OK) {
        answer = QStringLiteral("ERROR: ") + QString::fromUtf8(PQerrorMessage(conn));
    } else {
        PGresult* result = PQexec(conn, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0)
            answer = QString::fromUtf8(PQgetvalue(result, 0, 0));
        else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            answer = QStringLiteral("ERROR: ") + QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
    }
    PQfinish(conn);
    return answer;
}

class Database {
public:
    explicit Database(bool init = true) {
        static QAtomicInteger<int> counter;
        name = QStringLiteral("zt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        const QString created = run(adminConninfo(), QStringLiteral("CREATE DATABASE %1").arg(name));
        if (created.startsWith(QLatin1String("ERROR")))
            qFatal("cannot create the test database: %s", qPrintable(created));
        // The later dbname wins over the one of the server's string.
        conninfo = adminConninfo() + QStringLiteral(" dbname=") + name;
        if (init)
            objectserver::initServer(server());
    }
    ~Database() { run(adminConninfo(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    objectserver::ServerAddress server() const { return {conninfo}; }
    QString sql(const QString& statement) const { return run(conninfo, statement); }
    // The same database over TCP on the loopback address as another role.
    QString asRole(const QString& role, const QString& extra = {}) const {
        return QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=%3 %4").arg(port(), role, name, extra);
    }

    QString name;
    QString conninfo;
};

} // namespace testserver
