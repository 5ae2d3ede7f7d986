#pragma once
// What the object model asks of a network database on a site server. The model reads a file
// itself; a server's store lives in a library above it, and whoever builds an ObjectServer for a
// server hands it the SiteStores to connect with, so the model never links a server's client.

#include "objectserver.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace objectserver::detail {

struct Snapshot;

// One statement on the store, as the model's shared statements use a QSqlQuery on the file:
// '?' for parameters, failures thrown as Error.
class StoreQuery {
public:
    virtual ~StoreQuery() = default;
    virtual bool prepare(const QString& statement) = 0;
    virtual void bindValue(int position, const QVariant& value) = 0;
    virtual void exec() = 0; // throws when the statement fails
    virtual bool next() = 0; // throws when the rows end in a failure
    virtual QVariant value(int column) const = 0;
    virtual qint64 numRowsAffected() const = 0;
    virtual void finish() = 0;
};

inline void exec(StoreQuery& query) {
    query.exec();
}
inline bool next(StoreQuery& query) {
    return query.next();
}

// One open connection to a site server's network database. Each call that finds the connection
// dropped connects again first.
class SiteStore {
public:
    virtual ~SiteStore() = default;
    // "the server 10.0.0.4:5432/plant": what a message names the database by, never a password.
    virtual QString shownName() const = 0;
    virtual std::unique_ptr<StoreQuery> query() = 0;
    // A number that every committed write of any workstation changes.
    virtual qint64 generation() = 0;
    // Counts a write of this process, so that the other workstations see it; the new generation.
    virtual qint64 countWrite() = 0;
    // A network's tree in one snapshot of the server: an import that commits meanwhile is either
    // wholly in it or not at all.
    virtual std::shared_ptr<Snapshot> readTree(qint64 networkId, qint64 stateVersion,
                                               const std::function<void()>& whileReading) = 0;
    // Adds an entry that several workstations may add at the same moment: one row goes in, and
    // the others get none (the entry is there already).
    virtual std::optional<qint64> addComponentApp(qint64 networkId, const QString& name,
                                                  const QString& progId, qint32 number) = 0;
};

} // namespace objectserver::detail

namespace objectserver {

// How site servers are reached: connected to, and named before any connection.
class SiteStores {
public:
    virtual ~SiteStores() = default;
    // Connects, and checks that the database holds our tables. Throws Error naming the server and
    // the reason, never a password.
    virtual std::unique_ptr<detail::SiteStore> open(const QString& conninfo) const = 0;
    // Which server a connection string names, for messages, without connecting.
    virtual QString describe(const QString& conninfo) const = 0;
};

} // namespace objectserver
