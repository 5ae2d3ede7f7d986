#include "importer.h"

#include "filedescription.h"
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
    const bool existed = QFileInfo::exists(databasePath);
    std::optional<QString> error;
    {
        ScopedConnection connection("import");
        try {
            QSqlDatabase db = openNetworkDatabase(databasePath, connection.name(), true);
            QSqlQuery control(db);
            try {
                writeDescription(db, description);
                if (!control.exec(QStringLiteral("COMMIT")))
                    throw sqlFailure(databasePath, control.lastError());
            } catch (...) {
                control.exec(QStringLiteral("ROLLBACK"));
                throw;
            }
            noteLocalWrite();
            // Fresh statistics keep the query planner on the name indexes as networks grow.
            control.exec(QStringLiteral("ANALYZE"));
        } catch (const DescriptionError& e) {
            error = e.text();
        } catch (const Error& e) {
            error = e.description();
        }
    }
    if (!error)
        return {true, {}};
    // A refused import leaves no trace: a file it would have created is removed again, once its
    // connection is gone.
    if (!existed) {
        // A journal left by a rollback that failed (a full disk) would make the next open of the
        // name roll back into a file that is no longer there.
        for (const char* suffix : {"-journal", "-wal", "-shm", ""})
            QFile::remove(databasePath + QLatin1String(suffix));
    }
    return {false, *error};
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
    while (next(query))
        names.append(query.value(0).toString());
    return names;
}

QString globalDatabasePath() {
    const QString configured = qEnvironmentVariable("ZERVO_DATABASE");
    if (!configured.isEmpty())
        return configured;
    // One file for every program of the user, whatever the running program is called.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zervo");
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
