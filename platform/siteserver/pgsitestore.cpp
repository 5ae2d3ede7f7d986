/*
 * Implements the site-server store over one PgConnection. Ad hoc queries pass through PgStoreQuery
 * to PgQuery, and tree loads stream rows through the PgRows cursor inside a read-only
 * repeatable-read transaction. siteServers() hands out one static PgSiteStores that opens a new
 * PgSiteStore, with its own connection, for each connection string. Each of a store's queries and
 * writes first goes through connection(), which resets a dropped connection, so a store outlives a
 * server restart between calls.
 */
#include "pgsitestore.h"

#include "descriptionreader.h"
#include "importer.h"
#include "siteserver.h"
#include "treereader.h"

#include <QScopeGuard>

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <variant>

namespace objectserver::detail {

namespace {

// Adapts PgQuery to the StoreQuery interface; exec and next go through the free functions
// detail::exec and detail::next rather than the members.
class PgStoreQuery : public StoreQuery {
public:
    explicit PgStoreQuery(PgConnection& connection)
        : m_query(connection) {}
    bool prepare(const QString& statement) override { return m_query.prepare(statement); }
    void bindValue(int position, const QVariant& value) override { m_query.bindValue(position, value); }
    void exec() override { detail::exec(m_query); }
    bool next() override { return detail::next(m_query); }
    QVariant value(int column) const override { return m_query.value(column); }
    qint64 numRowsAffected() const override { return m_query.numRowsAffected(); }
    void finish() override { m_query.finish(); }

private:
    PgQuery m_query;
};

// A statement's rows from the server through a cursor, a few thousand at a time: a whole domain's
// million NVs never sit in memory at once, and between two fetches the connection is free for
// what the window's events ask.
class PgRows {
public:
    // The statement takes the network id as its one parameter. The cursor name is fixed, so only
    // one PgRows can be open on a connection at a time. DECLARE without WITH HOLD needs an open
    // transaction, which readTree begins first.
    PgRows(PgConnection* connection, const QString&, const char* statement, qint64 networkId,
           const std::function<void()>& whileReading)
        : m_connection(*connection)
        , m_whileReading(whileReading) {
        QString declare =
            QStringLiteral("DECLARE zervo_rows NO SCROLL CURSOR FOR ") + QLatin1String(statement);
        m_connection.run(declare.toUtf8().constData(), {QVariant(qlonglong(networkId))});
        // Set only once DECLARE succeeded, so the destructor closes only a cursor that exists.
        m_declared = true;
    }
    ~PgRows() {
        PQclear(m_result);
        if (m_declared) {
            // Left behind by a failure, the transaction's end closes it anyway.
            try {
                m_connection.run("CLOSE zervo_rows");
            } catch (const Error&) {
            }
        }
    }
    PgRows(const PgRows&) = delete;
    PgRows& operator=(const PgRows&) = delete;

    // Trace: m_row starts at -1 and m_rows at 0, so the first call fetches. With 20000 rows, the
    // fetches return 8192, 8192 and 3616; the short batch sets m_done, so after its last row the
    // next call returns false without another round trip. With exactly 16384 rows, a third fetch
    // returns 0 rows and ends the loop.
    bool next() {
        // As often as the file's reader: a window sees its events at the same pace from both.
        if (m_whileReading && ++m_read % RowsBetweenCalls == 0)
            m_whileReading();
        if (++m_row < m_rows)
            return true;
        if (m_done)
            return false;
        PQclear(m_result);
        // Nulled before execute so that, if execute throws, the destructor does not clear the
        // freed batch a second time.
        m_result = nullptr;
        m_result = m_connection.execute("FETCH FORWARD 8192 FROM zervo_rows");
        // libpq reports a null result as PGRES_FATAL_ERROR, so a statement that could not be sent
        // also throws, with failure(nullptr) describing the connection.
        if (PQresultStatus(m_result) != PGRES_TUPLES_OK)
            throw m_connection.failure(m_result);
        m_rows = PQntuples(m_result);
        m_row = 0;
        if (m_rows < 8192)
            m_done = true;
        return m_rows > 0;
    }

    bool isNull(int column) const { return PQgetisnull(m_result, m_row, column); }
    // libpq gives an empty string for a null field, which strtoll reads as 0.
    qint64 id(int column) const { return std::strtoll(PQgetvalue(m_result, m_row, column), nullptr, 10); }
    QString text(int column) const {
        return QString::fromUtf8(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
    }
    // The view points into the current batch and is valid only until the next fetch clears it.
    std::string_view utf8(int column) const {
        if (isNull(column))
            return {};
        return {PQgetvalue(m_result, m_row, column), size_t(PQgetlength(m_result, m_row, column))};
    }
    bool isText(int column) const { return !isNull(column); }
    // from_chars must consume the whole field: "42" is Integer, while "42x" or an out-of-range
    // number is Other.
    RowCheck::Held integer(int column, qint64& value) const {
        if (isNull(column))
            return RowCheck::Held::Null;
        const char* begin = PQgetvalue(m_result, m_row, column);
        const char* end = begin + PQgetlength(m_result, m_row, column);
        const auto [at, error] = std::from_chars(begin, end, value);
        return error == std::errc() && at == end ? RowCheck::Held::Integer : RowCheck::Held::Other;
    }

private:
    PgConnection& m_connection;
    // Held by reference, so the caller's function must outlive this PgRows.
    const std::function<void()>& m_whileReading;
    PGresult* m_result = nullptr;
    int m_rows = 0;
    int m_row = -1;
    qint64 m_read = 0;
    bool m_done = false;
    bool m_declared = false;
};

class PgSiteStores : public SiteStores {
public:
    std::unique_ptr<SiteStore> open(const QString& conninfo) const override {
        return std::make_unique<PgSiteStore>(PgConnection::open(conninfo));
    }
    QString describe(const QString& conninfo) const override { return describeServer(conninfo); }
};

} // namespace

// PQreset reconnects with the same parameters. Only a failed reset throws; every status other than
// CONNECTION_BAD passes through untouched.
PgConnection& PgSiteStore::connection() {
    // A server that went away and came back is connected again at the next operation.
    if (PQstatus(m_connection->handle()) == CONNECTION_BAD) {
        PQreset(m_connection->handle());
        if (PQstatus(m_connection->handle()) != CONNECTION_OK)
            throw m_connection->failure(nullptr);
    }
    return *m_connection;
}

std::unique_ptr<StoreQuery> PgSiteStore::query() {
    return std::make_unique<PgStoreQuery>(connection());
}

qint64 PgSiteStore::generation() {
    return connection().value("SELECT generation FROM zervo_schema").toLongLong();
}

qint64 PgSiteStore::countWrite() {
    // Increments and returns the new value in one statement, so two writers never see the same
    // number.
    return connection()
        .value("UPDATE zervo_schema SET generation = generation + 1 RETURNING generation")
        .toLongLong();
}

std::shared_ptr<Snapshot> PgSiteStore::readTree(qint64 networkId, qint64 stateVersion,
                                                const std::function<void()>& whileReading) {
    PgConnection& server = connection();
    // Repeatable read keeps every cursor fetch on the same snapshot, so a concurrent import cannot
    // tear the tree.
    server.run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    std::shared_ptr<Snapshot> tree;
    try {
        tree = loadSnapshotWith<PgRows>(&server, server.shownName(), RowCheck::forServer(server.shownName()),
                                        networkId, stateVersion, whileReading);
    } catch (...) {
        // Any failure, including one from whileReading, ends the transaction before it propagates,
        // which also discards the cursor.
        server.rollback();
        throw;
    }
    server.run("COMMIT");
    return tree;
}

std::optional<qint64> PgSiteStore::addComponentApp(qint64 networkId, const QString& name,
                                                   const QString& progId, qint32 number) {
    // The table's constraint lets one row in; the others return none.
    PgQuery query(connection());
    query.prepare(QStringLiteral(
        "INSERT INTO component_app (network_id, name, prog_id, number, added) VALUES (?, ?, ?, ?, true)"
        " ON CONFLICT (network_id, name) WHERE added DO NOTHING RETURNING id"));
    query.bindValue(0, networkId);
    query.bindValue(1, name);
    query.bindValue(2, progId);
    query.bindValue(3, number);
    exec(query);
    if (!next(query))
        return std::nullopt;
    const qint64 id = query.value(0).toLongLong();
    // Drains what is left of the result, so the connection accepts the next statement.
    query.finish();
    return id;
}

Description readNetworkDescription(PgConnection& connection, const QString& networkName) {
    PgQuery q(connection);
    // Runs in whatever transaction the caller holds; row problems are reported under the server's
    // shown name.
    return readDescriptionWith(q, RowCheck::forServer(connection.shownName()), networkName);
}

} // namespace objectserver::detail

namespace objectserver {

const SiteStores& siteServers() {
    // A function-local static: one instance, built on first call, with initialisation that C++
    // guarantees to happen once.
    static const detail::PgSiteStores stores;
    return stores;
}

ImportResult generateNetwork(const ServerAddress& server, const GenerateOptions& options) {
    auto made = detail::generatedDescription(options);
    // An ImportResult alternative is a refusal from generation and is returned as it is; otherwise
    // the description is imported.
    if (auto* refused = std::get_if<ImportResult>(&made))
        return *refused;
    return detail::importParsed(server, std::get<detail::Description>(made));
}

} // namespace objectserver
