#include "description.h"

#include "pgconnection.h"

#include "objectserver.h"
#include "rowcheck.h"
#include "schema.h"
#include "session.h"
#include "strictjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <limits>

namespace objectserver::detail {

namespace {

// Walks a JSON tree keeping the path to the value being read, for exact error locations.
class Reader {
public:
    [[noreturn]] void fail(const QString& problem) const { throw DescriptionError{m_location, problem}; }

    template <class F> void field(const QString& name, F&& read) {
        const QString saved = m_location;
        m_location = m_location.isEmpty() ? name : m_location + QLatin1Char('.') + name;
        read();
        m_location = saved;
    }
    template <class F> void element(qsizetype index, F&& read) {
        const QString saved = m_location;
        m_location += QStringLiteral("[%1]").arg(index);
        read();
        m_location = saved;
    }

    QJsonObject object(const QJsonValue& value, const QStringList& known) {
        if (!value.isObject())
            fail(QStringLiteral("must be an object"));
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!known.contains(it.key()))
                field(it.key(), [&] { fail(QStringLiteral("unknown field")); });
        }
        return object;
    }
    QJsonArray array(const QJsonValue& value) {
        if (!value.isArray())
            fail(QStringLiteral("must be an array"));
        return value.toArray();
    }
    // Any text; U+0000 would end it early in the database and in every C string further on.
    QString string(const QJsonValue& value) {
        if (!value.isString())
            fail(QStringLiteral("must be a string"));
        const QString text = value.toString();
        if (const qsizetype at = text.indexOf(QChar(0)); at >= 0)
            fail(QStringLiteral("must not hold the character U+0000 (at character %1)").arg(at + 1));
        return text;
    }
    // A text that reaches a tree node or a page line: a line end or another control character
    // would split the line.
    QString label(const QJsonValue& value) {
        const QString text = string(value);
        if (const qsizetype i = firstControlCharacter(text); i >= 0)
            fail(QStringLiteral("must not hold a control character (U+%1 at character %2)")
                     .arg(QString::number(text.at(i).unicode(), 16).toUpper().rightJustified(4, u'0'))
                     .arg(i + 1));
        return text;
    }
    QString name(const QJsonValue& value) {
        const QString text = label(value);
        if (text.isEmpty())
            fail(QStringLiteral("must not be empty"));
        return text;
    }
    qint32 integer(const QJsonValue& value) {
        if (!value.isDouble())
            fail(QStringLiteral("must be an integer"));
        const double number = value.toDouble();
        if (number != std::floor(number) || number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<qint32>::max())
            fail(QStringLiteral("must be an integer from -2147483648 to 2147483647"));
        return qint32(number);
    }
    QJsonValue flag(const QJsonValue& value) {
        if (!value.isBool() && !value.isString() && !value.isDouble())
            fail(QStringLiteral("must be a boolean, a string or a number"));
        return value;
    }

    template <class T, class F> void optional(const QJsonObject& object, const char* key, T& target, F read) {
        const QString name = QLatin1String(key);
        if (object.contains(name))
            field(name, [&] { target = read(object.value(name)); });
    }
    template <class F> void required(const QJsonObject& object, const char* key, F&& read) {
        const QString name = QLatin1String(key);
        if (!object.contains(name))
            fail(QStringLiteral("the field \"%1\" is missing").arg(name));
        field(name, [&] { read(object.value(name)); });
    }
    template <class F> void each(const QJsonObject& object, const char* key, F&& read) {
        const QString name = QLatin1String(key);
        if (!object.contains(name))
            return;
        field(name, [&] {
            const QJsonArray items = array(object.value(name));
            for (qsizetype i = 0; i < items.size(); ++i)
                element(i, [&] { read(items.at(i)); });
        });
    }

private:
    QString m_location;
};

NvDescription readNv(Reader& r, const QJsonValue& value) {
    static const QStringList known = {"name",        "direction", "selector",       "formatType",
                                      "serviceType", "priority",  "authentication", "sync",
                                      "index",       "snvtId",    "length"};
    const QJsonObject o = r.object(value, known);
    NvDescription nv;
    auto integer = [&](const QJsonValue& v) { return r.integer(v); };
    auto flag = [&](const QJsonValue& v) { return r.flag(v); };
    r.required(o, "name", [&](const QJsonValue& v) { nv.name = r.name(v); });
    r.optional(o, "direction", nv.direction, integer);
    r.optional(o, "selector", nv.selector, integer);
    r.optional(o, "formatType", nv.formatType, [&](const QJsonValue& v) { return r.label(v); });
    r.optional(o, "serviceType", nv.serviceType, integer);
    r.optional(o, "priority", nv.priority, flag);
    r.optional(o, "authentication", nv.authentication, flag);
    r.optional(o, "sync", nv.sync, flag);
    r.optional(o, "index", nv.index, integer);
    r.optional(o, "snvtId", nv.snvtId, integer);
    r.optional(o, "length", nv.length, integer);
    return nv;
}

DeviceDescription readDevice(Reader& r, const QJsonValue& value) {
    static const QStringList known = {"name", "programId", "subnetId", "nodeId", "nvs", "objects"};
    const QJsonObject o = r.object(value, known);
    DeviceDescription device;
    auto integer = [&](const QJsonValue& v) { return r.integer(v); };
    r.required(o, "name", [&](const QJsonValue& v) { device.name = r.name(v); });
    r.optional(o, "programId", device.programId, [&](const QJsonValue& v) { return r.label(v); });
    r.optional(o, "subnetId", device.subnetId, integer);
    r.optional(o, "nodeId", device.nodeId, integer);
    r.each(o, "nvs", [&](const QJsonValue& v) { device.nvs.push_back(readNv(r, v)); });
    r.each(o, "objects", [&](const QJsonValue& v) {
        const QJsonObject object = r.object(v, {QStringLiteral("name"), QStringLiteral("nvs")});
        ObjectDescription corlex;
        r.required(object, "name", [&](const QJsonValue& name) { corlex.name = r.name(name); });
        r.each(object, "nvs", [&](const QJsonValue& nvName) {
            const QString name = r.string(nvName);
            const auto found = std::find_if(device.nvs.begin(), device.nvs.end(),
                                            [&](const NvDescription& nv) { return nv.name == name; });
            if (found == device.nvs.end())
                r.fail(QStringLiteral("the device has no NV named \"%1\"").arg(name));
            corlex.nvs.push_back(int(found - device.nvs.begin()));
        });
        device.objects.push_back(std::move(corlex));
    });
    return device;
}

// depth: 1 for a top-level subsystem.
SubsystemDescription readSubsystem(Reader& r, const QJsonValue& value, int depth) {
    if (depth > MaxSubsystemDepth)
        r.fail(QStringLiteral("subsystems may be nested at most %1 deep").arg(MaxSubsystemDepth));
    const QJsonObject o =
        r.object(value, {QStringLiteral("name"), QStringLiteral("devices"), QStringLiteral("subsystems")});
    SubsystemDescription subsystem;
    r.required(o, "name", [&](const QJsonValue& v) { subsystem.name = r.name(v); });
    r.each(o, "devices", [&](const QJsonValue& v) { subsystem.devices.push_back(readDevice(r, v)); });
    r.each(o, "subsystems",
           [&](const QJsonValue& v) { subsystem.subsystems.push_back(readSubsystem(r, v, depth + 1)); });
    return subsystem;
}

ComponentAppDescription readComponentApp(Reader& r, const QJsonValue& value) {
    static const QStringList known = {"name", "progId", "number", "command", "text1", "text2"};
    const QJsonObject o = r.object(value, known);
    ComponentAppDescription app;
    auto integer = [&](const QJsonValue& v) { return r.integer(v); };
    auto string = [&](const QJsonValue& v) { return r.string(v); };
    r.required(o, "name", [&](const QJsonValue& v) { app.name = r.label(v); });
    r.required(o, "progId", [&](const QJsonValue& v) { app.progId = r.label(v); });
    r.optional(o, "number", app.number, integer);
    r.optional(o, "command", app.command, integer);
    r.optional(o, "text1", app.text1, string);
    r.optional(o, "text2", app.text2, string);
    return app;
}

} // namespace

QString flagToColumn(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

namespace {

template <class T> QVariant bindable(const std::optional<T>& value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant bindableFlag(const QJsonValue& value) {
    return value.isUndefined() ? QVariant() : QVariant(flagToColumn(value));
}

QSqlQuery prepare(QSqlDatabase& db, const char* statement) {
    QSqlQuery query(db);
    if (!query.prepare(QLatin1String(statement)))
        failQuery(query);
    return query;
}

struct Writer {
    QSqlDatabase& db;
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
        std::vector<qint64> nvIds;
        nvIds.reserve(d.nvs.size());
        for (const NvDescription& n : d.nvs) {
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

Description parseDescription(const QByteArray& json) {
    if (json.size() > MaxDescriptionBytes)
        throw DescriptionError{
            {},
            QStringLiteral("the description is larger than %1 MiB, the most an import reads")
                .arg(MaxDescriptionBytes / (1024 * 1024))};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DescriptionError{lineAndColumn(json, error.offset), error.errorString()};
    if (!document.isObject())
        throw DescriptionError{{}, QStringLiteral("the description must be a JSON object")};
    checkStrictJson(json);

    Reader r;
    Description description;
    const QJsonObject root =
        r.object(document.object(), {QStringLiteral("networkInterfaces"), QStringLiteral("networks")});
    r.each(root, "networkInterfaces", [&](const QJsonValue& v) {
        const QString name = r.name(v);
        if (description.networkInterfaces.contains(name))
            r.fail(QStringLiteral("the network interface \"%1\" is listed twice").arg(name));
        description.networkInterfaces.append(name);
    });
    r.required(root, "networks", [&](const QJsonValue& v) { r.array(v); });
    QSet<QString> names;
    r.each(root, "networks", [&](const QJsonValue& v) {
        static const QStringList known = {"name", "attachedInOtherMode", "subsystems", "componentApps"};
        const QJsonObject o = r.object(v, known);
        NetworkDescription network;
        r.required(o, "name", [&](const QJsonValue& name) {
            network.name = r.name(name);
            if (names.contains(network.name))
                r.fail(QStringLiteral("the network \"%1\" is described twice").arg(network.name));
            names.insert(network.name);
        });
        r.optional(o, "attachedInOtherMode", network.attachedInOtherMode, [&](const QJsonValue& flag) {
            if (!flag.isBool())
                r.fail(QStringLiteral("must be true or false"));
            return flag.toBool();
        });
        r.each(o, "subsystems",
               [&](const QJsonValue& s) { network.subsystems.push_back(readSubsystem(r, s, 1)); });
        r.each(o, "componentApps",
               [&](const QJsonValue& a) { network.componentApps.push_back(readComponentApp(r, a)); });
        description.networks.push_back(std::move(network));
    });
    return description;
}

namespace {

QJsonObject nvToJson(const NvDescription& nv) {
    QJsonObject o{{"name", nv.name}};
    auto put = [&](const char* key, const auto& value) {
        if (value)
            o.insert(QLatin1String(key), *value);
    };
    put("direction", nv.direction);
    put("selector", nv.selector);
    put("formatType", nv.formatType);
    put("serviceType", nv.serviceType);
    put("index", nv.index);
    put("snvtId", nv.snvtId);
    put("length", nv.length);
    if (!nv.priority.isUndefined())
        o.insert(QLatin1String("priority"), nv.priority);
    if (!nv.authentication.isUndefined())
        o.insert(QLatin1String("authentication"), nv.authentication);
    if (!nv.sync.isUndefined())
        o.insert(QLatin1String("sync"), nv.sync);
    return o;
}

QJsonObject subsystemToJson(const SubsystemDescription& s) {
    QJsonArray devices;
    for (const DeviceDescription& d : s.devices) {
        QJsonObject device{{"name", d.name}, {"programId", d.programId}};
        if (d.subnetId)
            device.insert(QLatin1String("subnetId"), *d.subnetId);
        if (d.nodeId)
            device.insert(QLatin1String("nodeId"), *d.nodeId);
        QJsonArray nvs;
        for (const NvDescription& nv : d.nvs)
            nvs.append(nvToJson(nv));
        QJsonArray objects;
        for (const ObjectDescription& o : d.objects) {
            QJsonArray names;
            for (int position : o.nvs)
                names.append(d.nvs[size_t(position)].name);
            objects.append(QJsonObject{{"name", o.name}, {"nvs", names}});
        }
        device.insert(QLatin1String("nvs"), nvs);
        device.insert(QLatin1String("objects"), objects);
        devices.append(device);
    }
    QJsonArray nested;
    for (const SubsystemDescription& n : s.subsystems)
        nested.append(subsystemToJson(n));
    return QJsonObject{{"name", s.name}, {"devices", devices}, {"subsystems", nested}};
}

} // namespace

QByteArray descriptionToJson(const Description& description) {
    QJsonArray networks;
    for (const NetworkDescription& n : description.networks) {
        QJsonArray subsystems;
        for (const SubsystemDescription& s : n.subsystems)
            subsystems.append(subsystemToJson(s));
        QJsonArray apps;
        for (const ComponentAppDescription& a : n.componentApps)
            apps.append(QJsonObject{{"name", a.name},
                                    {"progId", a.progId},
                                    {"number", a.number},
                                    {"command", a.command},
                                    {"text1", a.text1},
                                    {"text2", a.text2}});
        networks.append(QJsonObject{{"name", n.name},
                                    {"attachedInOtherMode", n.attachedInOtherMode},
                                    {"subsystems", subsystems},
                                    {"componentApps", apps}});
    }
    const QJsonObject root{{"networkInterfaces", QJsonArray::fromStringList(description.networkInterfaces)},
                           {"networks", networks}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void writeDescription(QSqlDatabase& db, const Description& description) {
    QSqlQuery existing = prepare(db, "SELECT 1 FROM network WHERE name = ?");
    for (size_t i = 0; i < description.networks.size(); ++i) {
        existing.bindValue(0, description.networks[i].name);
        exec(existing);
        if (existing.next())
            throw DescriptionError{QStringLiteral("networks[%1].name").arg(i),
                                   QStringLiteral("the database already holds a network named \"%1\"")
                                       .arg(description.networks[i].name)};
    }
    existing.finish();

    QSqlQuery interface = prepare(db, "INSERT OR IGNORE INTO network_interface (name) VALUES (?)");
    for (const QString& name : description.networkInterfaces) {
        interface.bindValue(0, name);
        exec(interface);
    }
    QSqlQuery network = prepare(db, "INSERT INTO network (name, attached_other_mode) VALUES (?, ?)");
    QSqlQuery app =
        prepare(db, "INSERT INTO component_app (network_id, name, prog_id, number, command, text1,"
                    " text2) VALUES (?, ?, ?, ?, ?, ?, ?)");
    Writer writer{db};
    for (const NetworkDescription& n : description.networks) {
        network.bindValue(0, n.name);
        network.bindValue(1, n.attachedInOtherMode);
        exec(network);
        writer.networkId = network.lastInsertId().toLongLong();
        for (const SubsystemDescription& s : n.subsystems)
            writer.write(s, QVariant());
        for (const ComponentAppDescription& a : n.componentApps) {
            const QVariant values[] = {writer.networkId, a.name,  a.progId, a.number,
                                       a.command,        a.text1, a.text2};
            for (int i = 0; i < int(std::size(values)); ++i)
                app.bindValue(i, values[i]);
            exec(app);
        }
    }
}

namespace {

// A file written by another tool may break what an import guarantees: the rows are held to what
// the tree's reader holds them to (RowCheck), so that what exports is what opens.
template <class Query>
Description readDescriptionWith(Query& q, const RowCheck& check, const QString& networkName) {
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
    if (!next(q))
        throw Error(errors::UnknownName,
                    QStringLiteral("The database holds no network named '%1'.").arg(networkName));
    const qint64 networkId = q.value(0).toLongLong();
    NetworkDescription network;
    network.name = networkName;
    network.attachedInOtherMode = q.value(1).toBool();

    // Rows come in id order, which is description order; children are attached to parents by id.
    QHash<qint64, SubsystemDescription*> subsystems;
    QHash<qint64, std::optional<qint64>> parents; // none for a top-level one
    QHash<qint64, int> depths;
    std::deque<SubsystemDescription> subsystemRows;
    std::vector<qint64> subsystemOrder;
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
            subsystemOf(*parent, "subsystem", id);
        }
        const int depth = check.depth(parent ? depths.value(*parent) : 0);
        subsystemRows.push_back(SubsystemDescription{name, {}, {}});
        subsystems.insert(id, &subsystemRows.back());
        parents.insert(id, parent);
        depths.insert(id, depth);
        subsystemOrder.push_back(id);
    }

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
    const auto deviceOf = [&](qint64 deviceId, const char* table, qint64 row) -> DeviceDescription& {
        const auto slot = deviceSlots.constFind(deviceId);
        if (slot == deviceSlots.constEnd())
            inconsistent(table, row);
        return subsystems.value(slot->first)->devices[slot->second];
    };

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
    q.prepare(QStringLiteral("SELECT l.object_id, l.nv_id FROM corlex_object o JOIN object_nv l"
                             " ON l.object_id = o.id WHERE o.network_id = ? ORDER BY o.id, l.position"));
    q.bindValue(0, networkId);
    exec(q);
    while (next(q)) {
        const qint64 objectId = q.value(0).toLongLong();
        const auto slot = objectSlots.value(objectId);
        const auto nv = nvPositions.constFind(check.reference(q.value(1), "object_nv", objectId));
        // An object lists NVs of its own device only, as the description can express it.
        if (nv == nvPositions.constEnd() || nv->first != slot.first)
            inconsistent("object_nv", objectId);
        deviceOf(slot.first, "object_nv", objectId).objects[slot.second].nvs.push_back(nv->second);
    }

    q.prepare(QStringLiteral("SELECT id, name, prog_id, number, command, text1, text2 FROM component_app"
                             " WHERE network_id = ? ORDER BY id"));
    q.bindValue(0, networkId);
    exec(q);
    while (next(q)) {
        const qint64 id = q.value(0).toLongLong();
        network.componentApps.push_back(ComponentAppDescription{
            check.label(q.value(1), "component_app", id), check.label(q.value(2), "component_app", id),
            check.requiredInt(q.value(3), "component_app", id), check.requiredInt(q.value(4), "component_app", id),
            check.text(q.value(5), "component_app", id), check.text(q.value(6), "component_app", id)});
    }
    q.finish();

    // Nest the subsystems, deepest ids first so that each is complete when it moves into its parent.
    for (auto it = subsystemOrder.rbegin(); it != subsystemOrder.rend(); ++it) {
        const std::optional<qint64> parent = parents.value(*it);
        if (parent) {
            auto& children = subsystems.value(*parent)->subsystems;
            children.insert(children.begin(), std::move(*subsystems.value(*it)));
        }
    }
    for (const qint64 id : subsystemOrder) {
        if (!parents.value(id))
            network.subsystems.push_back(std::move(*subsystems.value(id)));
    }
    description.networks.push_back(std::move(network));
    return description;
}

} // namespace

Description readNetworkDescription(QSqlDatabase& db, const QString& networkName) {
    QSqlQuery q(db);
    return readDescriptionWith(q, RowCheck::forFile(db.databaseName()), networkName);
}

Description readNetworkDescription(PgConnection& connection, const QString& networkName) {
    PgQuery q(connection);
    return readDescriptionWith(q, RowCheck::forServer(connection.shownName()), networkName);
}

} // namespace objectserver::detail
