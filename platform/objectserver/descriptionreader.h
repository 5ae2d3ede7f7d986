/*
 * Rebuilds one network's description from its table rows, using any statement type that offers
 * prepare, bindValue, value and finish. Each table is read in id order with one query, and every
 * value passes through RowCheck. Row ids map to positions in the growing tree. Subsystems come
 * first, then devices, NVs, objects, the object-to-NV links and component apps. The subsystems are
 * stored flat until the end and only then nested, so that each child is moved into its parent
 * complete. The interface list covers the whole database, not just this network.
 */
#pragma once
// A network's description read back from the tables, the same from a file and from a site server:
// Query is the store's statement type (prepare, bindValue, value, finish; exec() and next() that
// throw).

#include "description.h"
#include "objectserver.h"
#include "rowcheck.h"
#include "session.h"

#include <QCoreApplication>
#include <QHash>

#include <deque>
#include <optional>
#include <vector>

namespace objectserver::detail {

// A file written by another tool may break what an import guarantees: the rows are held to what
// the tree's reader holds them to (RowCheck), so that what exports is what opens.
template <class Query>
Description readDescriptionWith(Query& q, const RowCheck& check, const QString& networkName) {
    // Reports a row whose reference leads nowhere, naming its table and id.
    const auto inconsistent = [&](const char* table, qint64 id) { check.inconsistent(table, id); };
    Description description;
    q.prepare(QStringLiteral("SELECT id, name FROM network_interface ORDER BY id"));
    exec(q);
    while (next(q))
        description.networkInterfaces.append(
            check.name(q.value(1), "network_interface", q.value(0).toLongLong()));

    q.prepare(QStringLiteral("SELECT id, attached_other_mode FROM network WHERE name = ?"));
    q.bindValue(0, networkName);
    exec(q);
    // A name with no network row ends the read before any other table is queried.
    if (!next(q))
        throw Error(errors::UnknownName,
                    QCoreApplication::translate("objectserver", "The database holds no network named '%1'.")
                        .arg(networkName));
    const qint64 networkId = q.value(0).toLongLong();
    NetworkDescription network;
    network.name = networkName;
    network.attachedInOtherMode = q.value(1).toBool();

    // Rows come in id order, which is description order; children are attached to parents by id.
    QHash<qint64, SubsystemDescription*> subsystems;
    // These hashes are keyed by subsystem id. The parent hash records nullopt for a top-level
    // subsystem, and the depth hash holds the depth RowCheck returned for each one.
    QHash<qint64, std::optional<qint64>> parents; // none for a top-level one
    QHash<qint64, int> depths;
    // A deque, because push_back never moves its existing elements, so the pointers kept in the
    // subsystem hash stay valid as more rows are read.
    std::deque<SubsystemDescription> subsystemRows;
    std::vector<qint64> subsystemOrder;
    // Gives null for an id not read so far: one from another network, a later id, or the row's own
    // id.
    const auto subsystemOf = [&](qint64 id, const char* table, qint64 row) {
        SubsystemDescription* s = subsystems.value(id);
        if (!s)
            inconsistent(table, row);
        return s;
    };
    q.prepare(QStringLiteral("SELECT id, parent_id, name FROM subsystem WHERE network_id = ? ORDER BY id"));
    q.bindValue(0, networkId);
    exec(q);
    while (next(q)) {
        const qint64 id = q.value(0).toLongLong();
        const QString name = check.name(q.value(2), "subsystem", id);
        // A row can only refer to a subsystem read before it, never to itself.
        std::optional<qint64> parent;
        if (!q.value(1).isNull()) {
            parent = check.reference(q.value(1), "subsystem", id);
            // The parent must already be in the hash. Since rows arrive in ascending id order, a
            // parent's id is smaller than its child's, and the nesting pass below depends on that.
            subsystemOf(*parent, "subsystem", id);
        }
        // A top-level subsystem passes 0. Any other passes its parent's recorded depth, and the
        // result is stored as this subsystem's depth.
        const int depth = check.depth(parent ? depths.value(*parent) : 0);
        subsystemRows.push_back(SubsystemDescription{name, {}, {}});
        subsystems.insert(id, &subsystemRows.back());
        parents.insert(id, parent);
        depths.insert(id, depth);
        subsystemOrder.push_back(id);
    }

    // A device is found again by subsystem id and index rather than by pointer, because later
    // push_back calls on the same devices vector may reallocate it.
    QHash<qint64, std::pair<qint64, size_t>> deviceSlots; // device id -> subsystem id, position
    q.prepare(QStringLiteral("SELECT id, subsystem_id, name, program_id, subnet_id, node_id FROM device"
                             " WHERE network_id = ? ORDER BY id"));
    q.bindValue(0, networkId);
    exec(q);
    while (next(q)) {
        const qint64 id = q.value(0).toLongLong();
        SubsystemDescription* s = subsystemOf(check.reference(q.value(1), "device", id), "device", id);
        DeviceDescription d;
        d.name = check.name(q.value(2), "device", id);
        d.programId = check.label(q.value(3), "device", id);
        d.subnetId = check.optionalInt(q.value(4), "device", id);
        d.nodeId = check.optionalInt(q.value(5), "device", id);
        deviceSlots.insert(q.value(0).toLongLong(), {q.value(1).toLongLong(), s->devices.size()});
        s->devices.push_back(std::move(d));
    }
    // Returns a reference into the subsystem's devices vector. It is taken fresh for each row, so
    // no reference outlives a later push_back.
    const auto deviceOf = [&](qint64 deviceId, const char* table, qint64 row) -> DeviceDescription& {
        const auto slot = deviceSlots.constFind(deviceId);
        if (slot == deviceSlots.constEnd())
            inconsistent(table, row);
        return subsystems.value(slot->first)->devices[slot->second];
    };

    // Each NV's index within its device's nvs is kept here, because that index is what an object's
    // nvs list holds.
    QHash<qint64, std::pair<qint64, int>> nvPositions; // NV id -> device id, position
    q.prepare(
        QStringLiteral("SELECT id, device_id, name, direction, selector, format_type, service_type, priority,"
                       " authentication, sync, nv_index, snvt_id, length FROM nv WHERE network_id = ?"
                       " ORDER BY id"));
    q.bindValue(0, networkId);
    exec(q);
    while (next(q)) {
        const qint64 id = q.value(0).toLongLong();
        DeviceDescription& d = deviceOf(check.reference(q.value(1), "nv", id), "nv", id);
        NvDescription nv;
        nv.name = check.name(q.value(2), "nv", id);
        nv.direction = check.optionalInt(q.value(3), "nv", id);
        nv.selector = check.optionalInt(q.value(4), "nv", id);
        if (!q.value(5).isNull())
            nv.formatType = check.label(q.value(5), "nv", id);
        nv.serviceType = check.optionalInt(q.value(6), "nv", id);
        // Columns 7 to 9 hold priority, authentication and sync. Each non-null value goes to
        // RowCheck with its string form and whether it came back as text. A null one stays
        // Undefined, meaning left out.
        QJsonValue* flags[] = {&nv.priority, &nv.authentication, &nv.sync};
        for (int i = 0; i < 3; ++i) {
            const QVariant flag = q.value(7 + i);
            if (!flag.isNull())
                *flags[i] = check.flag(RowCheck::isText(flag), flag.toString(), "nv", id);
        }
        nv.index = check.optionalInt(q.value(10), "nv", id);
        nv.snvtId = check.optionalInt(q.value(11), "nv", id);
        nv.length = check.optionalInt(q.value(12), "nv", id);
        nvPositions.insert(q.value(0).toLongLong(), {q.value(1).toLongLong(), int(d.nvs.size())});
        d.nvs.push_back(std::move(nv));
    }

    // Maps an object id to its device id and its index in that device's objects.
    QHash<qint64, std::pair<qint64, size_t>> objectSlots;
    q.prepare(
        QStringLiteral("SELECT id, device_id, name FROM corlex_object WHERE network_id = ? ORDER BY id"));
    q.bindValue(0, networkId);
    exec(q);
    while (next(q)) {
        const qint64 id = q.value(0).toLongLong();
        const qint64 deviceId = check.reference(q.value(1), "corlex_object", id);
        DeviceDescription& d = deviceOf(deviceId, "corlex_object", id);
        objectSlots.insert(id, {deviceId, d.objects.size()});
        d.objects.push_back(ObjectDescription{check.name(q.value(2), "corlex_object", id), {}});
    }
    // The join limits links to objects of this network, and the ordering lists each object's links
    // by stored position. Pushing them in that order rebuilds the list: positions 0 and 1 holding
    // NVs at indices 3 and 1 give nvs {3, 1}.
    q.prepare(QStringLiteral("SELECT l.object_id, l.nv_id FROM corlex_object o JOIN object_nv l"
                             " ON l.object_id = o.id WHERE o.network_id = ? ORDER BY o.id, l.position"));
    q.bindValue(0, networkId);
    exec(q);
    while (next(q)) {
        const qint64 objectId = q.value(0).toLongLong();
        // The object id always comes from the join with this network's objects, all of which were
        // read above.
        const auto slot = objectSlots.value(objectId);
        const auto nv = nvPositions.constFind(check.reference(q.value(1), "object_nv", objectId));
        // An object lists NVs of its own device only, as the description can express it.
        if (nv == nvPositions.constEnd() || nv->first != slot.first)
            inconsistent("object_nv", objectId);
        deviceOf(slot.first, "object_nv", objectId).objects[slot.second].nvs.push_back(nv->second);
    }

    // Name and program ID go through the label check, and text1 and text2 through the text check.
    // number and command must be present.
    q.prepare(QStringLiteral("SELECT id, name, prog_id, number, command, text1, text2 FROM component_app"
                             " WHERE network_id = ? ORDER BY id"));
    q.bindValue(0, networkId);
    exec(q);
    while (next(q)) {
        const qint64 id = q.value(0).toLongLong();
        network.componentApps.push_back(ComponentAppDescription{
            check.label(q.value(1), "component_app", id), check.label(q.value(2), "component_app", id),
            check.requiredInt(q.value(3), "component_app", id),
            check.requiredInt(q.value(4), "component_app", id), check.text(q.value(5), "component_app", id),
            check.text(q.value(6), "component_app", id)});
    }
    // Releases the last statement's result before the tree is assembled.
    q.finish();

    // Nest the subsystems, deepest ids first so that each is complete when it moves into its parent.
    for (auto it = subsystemOrder.rbegin(); it != subsystemOrder.rend(); ++it) {
        // Walking ids downward reaches every child before its parent. Inserting each child at the
        // front of its parent's list restores ascending id order. Example: parent 1 with children
        // 2 and 3 gets [3], then [2, 3].
        const std::optional<qint64> parent = parents.value(*it);
        if (parent) {
            auto& children = subsystems.value(*parent)->subsystems;
            // The moved-from subsystem stays in the deque, so its pointer remains valid, though
            // its contents are now empty.
            children.insert(children.begin(), std::move(*subsystems.value(*it)));
        }
    }
    // Top-level subsystems follow in ascending id order. By now each one already holds its whole
    // subtree.
    for (const qint64 id : subsystemOrder) {
        if (!parents.value(id))
            network.subsystems.push_back(std::move(*subsystems.value(id)));
    }
    description.networks.push_back(std::move(network));
    return description;
}

} // namespace objectserver::detail
