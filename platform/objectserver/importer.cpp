#include "importer.h"

#include "schema.h"
#include "session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStandardPaths>

namespace objectserver {

namespace detail {

namespace {

// Holds a connection for the length of one call and removes it afterwards.
class ScopedConnection {
public:
    explicit ScopedConnection(const char* purpose)
        : m_name(uniqueConnectionName(purpose)) {}
    ~ScopedConnection() { dropConnection(m_name); }
    const QString& name() const { return m_name; }

private:
    QString m_name;
};

} // namespace

ImportResult importParsed(const QString& databasePath, const Description& description) {
    ScopedConnection connection("import");
    try {
        QSqlDatabase db = openNetworkDatabase(databasePath, connection.name(), true);
        if (!db.transaction())
            return {false, QStringLiteral("%1: %2").arg(databasePath, db.lastError().text())};
        try {
            writeDescription(db, description);
        } catch (...) {
            db.rollback();
            throw;
        }
        if (!db.commit()) {
            const QString problem = db.lastError().text();
            db.rollback();
            return {false, QStringLiteral("%1: %2").arg(databasePath, problem)};
        }
        noteLocalWrite();
        // Fresh statistics keep the query planner on the name indexes as networks grow.
        QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
        return {true, {}};
    } catch (const DescriptionError& e) {
        return {false, e.text()};
    } catch (const Error& e) {
        return {false, e.description()};
    }
}

} // namespace detail

using namespace detail;

ImportResult importDescription(const QString& databasePath, const QByteArray& json) {
    Description description;
    try {
        description = parseDescription(json);
    } catch (const DescriptionError& e) {
        return {false, e.text()};
    }
    return importParsed(databasePath, description);
}

QByteArray exportNetwork(const QString& databasePath, const QString& networkName) {
    ScopedConnection connection("export");
    QSqlDatabase db = openNetworkDatabase(databasePath, connection.name(), false);
    return descriptionToJson(readNetworkDescription(db, networkName));
}

QStringList listNetworks(const QString& databasePath) {
    ScopedConnection connection("list");
    QSqlDatabase db = openNetworkDatabase(databasePath, connection.name(), false);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name FROM network ORDER BY id"));
    exec(query);
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

QString globalDatabasePath() {
    const QString configured = qEnvironmentVariable("ZERVO_DATABASE");
    if (!configured.isEmpty())
        return configured;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString path = folder + QStringLiteral("/network.db");
    if (!QFileInfo::exists(path)) {
        QFile sample(QStringLiteral(":/objectserver/sample-network.json"));
        // Written beside its final name first, so that a failed copy leaves no half database.
        const QString partial = path + QStringLiteral(".new");
        if (QDir().mkpath(folder) && sample.open(QIODevice::ReadOnly)) {
            QFile::remove(partial);
            if (importDescription(partial, sample.readAll()).ok)
                QFile::rename(partial, path);
            else
                QFile::remove(partial);
        }
    }
    return path;
}

} // namespace objectserver
