#pragma once
// The JSON network description in memory: parsed and checked as a whole before anything is
// written, written in one transaction, read back for export.

#include <QJsonValue>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace objectserver::detail {

// Far beyond any real site, and what keeps every walk of a tree (import, export, scan) bounded.
inline constexpr int MaxSubsystemDepth = 100; // a top-level subsystem is at depth 1
inline constexpr qsizetype MaxDescriptionBytes = qsizetype(256) * 1024 * 1024;

// A character that would end or split a tree line, a path or a page line (U+0000 included): no
// name or label holds one, whichever way it came in.
constexpr bool isControlCharacter(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}
// The position of the first such character, -1 for none.
qsizetype firstControlCharacter(QStringView text);

struct NvDescription {
    QString name;
    std::optional<qint32> direction;
    std::optional<qint32> selector;
    std::optional<QString> formatType;
    std::optional<qint32> serviceType;
    QJsonValue priority{QJsonValue::Undefined}; // Undefined: left out
    QJsonValue authentication{QJsonValue::Undefined};
    QJsonValue sync{QJsonValue::Undefined};
    std::optional<qint32> index;
    std::optional<qint32> snvtId;
    std::optional<qint32> length;
};

struct ObjectDescription {
    QString name;
    std::vector<int> nvs; // positions in the device's nvs
};

struct DeviceDescription {
    QString name;
    QString programId;
    std::optional<qint32> subnetId;
    std::optional<qint32> nodeId;
    std::vector<NvDescription> nvs;
    std::vector<ObjectDescription> objects;
};

struct SubsystemDescription {
    QString name;
    std::vector<DeviceDescription> devices;
    std::vector<SubsystemDescription> subsystems;
};

struct ComponentAppDescription {
    QString name;
    QString progId;
    qint32 number = 0;
    qint32 command = 0;
    // Empty, not null: the database stores left-out texts as empty ones.
    QString text1 = QStringLiteral("");
    QString text2 = QStringLiteral("");
};

struct NetworkDescription {
    QString name;
    bool attachedInOtherMode = false;
    std::vector<SubsystemDescription> subsystems;
    std::vector<ComponentAppDescription> componentApps;
};

struct Description {
    QStringList networkInterfaces;
    std::vector<NetworkDescription> networks;
};

// A problem found in a description: where ("networks[0].name") and what.
struct DescriptionError {
    QString location;
    QString problem;
    QString text() const { return location.isEmpty() ? problem : location + QStringLiteral(": ") + problem; }
};

// Throws DescriptionError.
Description parseDescription(const QByteArray& json);
QByteArray descriptionToJson(const Description& description);

// The JSON text a flag column holds for a description's value.
QString flagToColumn(const QJsonValue& value);

} // namespace objectserver::detail
