/*
 * Reads an object-server description from JSON into Description structures, with every error
 * naming the exact field path, and writes such a structure back to JSON. parseDescription first
 * checks the size, the syntax, the root type and the strict-JSON rules. A Reader then walks the
 * networks, the nested subsystems, the devices with their NVs and objects, and the component apps,
 * refusing unknown fields, wrong types and repeated names. In JSON an object lists its device's
 * NVs by name; in memory it holds their positions, and descriptionToJson turns them back into
 * names.
 */
#include "description.h"

#include "strictjson.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <limits>

namespace objectserver::detail {

// Returns the index of the first character isControlCharacter accepts, or -1 when there is none,
// as for an empty text.
qsizetype firstControlCharacter(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isControlCharacter(text[i].unicode()))
            return i;
    }
    return -1;
}

namespace {

// Walks a JSON tree keeping the path to the value being read, for exact error locations.
class Reader {
public:
    // The location is the path built by field and element, such as networks[0].subsystems[2].name,
    // and is empty at the root.
    [[noreturn]] void fail(const QString& problem) const { throw DescriptionError{m_location, problem}; }

    // The location is restored only when read returns. When read throws, the error has already
    // taken its own copy.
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

    // Besides the type, any key outside known is refused, and that key is entered as a field first
    // so the error points at it.
    QJsonObject object(const QJsonValue& value, const QStringList& known) {
        if (!value.isObject())
            fail(QCoreApplication::translate("objectserver", "must be an object"));
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!known.contains(it.key()))
                field(it.key(), [&] { fail(QCoreApplication::translate("objectserver", "unknown field")); });
        }
        return object;
    }
    QJsonArray array(const QJsonValue& value) {
        if (!value.isArray())
            fail(QCoreApplication::translate("objectserver", "must be an array"));
        return value.toArray();
    }
    // Any text; U+0000 would end it early in the database and in every C string further on.
    QString string(const QJsonValue& value) {
        if (!value.isString())
            fail(QCoreApplication::translate("objectserver", "must be a string"));
        const QString text = value.toString();
        // Reported positions count from 1.
        if (const qsizetype at = text.indexOf(QChar(0)); at >= 0)
            fail(QCoreApplication::translate("objectserver",
                                             "must not hold the character U+0000 (at character %1)")
                     .arg(at + 1));
        return text;
    }
    // A text that reaches a tree node or a page line: a line end or another control character
    // would split the line.
    QString label(const QJsonValue& value) {
        const QString text = string(value);
        // Example: a tab at index 3 is reported as "U+0009 at character 4"; the code is written in
        // upper-case hex padded to four digits.
        if (const qsizetype i = firstControlCharacter(text); i >= 0)
            fail(QCoreApplication::translate("objectserver",
                                             "must not hold a control character (U+%1 at character %2)")
                     .arg(QString::number(text.at(i).unicode(), 16).toUpper().rightJustified(4, u'0'))
                     .arg(i + 1));
        return text;
    }
    // A label that must also hold at least one character.
    QString name(const QJsonValue& value) {
        const QString text = label(value);
        if (text.isEmpty())
            fail(QCoreApplication::translate("objectserver", "must not be empty"));
        return text;
    }
    // JSON numbers arrive as doubles, so 3.0 passes while 3.5 and 2147483648 fail. The range is
    // checked before the cast, so the conversion cannot overflow.
    qint32 integer(const QJsonValue& value) {
        if (!value.isDouble())
            fail(QCoreApplication::translate("objectserver", "must be an integer"));
        const double number = value.toDouble();
        if (number != std::floor(number) || number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<qint32>::max())
            fail(QCoreApplication::translate("objectserver",
                                             "must be an integer from -2147483648 to 2147483647"));
        return qint32(number);
    }
    // Returns the JSON value itself, unconverted: booleans, strings and numbers pass, while null,
    // arrays and objects are refused.
    QJsonValue flag(const QJsonValue& value) {
        if (!value.isBool() && !value.isString() && !value.isDouble())
            fail(QCoreApplication::translate("objectserver", "must be a boolean, a string or a number"));
        return value;
    }

    // An absent key leaves target as it was. A present one is read and assigned under its own
    // location.
    template <class T, class F> void optional(const QJsonObject& object, const char* key, T& target, F read) {
        const QString name = QLatin1String(key);
        if (object.contains(name))
            field(name, [&] { target = read(object.value(name)); });
    }
    // A missing key is reported at the enclosing object's location, since the field is never
    // entered.
    template <class F> void required(const QJsonObject& object, const char* key, F&& read) {
        const QString name = QLatin1String(key);
        if (!object.contains(name))
            fail(QCoreApplication::translate("objectserver", "the field \"%1\" is missing").arg(name));
        field(name, [&] { read(object.value(name)); });
    }
    // An absent key means no items. A present one must be an array, and each item is read under a
    // location such as nvs[3].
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

// Only the name is required; NVs without the other fields keep their defaults.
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
    // Runs after the "nvs" call above whatever the key order in the JSON, so every NV of the
    // device is already in device.nvs. Each listed name is replaced by the position of the first
    // NV with that name, and an unknown name fails at the location of its list item.
    r.each(o, "objects", [&](const QJsonValue& v) {
        const QJsonObject object = r.object(v, {QStringLiteral("name"), QStringLiteral("nvs")});
        ObjectDescription corlex;
        r.required(object, "name", [&](const QJsonValue& name) { corlex.name = r.name(name); });
        r.each(object, "nvs", [&](const QJsonValue& nvName) {
            const QString name = r.string(nvName);
            const auto found = std::find_if(device.nvs.begin(), device.nvs.end(),
                                            [&](const NvDescription& nv) { return nv.name == name; });
            if (found == device.nvs.end())
                r.fail(QCoreApplication::translate("objectserver", "the device has no NV named \"%1\"")
                           .arg(name));
            corlex.nvs.push_back(int(found - device.nvs.begin()));
        });
        device.objects.push_back(std::move(corlex));
    });
    return device;
}

// depth: 1 for a top-level subsystem.
SubsystemDescription readSubsystem(Reader& r, const QJsonValue& value, int depth) {
    // The depth is checked before the object is read, so a subsystem one level too deep fails at
    // its own location even when it is empty. Top-level subsystems are depth 1.
    if (depth > MaxSubsystemDepth)
        r.fail(QCoreApplication::translate("objectserver", "subsystems may be nested at most %1 deep")
                   .arg(MaxSubsystemDepth));
    const QJsonObject o =
        r.object(value, {QStringLiteral("name"), QStringLiteral("devices"), QStringLiteral("subsystems")});
    SubsystemDescription subsystem;
    r.required(o, "name", [&](const QJsonValue& v) { subsystem.name = r.name(v); });
    r.each(o, "devices", [&](const QJsonValue& v) { subsystem.devices.push_back(readDevice(r, v)); });
    r.each(o, "subsystems",
           [&](const QJsonValue& v) { subsystem.subsystems.push_back(readSubsystem(r, v, depth + 1)); });
    return subsystem;
}

// The name and progId are labels and may be empty; text1 and text2 are plain strings and may hold
// control characters.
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

// Booleans become true or false. Any other value becomes its compact JSON text: it is wrapped in a
// one-element array, because a document must be an array or an object, and the brackets are then
// cut off. So the string a"b becomes "a\"b" with its quotes, and the number 5 becomes 5.
QString flagToColumn(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

Description parseDescription(const QByteArray& json) {
    // The size is checked first, so an oversized input is never handed to the parser.
    if (json.size() > MaxDescriptionBytes)
        throw DescriptionError{
            {},
            QCoreApplication::translate("objectserver",
                                        "the description is larger than %1 MiB, the most an import reads")
                .arg(MaxDescriptionBytes / (1024 * 1024))};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Qt reports a byte offset, which lineAndColumn turns into the location of the error.
    if (error.error != QJsonParseError::NoError)
        throw DescriptionError{lineAndColumn(json, error.offset), error.errorString()};
    if (!document.isObject())
        throw DescriptionError{
            {}, QCoreApplication::translate("objectserver", "the description must be a JSON object")};
    // Runs only once the input has parsed as an object.
    checkStrictJson(json);

    Reader r;
    Description description;
    // The root accepts only these two keys.
    const QJsonObject root =
        r.object(document.object(), {QStringLiteral("networkInterfaces"), QStringLiteral("networks")});
    // Interface names must be non-empty labels, each listed once, and their order is kept.
    r.each(root, "networkInterfaces", [&](const QJsonValue& v) {
        const QString name = r.name(v);
        if (description.networkInterfaces.contains(name))
            r.fail(QCoreApplication::translate("objectserver", "the network interface \"%1\" is listed twice")
                       .arg(name));
        description.networkInterfaces.append(name);
    });
    // Checked here because the each call below would quietly accept a missing key.
    r.required(root, "networks", [&](const QJsonValue& v) { r.array(v); });
    // Holds the names of all networks read so far, so a repeat anywhere in the list is caught.
    QSet<QString> names;
    r.each(root, "networks", [&](const QJsonValue& v) {
        static const QStringList known = {"name", "attachedInOtherMode", "subsystems", "componentApps"};
        const QJsonObject o = r.object(v, known);
        NetworkDescription network;
        r.required(o, "name", [&](const QJsonValue& name) {
            network.name = r.name(name);
            if (names.contains(network.name))
                r.fail(QCoreApplication::translate("objectserver", "the network \"%1\" is described twice")
                           .arg(network.name));
            names.insert(network.name);
        });
        // Unlike the NV flags, this field accepts only a boolean.
        r.optional(o, "attachedInOtherMode", network.attachedInOtherMode, [&](const QJsonValue& flag) {
            if (!flag.isBool())
                r.fail(QCoreApplication::translate("objectserver", "must be true or false"));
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

// Optional fields are written only when set, and the flags only when not undefined, so absent
// fields stay absent when the output is parsed again.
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
        // Unlike NVs, a device always carries its programId, nvs and objects, even when they are
        // empty.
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
            // Positions go back to NV names, the form readDevice resolves.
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

// Networks and component apps write every field, including those parsing treats as optional; the
// result is indented JSON that parseDescription reads back.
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

} // namespace objectserver::detail
