/*
 * Writes parsed descriptions into a network database through prepared INSERT statements, and reads
 * one network back through the shared table reader. writeDescription first refuses any network
 * whose name is taken, before inserting a row. It then adds the interfaces, and for each network
 * its row, its subsystem tree and its component apps. Writer keeps one prepared statement per
 * table and reuses it for every row. It walks each subsystem depth-first, inserting a parent
 * before its devices and nested subsystems. Row ids come back from lastInsertId and are bound as
 * foreign keys of the rows below them.
 */
#include "filedescription.h"

#include "descriptionreader.h"
#include "session.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace objectserver::detail {

namespace {

// An empty optional binds as a null QVariant, which is SQL NULL.
template <class T> QVariant bindable(const std::optional<T>& value) {
    return value ? QVariant(*value) : QVariant();
}

// Undefined, the left-out mark, binds as NULL. Any other value is stored as the JSON text
// flagToColumn makes of it.
QVariant bindableFlag(const QJsonValue& value) {
    return value.isUndefined() ? QVariant() : QVariant(flagToColumn(value));
}

// A statement that fails to prepare is handed to failQuery.
QSqlQuery prepare(QSqlDatabase& db, const char* statement) {
    QSqlQuery query(db);
    if (!query.prepare(QLatin1String(statement)))
        failQuery(query);
    return query;
}

// Aggregate-initialised with the database only. Members are initialised in declaration order, so
// the db reference is set before the default initialisers below call prepare with it.
struct Writer {
    QSqlDatabase& db;
    // Set by writeDescription for each network before its subsystems are written.
    qint64 networkId = 0;
    QSqlQuery subsystem = prepare(db, "INSERT INTO subsystem (network_id, parent_id, name) VALUES (?, ?, ?)");
    QSqlQuery device =
        prepare(db, "INSERT INTO device (network_id, subsystem_id, name, program_id, subnet_id,"
                    " node_id) VALUES (?, ?, ?, ?, ?, ?)");
    QSqlQuery nv =
        prepare(db, "INSERT INTO nv (network_id, device_id, name, direction, selector, format_type,"
                    " service_type, priority, authentication, sync, nv_index, snvt_id, length)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QSqlQuery object =
        prepare(db, "INSERT INTO corlex_object (network_id, device_id, name) VALUES (?, ?, ?)");
    QSqlQuery objectNv = prepare(db, "INSERT INTO object_nv (object_id, position, nv_id) VALUES (?, ?, ?)");

    // A top-level subsystem receives a null parentId, which stores NULL. The subsystem's own row
    // is inserted before its devices and nested subsystems, since their rows need its id.
    void write(const SubsystemDescription& s, const QVariant& parentId) {
        subsystem.bindValue(0, networkId);
        subsystem.bindValue(1, parentId);
        subsystem.bindValue(2, s.name);
        exec(subsystem);
        const qint64 subsystemId = subsystem.lastInsertId().toLongLong();
        for (const DeviceDescription& d : s.devices)
            write(d, subsystemId);
        for (const SubsystemDescription& nested : s.subsystems)
            write(nested, subsystemId);
    }

    void write(const DeviceDescription& d, qint64 subsystemId) {
        device.bindValue(0, networkId);
        device.bindValue(1, subsystemId);
        device.bindValue(2, d.name);
        // A left-out program ID reads as empty text; a null QString would bind as SQL NULL.
        device.bindValue(3, d.programId.isNull() ? QStringLiteral("") : d.programId);
        device.bindValue(4, bindable(d.subnetId));
        device.bindValue(5, bindable(d.nodeId));
        exec(device);
        const qint64 deviceId = device.lastInsertId().toLongLong();
        // Maps an NV's index in d.nvs to its new row id. An object's nvs holds those indices, and
        // every NV is inserted before any object.
        std::vector<qint64> nvIds;
        nvIds.reserve(d.nvs.size());
        for (const NvDescription& n : d.nvs) {
            // In the order of the INSERT's columns, so the index i binds the matching placeholder.
            const QVariant values[] = {networkId,
                                       deviceId,
                                       n.name,
                                       bindable(n.direction),
                                       bindable(n.selector),
                                       bindable(n.formatType),
                                       bindable(n.serviceType),
                                       bindableFlag(n.priority),
                                       bindableFlag(n.authentication),
                                       bindableFlag(n.sync),
                                       bindable(n.index),
                                       bindable(n.snvtId),
                                       bindable(n.length)};
            for (int i = 0; i < int(std::size(values)); ++i)
                nv.bindValue(i, values[i]);
            exec(nv);
            nvIds.push_back(nv.lastInsertId().toLongLong());
        }
        for (const ObjectDescription& o : d.objects) {
            object.bindValue(0, networkId);
            object.bindValue(1, deviceId);
            object.bindValue(2, o.name);
            exec(object);
            const qint64 objectId = object.lastInsertId().toLongLong();
            // The position is stored so that reading back in position order gives the same list.
            // Example: nvs {2, 0} becomes rows (object, 0, nvIds[2]) and (object, 1, nvIds[0]).
            for (int position = 0; position < int(o.nvs.size()); ++position) {
                objectNv.bindValue(0, objectId);
                objectNv.bindValue(1, position);
                objectNv.bindValue(2, nvIds[size_t(o.nvs[size_t(position)])]);
                exec(objectNv);
            }
        }
    }
};

} // namespace

// Every network name is checked before anything is inserted. A clash is reported at the network's
// location, such as "networks[1].name".
void writeDescription(QSqlDatabase& db, const Description& description) {
    QSqlQuery existing = prepare(db, "SELECT 1 FROM network WHERE name = ?");
    for (size_t i = 0; i < description.networks.size(); ++i) {
        existing.bindValue(0, description.networks[i].name);
        exec(existing);
        if (existing.next())
            throw DescriptionError{QStringLiteral("networks[%1].name").arg(i),
                                   QCoreApplication::translate(
                                       "objectserver", "the database already holds a network named \"%1\"")
                                       .arg(description.networks[i].name)};
    }
    // Releases the SELECT before the inserts begin.
    existing.finish();

    // OR IGNORE skips a row that would break a table constraint instead of failing the statement.
    QSqlQuery interface = prepare(db, "INSERT OR IGNORE INTO network_interface (name) VALUES (?)");
    for (const QString& name : description.networkInterfaces) {
        interface.bindValue(0, name);
        exec(interface);
    }
    QSqlQuery network = prepare(db, "INSERT INTO network (name, attached_other_mode) VALUES (?, ?)");
    QSqlQuery app =
        prepare(db, "INSERT INTO component_app (network_id, name, prog_id, number, command, text1,"
                    " text2) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // A single Writer, so its statements are prepared once for all networks.
    Writer writer{db};
    for (const NetworkDescription& n : description.networks) {
        network.bindValue(0, n.name);
        network.bindValue(1, n.attachedInOtherMode);
        exec(network);
        writer.networkId = network.lastInsertId().toLongLong();
        for (const SubsystemDescription& s : n.subsystems)
            writer.write(s, QVariant());
        for (const ComponentAppDescription& a : n.componentApps) {
            // In column order. text1 and text2 come from the description as empty rather than null
            // strings.
            const QVariant values[] = {writer.networkId, a.name,  a.progId, a.number,
                                       a.command,        a.text1, a.text2};
            for (int i = 0; i < int(std::size(values)); ++i)
                app.bindValue(i, values[i]);
            exec(app);
        }
    }
}

// Reuses the generic table reader with a plain QSqlQuery and the row check built for this database
// file.
Description readNetworkDescription(QSqlDatabase& db, const QString& networkName) {
    QSqlQuery q(db);
    return readDescriptionWith(q, RowCheck::forFile(db.databaseName()), networkName);
}

} // namespace objectserver::detail
