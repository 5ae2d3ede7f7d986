#pragma once
// A network's tree read into a snapshot, the same from every store: R reads one statement's rows
// (next(), isNull(), id(), text(), utf8(), isText(), integer()) and is made from a Source, the
// store's connection. Rows are checked as they are read (see RowCheck); the first damaged one
// ends the reading.

#include "rowcheck.h"
#include "session.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace objectserver::detail {

// A tree's reader calls back every few thousand rows: reading a whole domain takes seconds.
inline constexpr qint64 RowsBetweenCalls = 4096;

// Rows arrive in id order; ids grow through the network, so a row's parent was read before it, and
// a row that refers to anything else (itself, a later row, a row of another network) is refused.
// Ids of one table are mostly consecutive: a node is found by its distance from the first id, and
// by a binary search when rows were deleted in between.
class IdMap {
public:
    struct Entry {
        Node* node;
        const Node* owner; // an NV's or object's device
    };
    void add(qint64 id, Node* node, const Node* owner = nullptr) {
        if (!m_ids.empty() && id <= m_ids.back())
            m_ordered = false;
        m_ids.push_back(id);
        m_entries.push_back({node, owner});
    }
    // The row that table's row refers to.
    const Entry& at(qint64 id, const RowCheck& check, const char* table, qint64 row) const {
        if (!m_ids.empty()) {
            const quint64 offset = quint64(id) - quint64(m_ids.front());
            if (offset < m_ids.size() && m_ids[offset] == id)
                return m_entries[offset];
            if (m_ordered) {
                const auto found = std::lower_bound(m_ids.begin(), m_ids.end(), id);
                if (found != m_ids.end() && *found == id)
                    return m_entries[size_t(found - m_ids.begin())];
            }
        }
        check.inconsistent(table, row);
    }

private:
    std::vector<qint64> m_ids;
    std::vector<Entry> m_entries;
    bool m_ordered = true; // ORDER BY id holds this unless the file is damaged
};

// Devices made from one template repeat their NV and object names, and every NV has one of a few
// format types and flag values: one copy of each serves every node that holds it, which on a large
// network saves more than the nodes themselves take. Texts are recognised by their bytes, so a
// repeated one costs neither a conversion nor an allocation.
template <class Value> class ByText {
public:
    // make() gives the value of a text not seen before, or of a column that holds no text.
    template <class R, class Make> Value operator()(const R& rows, int column, Make&& make) {
        const std::string_view bytes = rows.utf8(column);
        if (bytes.data() == nullptr)
            return make();
        // A column mostly holds what it held in the row before (an NV's flags and format type): a
        // comparison with that text is cheaper than hashing it.
        const Entry** last = size_t(column) < m_last.size() ? &m_last[size_t(column)] : nullptr;
        if (last && *last && bytes == (*last)->first)
            return (*last)->second;
        auto known = m_values.find(bytes);
        if (known == m_values.end()) {
            std::string key(bytes); // before make() reads the column again in another encoding
            Value value = make();
            known = m_values.emplace(std::move(key), value).first;
        }
        // Nodes of an unordered_map stay where they are while others are added.
        if (last)
            *last = &*known;
        return known->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    using Entry = std::pair<const std::string, Value>;
    std::unordered_map<std::string, Value, Hash, std::equal_to<>> m_values;
    std::array<const Entry*, 16> m_last{}; // per column
};

class SharedTexts {
public:
    // A label checked the first time its text is met; a name is a label that is not empty.
    template <class R>
    QString label(const R& rows, int column, const RowCheck& check, const char* table, qint64 row) {
        return m_texts(rows, column, [&] {
            QString text = rows.text(column);
            check.label(rows.isText(column), text, table, row);
            return text;
        });
    }
    template <class R>
    QString name(const R& rows, int column, const RowCheck& check, const char* table, qint64 row) {
        QString text = label(rows, column, check, table, row);
        if (text.isEmpty())
            check.inconsistent(table, row);
        return text;
    }

private:
    ByText<QString> m_texts;
};

// The NV flags, kept in the snapshot's store.
class SharedFlags {
public:
    explicit SharedFlags(std::deque<QVariant>& store)
        : m_store(store) {}
    template <class R>
    const QVariant* operator()(const R& rows, int column, const RowCheck& check, qint64 row) {
        if (rows.isNull(column))
            return nullptr;
        return m_flags(rows, column, [&] {
            return &m_store.emplace_back(
                check.flag(rows.isText(column), rows.text(column), "nv", row).toVariant());
        });
    }

private:
    std::deque<QVariant>& m_store;
    ByText<const QVariant*> m_flags;
};

// What an integer column of a row holds, checked.
template <class R>
std::optional<qint32> optionalInt(const R& rows, int column, const RowCheck& check, const char* table,
                                  qint64 row) {
    qint64 value = 0;
    const RowCheck::Held held = rows.integer(column, value);
    return check.optionalInt(held, value, table, row);
}

// The id another row is referred to by; a reference that is no integer is refused.
template <class R>
qint64 reference(const R& rows, int column, const RowCheck& check, const char* table, qint64 row) {
    qint64 value = 0;
    const RowCheck::Held held = rows.integer(column, value);
    return check.reference(held, value, table, row);
}

// The tree of one network from either store: R reads one statement's rows from Source. Rows are
// checked as they are read (see RowCheck), the first damaged one ends the reading.
template <class R, class Source>
std::shared_ptr<Snapshot> loadSnapshotWith(Source connection, const QString& path, const RowCheck& check,
                                           qint64 networkId, qint64 stateVersion,
                                           const std::function<void()>& whileReading) {
    SharedTexts shared;
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->stateVersion = stateVersion;
    SharedFlags flags(snapshot->flags);
    auto& nodes = snapshot->nodes;
    auto add = [&](Node::Kind kind, QString name) {
        Node& node = nodes.emplace_back();
        node.kind = kind;
        node.networkId = networkId;
        node.name = std::move(name);
        if (kind != Node::Kind::NetworkVariable)
            node.branch = std::make_unique<Branch>();
        return &node;
    };

    // "ALL" lists every subsystem depth first, then itself and the two other built-ins: a real
    // subsystem that shares a built-in's name is still the one found by that name.
    Node* all = add(Node::Kind::Subsystem, QStringLiteral("ALL"));
    Node* unassigned = add(Node::Kind::Subsystem, QStringLiteral("Unassigned"));
    Node* infrastructure = add(Node::Kind::Subsystem, QStringLiteral("Infrastructure"));
    snapshot->systemSubsystems = {all, unassigned};

    IdMap subsystems;
    QHash<const Node*, int> depths;
    {
        R q(connection, path, "SELECT id, parent_id, name FROM subsystem WHERE network_id = ? ORDER BY id",
            networkId, whileReading);
        while (q.next()) {
            const qint64 id = q.id(0);
            QString name = q.text(2);
            check.name(q.isText(2), name, "subsystem", id);
            // The parent is looked up before the row itself is known: a subsystem is never its own.
            Node* parent =
                q.isNull(1)
                    ? nullptr
                    : subsystems.at(reference(q, 1, check, "subsystem", id), check, "subsystem", id).node;
            // The tree is walked recursively further on; a file made elsewhere must not nest it
            // deeper than an import can.
            const int depth = check.depth(parent ? depths.value(parent) : 0);
            Node* s = add(Node::Kind::Subsystem, std::move(name));
            subsystems.add(id, s);
            all->branch->subsystems.push_back(s);
            depths.insert(s, depth);
            if (!parent) {
                snapshot->systemSubsystems.push_back(s);
            } else {
                s->branch->parent = parent;
                parent->branch->subsystems.push_back(s);
            }
        }
    }

    all->branch->subsystems.insert(all->branch->subsystems.end(), {all, unassigned, infrastructure});

    IdMap devices;
    {
        R q(connection, path,
            "SELECT id, subsystem_id, name, program_id, subnet_id, node_id FROM device WHERE network_id = ?"
            " ORDER BY id",
            networkId, whileReading);
        while (q.next()) {
            const qint64 id = q.id(0);
            QString name = q.text(2);
            check.name(q.isText(2), name, "device", id);
            Node* d = add(Node::Kind::Device, std::move(name));
            d->branch->programId = shared.label(q, 3, check, "device", id);
            d->branch->subnetId = optionalInt(q, 4, check, "device", id);
            d->branch->nodeId = optionalInt(q, 5, check, "device", id);
            devices.add(id, d);
            subsystems.at(reference(q, 1, check, "device", id), check, "device", id)
                .node->branch->devices.push_back(d);
        }
    }

    IdMap nvs;
    {
        R q(connection, path,
            "SELECT id, device_id, name, direction, selector, format_type, service_type, priority,"
            " authentication, sync, nv_index, snvt_id, length FROM nv WHERE network_id = ? ORDER BY id",
            networkId, whileReading);
        // An NV's device is almost always the previous NV's.
        qint64 deviceId = 0;
        Node* device = nullptr;
        while (q.next()) {
            const qint64 id = q.id(0);
            Node* nv = add(Node::Kind::NetworkVariable, shared.name(q, 2, check, "nv", id));
            nv->setNvInt(Node::Direction, optionalInt(q, 3, check, "nv", id));
            nv->setNvInt(Node::Selector, optionalInt(q, 4, check, "nv", id));
            if (!q.isNull(5)) {
                nv->formatType = shared.label(q, 5, check, "nv", id);
                nv->formatHeld = true;
            }
            nv->setNvInt(Node::ServiceType, optionalInt(q, 6, check, "nv", id));
            nv->priority = flags(q, 7, check, id);
            nv->authentication = flags(q, 8, check, id);
            nv->sync = flags(q, 9, check, id);
            nv->setNvInt(Node::Index, optionalInt(q, 10, check, "nv", id));
            nv->setNvInt(Node::SnvtId, optionalInt(q, 11, check, "nv", id));
            nv->setNvInt(Node::Length, optionalInt(q, 12, check, "nv", id));
            const qint64 nvDevice = reference(q, 1, check, "nv", id);
            if (!device || nvDevice != deviceId) {
                // Devices made from one template have as many NVs as the one before.
                const size_t previous = device ? device->branch->nvs.size() : 0;
                deviceId = nvDevice;
                device = devices.at(deviceId, check, "nv", id).node;
                device->branch->nvs.reserve(previous);
            }
            nvs.add(id, nv, device);
            device->branch->nvs.push_back(nv);
        }
    }

    IdMap objects;
    {
        R q(connection, path,
            "SELECT id, device_id, name FROM corlex_object WHERE network_id = ? ORDER BY id", networkId,
            whileReading);
        while (q.next()) {
            const qint64 id = q.id(0);
            Node* o = add(Node::Kind::CorlexObject, shared.name(q, 2, check, "corlex_object", id));
            Node* device =
                devices.at(reference(q, 1, check, "corlex_object", id), check, "corlex_object", id).node;
            objects.add(id, o, device);
            device->branch->objects.push_back(o);
        }
    }
    {
        R q(connection, path,
            "SELECT l.object_id, l.nv_id FROM corlex_object o JOIN object_nv l ON l.object_id = o.id"
            " WHERE o.network_id = ? ORDER BY o.id, l.position",
            networkId, whileReading);
        qint64 objectId = 0;
        const IdMap::Entry* object = nullptr;
        while (q.next()) {
            if (!object || q.id(0) != objectId) {
                const size_t previous = object ? object->node->branch->nvs.size() : 0;
                objectId = q.id(0);
                object = &objects.at(objectId, check, "object_nv", objectId);
                object->node->branch->nvs.reserve(previous);
            }
            // An object lists NVs of its own device only, as a description can express it.
            const IdMap::Entry& nv =
                nvs.at(reference(q, 1, check, "object_nv", objectId), check, "object_nv", objectId);
            if (nv.owner != object->owner)
                check.inconsistent("object_nv", objectId);
            object->node->branch->nvs.push_back(nv.node);
        }
    }
    return snapshot;
}

} // namespace objectserver::detail
