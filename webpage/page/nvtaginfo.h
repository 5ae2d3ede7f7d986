#pragma once
// One NV's names, direction and address fields, looked up through the object server by its NV
// path. A plain value: no object-server handle survives the lookup.

#include <QString>

#include <memory>

namespace objectserver {
class ObjectServer;
class Subsystem;
} // namespace objectserver

namespace webpage {

inline constexpr const char* allNetworkVariablesNode = "[All Network Variables]";

struct NvTagInfo {
    QString subsystemName;
    QString deviceName;
    QString corlexObjectName;
    QString nvName;
    bool isElsewhere = false;
    bool isOutput = false;
    QString formatType;
    QString subnetId;
    QString nodeId;
    QString service;
    QString priorityBit;
    QString authenticationBit;
    QString syncBit;
    QString nvIndex;
    QString nvSelector;
    QString ryValue;
    QString txValue;
    QString snvtId;
    QString nvLength;

    bool operator==(const NvTagInfo&) const = default;
};

// The device or the NV of a path could not be reached while generating a page.
struct NvLookupFailure {
    qint32 number = 0;
    QString description;
};

// The preview's lookup: every access to the server is guarded and a failing one leaves its field
// as far as it was filled; never throws. networkName is the network in use (currentNetworkName);
// elsewhere is the location option "Elsewhere on the network".
NvTagInfo getNvInfo(objectserver::ObjectServer& server, const QString& networkName, bool elsewhere,
                    const QString& nvPath);

// The page generator's lookup: every walk starts from allSubsystem (the system's "ALL" subsystem,
// fetched once per page). Throws NvLookupFailure, with the server's number and description, when
// the device, its Corlex objects or the NV cannot be reached; the direction and address reads stay
// guarded.
NvTagInfo getNvInfo(bool elsewhere, const QString& nvPath, const objectserver::Subsystem& allSubsystem);

// getNvInfo(elsewhere, nvPath, allSubsystem) for a page's paths one after another: the paths of a
// page come sorted, so most share their names up to the NV with the path before, and the walk to
// that device and object is kept from it instead of made again. Only what was reached is kept; a
// walk that fails is made, and fails, anew for the next path. For one page's lookup pass only:
// the network must not change while it lasts. Copies share what they keep.
class PageNvLookup {
public:
    PageNvLookup(bool elsewhere, const objectserver::Subsystem& allSubsystem);
    NvTagInfo operator()(const QString& nvPath) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace webpage
