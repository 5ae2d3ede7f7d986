#include "nvtaginfo.h"

#include <objectserver.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "nvpath.h"

namespace webpage {
namespace {

using objectserver::CorlexObject;
using objectserver::Device;
using objectserver::NetworkVariable;
using objectserver::ObjectServer;
using objectserver::Subsystem;

// A read that may fail: the failure is dropped and nothing comes back, so the field it would
// fill keeps what it held.
template <class F> auto guarded(F&& read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const objectserver::Error&) {
        return std::nullopt;
    }
}

Subsystem allSubsystemOf(const ObjectServer& server, const QString& networkName) {
    return server.networks().item(networkName).systems().item(1).subsystems().item(QStringLiteral("ALL"));
}

using AllSubsystem = std::function<Subsystem()>;
// The device the names in an NvTagInfo lead to; throws as the walk to it does.
using DeviceFinder = std::function<Device()>;

// An item the path names but the network does not hold fails as the collection's item(name) would.
template <class T> T named(const std::optional<T>& found, const QString& name) {
    if (!found)
        throw objectserver::noItemNamed(name);
    return *found;
}

Device deviceOf(const Subsystem& all, const NvTagInfo& info) {
    const Subsystem subsystem = named(all.findSubsystem(info.subsystemName), info.subsystemName);
    return named(subsystem.findAppDevice(info.deviceName), info.deviceName);
}

// The numbers a record shows are mostly small and the same on many rows: their texts are made
// once and shared, where making each anew is an allocation per field of two million rows.
QString numberText(qint64 value) {
    static const std::vector<QString> small = [] {
        std::vector<QString> texts;
        texts.reserve(4096);
        for (int i = 0; i < 4096; ++i)
            texts.push_back(QString::number(i));
        return texts;
    }();
    return value >= 0 && value < qint64(small.size()) ? small[size_t(value)] : QString::number(value);
}

// A selector as the page shows it, in upper-case hexadecimal. The selectors networks use lie below
// 0x4000: each of those is made once, on first use, and shared by every row; any other is made anew.
QString selectorText(qint32 selector) {
    static const std::vector<QString> texts = [] {
        std::vector<QString> made;
        made.reserve(0x4000);
        for (quint32 value = 0; value < 0x4000; ++value)
            made.push_back(QString::number(value, 16).toUpper());
        return made;
    }();
    const quint32 value = quint32(selector);
    return value < texts.size() ? texts[value] : QString::number(value, 16).toUpper();
}

// How a flag property reads as text: only "True" and "False" mean anything.
QString flagBit(const std::optional<QVariant>& value) {
    if (!value)
        return {};
    QString text;
    if (value->typeId() == QMetaType::Bool)
        text = value->toBool() ? QStringLiteral("True") : QStringLiteral("False");
    else
        text = value->toString();
    if (text == u"True")
        return QStringLiteral("1");
    if (text == u"False")
        return QStringLiteral("0");
    return {};
}

// The names, up to the device. Returns the path position after the
// device name.
int splitNames(const AllSubsystem& allFrom, bool elsewhere, const QString& nvPath, NvTagInfo& info) {
    info.isElsewhere = elsewhere;
    int position = int(nvPath.size());
    info.nvName = parseBackwards(nvPath, nvPathSeparator, position);
    // The rightmost segment before the NV that names a subsystem is the device's own subsystem.
    while (position > 0) {
        const QString segment = parseBackwards(nvPath, nvPathSeparator, position);
        // A probe that finds nothing is the common case on every path, so it is an answer, not a
        // failure; only an access that fails (a closed system) is forgotten as one.
        const bool isSubsystem =
            guarded([&] { return allFrom().findSubsystem(segment).has_value(); }).value_or(false);
        if (isSubsystem)
            break;
    }
    position += 2;
    info.subsystemName = parseForwards(nvPath, nvPathSeparator, position);
    info.deviceName = parseForwards(nvPath, nvPathSeparator, position);
    return position;
}

// The NV, through the Corlex object segment when the device lists objects (or, in the
// preview, when their count cannot be read). Throws objectserver::Error when something on the way
// cannot be reached; the generator stops already at a count that cannot be read.
NetworkVariable findNv(const DeviceFinder& device, const QString& nvPath, int& position, NvTagInfo& info,
                       bool countMayFail) {
    const auto deviceInterface = [&] { return device().interface(); };
    std::optional<int> objectCount;
    if (countMayFail)
        objectCount = guarded([&] { return deviceInterface().corlexObjectCount(); });
    else
        objectCount = deviceInterface().corlexObjectCount();
    if (!objectCount || *objectCount > 0) {
        info.corlexObjectName = parseForwards(nvPath, nvPathSeparator, position);
        if (info.corlexObjectName != QLatin1String(allNetworkVariablesNode)) {
            const CorlexObject object =
                named(deviceInterface().findCorlexObject(info.corlexObjectName), info.corlexObjectName);
            return named(object.findNetworkVariable(info.nvName), info.nvName);
        }
    }
    return named(deviceInterface().findNetworkVariable(info.nvName), info.nvName);
}

// The direction and the address fields, every read guarded. nv is empty when the NV
// could not be reached, which reads like a failing property.
void readFields(const DeviceFinder& device, const std::optional<NetworkVariable>& nv, NvTagInfo& info) {
    auto read = [&](auto member) -> std::optional<decltype(((*nv).*member)())> {
        if (!nv)
            return std::nullopt;
        return guarded([&] { return ((*nv).*member)(); });
    };

    const std::optional<qint32> direction = read(&NetworkVariable::direction);
    if (!direction || *direction == 1) {
        info.isOutput = true;
        info.nvSelector = QStringLiteral("FFFF");
    } else if (*direction == 0) {
        info.isOutput = false;
        if (const auto selector = read(&NetworkVariable::selector))
            info.nvSelector = selectorText(*selector);
    }

    if (!info.isElsewhere)
        return;

    if (const auto format = read(&NetworkVariable::dsFormatType))
        info.formatType = *format;
    if (const auto subnet = guarded([&] { return device().subnetId(); }))
        info.subnetId = numberText(*subnet);
    if (const auto node = guarded([&] { return device().nodeId(); }))
        info.nodeId = numberText(*node);

    // Each comparison reads the property anew, and a failing read takes the branch it was
    // compared for: an unreadable service type gives "AK".
    static const QString services[] = {QStringLiteral("AK"), QStringLiteral("UR"), QStringLiteral("UA")};
    for (int value = 0; value < 3; ++value) {
        const auto type = read(&NetworkVariable::serviceType);
        if (!type || *type == value) {
            info.service = services[value];
            break;
        }
    }

    info.priorityBit = flagBit(read(&NetworkVariable::priority));
    info.authenticationBit = flagBit(read(&NetworkVariable::authenticationFlag));
    info.syncBit = flagBit(read(&NetworkVariable::syncFlag));
    if (const auto index = read(&NetworkVariable::index))
        info.nvIndex = numberText(*index);
    info.ryValue = QStringLiteral("3");
    info.txValue = QStringLiteral("300");
    if (const auto snvt = read(&NetworkVariable::snvtId))
        info.snvtId = numberText(*snvt);
    if (const auto length = read(&NetworkVariable::length))
        info.nvLength = numberText(*length);
}

} // namespace

NvTagInfo getNvInfo(ObjectServer& server, const QString& networkName, bool elsewhere, const QString& nvPath) {
    NvTagInfo info;
    // Every access walks from the server anew, as the preview shows the network as it is now.
    const AllSubsystem fromServer = [&] { return allSubsystemOf(server, networkName); };
    int position = splitNames(fromServer, elsewhere, nvPath, info);
    std::optional<NetworkVariable> nv;
    try {
        const Subsystem all = fromServer();
        nv = findNv([&] { return deviceOf(all, info); }, nvPath, position, info, true);
    } catch (const objectserver::Error&) {
        // The preview shows what could be read; the NV's own fields read as failures.
    }
    readFields([&] { return deviceOf(fromServer(), info); }, nv, info);
    return info;
}

NvTagInfo getNvInfo(bool elsewhere, const QString& nvPath, const Subsystem& allSubsystem) {
    return PageNvLookup(elsewhere, allSubsystem)(nvPath);
}

struct PageNvLookup::State {
    bool elsewhere = false;
    // The page's "ALL" subsystem serves the subsystem probes and the device reads too: the user's
    // input waits while the lookup pass lets events run, so the network stays as it was opened, and
    // each walk from the server would cost a database round trip.
    Subsystem all;

    // The last path's names before its NV, and what they led to.
    QString parent; // empty when nothing is kept
    NvTagInfo names; // subsystem, device and object names
    std::optional<Device> device;
    std::optional<objectserver::Interface> deviceInterface;
    bool viaObject = false;
    std::optional<CorlexObject> object;
    // The NVs of the list the parent names, with their names. The sorted paths of one parent
    // mostly follow that list, so the search starts after the last one found; where two NVs share
    // a name, it starts from the top, since the first of them is the one a path means.
    std::vector<NetworkVariable> nvs;
    std::vector<QString> nvNames;
    bool distinctNames = false;
    size_t nextGuess = 0;

    // Every NV is listed twice (under its object and under the device's list of all NVs), and both
    // paths are near in the sorted list: the fields read for one serve its twin. Only one device's
    // NVs are kept, and only so many.
    const void* fieldsDevice = nullptr;
    std::vector<std::pair<const void*, NvTagInfo>> readNvs;
    static constexpr size_t readNvsKept = 512;

    void keepList(std::vector<NetworkVariable> list) {
        nvs = std::move(list);
        nvNames.clear();
        nvNames.reserve(nvs.size());
        for (const NetworkVariable& nv : nvs)
            nvNames.push_back(nv.name());
        std::vector<QStringView> sorted(nvNames.begin(), nvNames.end());
        std::sort(sorted.begin(), sorted.end());
        distinctNames = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
        nextGuess = 0;
    }

    // The first NV of the kept list with that name, as findNetworkVariable() gives it.
    std::optional<NetworkVariable> findKept(const QString& name) {
        const size_t n = nvs.size();
        const size_t from = distinctNames ? nextGuess : 0;
        for (size_t k = 0; k < n; ++k) {
            const size_t i = from + k < n ? from + k : from + k - n;
            if (nvNames[i] == name) {
                nextGuess = i + 1 < n ? i + 1 : 0;
                return nvs[i];
            }
        }
        return std::nullopt;
    }

    // readFields() of the NV on its device, or what an earlier read of the same NV gave.
    void fieldsOf(const Device& onDevice, const std::optional<NetworkVariable>& nv, NvTagInfo& info) {
        const DeviceFinder device = [&] { return onDevice; };
        if (!nv) {
            readFields(device, nv, info);
            return;
        }
        if (fieldsDevice != onDevice.node.get()) {
            fieldsDevice = onDevice.node.get();
            readNvs.clear();
        }
        const void* node = nv->node.get();
        for (const auto& [readNode, read] : readNvs) {
            if (readNode == node) {
                copyFields(read, info);
                return;
            }
        }
        readFields(device, nv, info);
        if (readNvs.size() < readNvsKept)
            readNvs.emplace_back(node, info);
    }

    static void copyFields(const NvTagInfo& from, NvTagInfo& to) {
        to.isOutput = from.isOutput;
        to.formatType = from.formatType;
        to.subnetId = from.subnetId;
        to.nodeId = from.nodeId;
        to.service = from.service;
        to.priorityBit = from.priorityBit;
        to.authenticationBit = from.authenticationBit;
        to.syncBit = from.syncBit;
        to.nvIndex = from.nvIndex;
        to.nvSelector = from.nvSelector;
        to.ryValue = from.ryValue;
        to.txValue = from.txValue;
        to.snvtId = from.snvtId;
        to.nvLength = from.nvLength;
    }
};

PageNvLookup::PageNvLookup(bool elsewhere, const Subsystem& allSubsystem)
    : m_state(std::make_shared<State>()) {
    m_state->elsewhere = elsewhere;
    m_state->all = allSubsystem;
}

NvTagInfo PageNvLookup::operator()(const QString& nvPath) const {
    State& kept = *m_state;
    // Where the NV's name starts: what comes before it leads to the same names every time.
    int nvStart = int(nvPath.size());
    QString nvName = parseBackwards(nvPath, nvPathSeparator, nvStart);
    const QStringView parent = nvStart > 0 ? QStringView(nvPath).first(nvStart) : QStringView();
    if (!parent.isEmpty() && parent == kept.parent) {
        NvTagInfo info;
        info.isElsewhere = kept.elsewhere;
        info.nvName = std::move(nvName);
        info.subsystemName = kept.names.subsystemName;
        info.deviceName = kept.names.deviceName;
        info.corlexObjectName = kept.names.corlexObjectName;
        std::optional<NetworkVariable> nv;
        try {
            // The system may have been closed since the list was kept: that fails as the search
            // through the server would.
            kept.deviceInterface->corlexObjectCount();
            nv = named(kept.findKept(info.nvName), info.nvName);
        } catch (const objectserver::Error& error) {
            throw NvLookupFailure{error.number(), error.description()};
        }
        kept.fieldsOf(*kept.device, nv, info);
        return info;
    }

    kept.parent.clear();
    NvTagInfo info;
    const AllSubsystem fromPage = [&] { return kept.all; };
    const int position = splitNames(fromPage, kept.elsewhere, nvPath, info);
    // The names lead to the same device every time, so it is walked to once.
    std::optional<Device> found;
    const DeviceFinder device = [&] {
        if (!found)
            found = deviceOf(kept.all, info);
        return *found;
    };
    std::optional<NetworkVariable> nv;
    int end = position; // where the names before the NV end
    try {
        nv = findNv(device, nvPath, end, info, false);
    } catch (const objectserver::Error& error) {
        throw NvLookupFailure{error.number(), error.description()};
    }
    if (found)
        kept.fieldsOf(*found, nv, info);
    else
        readFields(device, nv, info);
    // Kept only when every name came from before the NV's own, and the walk reached its end.
    if (found && !parent.isEmpty() && end > 0 && end <= nvStart + 2) {
        try {
            kept.names = info;
            kept.device = found;
            kept.deviceInterface = found->interface();
            kept.viaObject = kept.deviceInterface->corlexObjectCount() > 0 &&
                             info.corlexObjectName != QLatin1String(allNetworkVariablesNode);
            kept.object.reset();
            if (kept.viaObject)
                kept.object = named(kept.deviceInterface->findCorlexObject(info.corlexObjectName),
                                    info.corlexObjectName);
            kept.keepList(kept.viaObject ? kept.object->networkVariables().items()
                                         : kept.deviceInterface->networkVariables().items());
            kept.parent = parent.toString();
        } catch (const objectserver::Error&) {
            // Nothing is kept: the next path walks anew.
        }
    }
    return info;
}

} // namespace webpage
