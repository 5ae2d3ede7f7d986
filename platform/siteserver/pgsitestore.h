#pragma once
// The object model's view of a site server (SiteStore) over one libpq connection, and what the
// server's import and export share with it.

#include "description.h"
#include "pgconnection.h"
#include "sitestore.h"

namespace objectserver::detail {

class PgSiteStore : public SiteStore {
public:
    explicit PgSiteStore(std::unique_ptr<PgConnection> connection)
        : m_connection(std::move(connection)) {}

    QString shownName() const override { return m_connection->shownName(); }
    std::unique_ptr<StoreQuery> query() override;
    qint64 generation() override;
    qint64 countWrite() override;
    std::shared_ptr<Snapshot> readTree(qint64 networkId, qint64 stateVersion,
                                       const std::function<void()>& whileReading) override;
    std::optional<qint64> addComponentApp(qint64 networkId, const QString& name, const QString& progId,
                                          qint32 number) override;

private:
    // The connection, connected again when the server dropped it.
    PgConnection& connection();

    std::unique_ptr<PgConnection> m_connection;
};

// A network's description from the server, in the transaction the caller holds.
Description readNetworkDescription(PgConnection& connection, const QString& networkName);

// Writes a checked description to the server in one transaction.
ImportResult importParsed(const ServerAddress& server, const Description& description);

} // namespace objectserver::detail
