/*
 * Walks an open system's subsystems depth first and adds a node to the view's tree sink for each
 * subsystem, device, Corlex object and NV, while moving the Subsystems, Devices and NVs bars and
 * labels. buildNetworkTree resets the per-scan state and calls addSubsystemToTree for each
 * top-level subsystem. It catches failures so that one failure ends only that subsystem, and
 * noteFailure keeps the first database failure for databaseFailure(). letEventsRun is called
 * between steps and throttles view.processEvents through m_sinceEvents. Device and object keys
 * come from counters shared by every scan.
 */
#include "networktreescan.h"

#include <QCoreApplication>

#include <objectserver.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
// For the whole process: keys of earlier scans are never handed out again.
qint32 g_deviceKeyCounter = 0;
qint32 g_objectKeyCounter = 0;

// A number written as text with the sign place of a non-negative number left blank.
QString signedText(qint32 number) {
    // For example, -5 gives "-5" and 7 gives " 7", so deviceKey(7) is " 7x".
    return number < 0 ? QString::number(number) : u' ' + QString::number(number);
}

// letEventsRun skips processEvents while fewer than this many milliseconds have passed since it
// last ran them.
constexpr qint64 repaintIntervalMs = 10;
} // namespace

NetworkTreeScan::NetworkTreeScan(OpeningView& view)
    : m_view(view) {}

qint32 NetworkTreeScan::deviceKeyCounter() {
    return g_deviceKeyCounter;
}
qint32 NetworkTreeScan::objectKeyCounter() {
    return g_objectKeyCounter;
}
// The suffixes x, y and z keep the three kinds apart in the sink's single key space: device 4,
// object 4 and all-NV 4 are " 4x", " 4y" and " 4z".
QString NetworkTreeScan::deviceKey(qint32 number) {
    return signedText(number) + u'x';
}
QString NetworkTreeScan::objectKey(qint32 number) {
    return signedText(number) + u'y';
}
QString NetworkTreeScan::allNvKey(qint32 number) {
    return signedText(number) + u'z';
}
int NetworkTreeScan::progressPercent(qint32 done, qint32 total) {
    if (total <= 0)
        return 100;
    // For example, 2 of 3 gives floor(66.67) = 66, and 5 of 3 gives 166, which is clamped to 100.
    const double value = std::floor(double(done) / double(total) * 100.0);
    return int(std::clamp(value, 0.0, 100.0));
}

QString NetworkTreeScan::allNvText() {
    return QStringLiteral("[All Network Variables]");
}

void NetworkTreeScan::resetCounters() {
    m_tavikCount = 0;
    m_subsystemsDone = 0;
    m_subsystemTotal = 0;
}

void NetworkTreeScan::letEventsRun() {
    // An invalid timer (as after buildNetworkTree) always lets events run; start() then restarts
    // the interval.
    if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < repaintIntervalMs)
        return;
    m_view.processEvents();
    m_sinceEvents.start();
}

void NetworkTreeScan::noteFailure(const std::exception& failure) {
    // Only objectserver::Error with a database-failure number is recorded, and only the first one;
    // the sink's key errors and other exceptions are dropped.
    const auto* error = dynamic_cast<const objectserver::Error*>(&failure);
    if (error && objectserver::errors::isDatabaseFailure(error->number()) && !m_databaseFailure)
        m_databaseFailure = error->description();
}

void NetworkTreeScan::buildNetworkTree(const objectserver::System& system) {
    // Every step goes on after a failure, as the opening does around it.
    m_databaseFailure.reset();
    qint32 count = 0;
    objectserver::Collection<objectserver::Subsystem> subsystems;
    try {
        subsystems = system.subsystems();
        count = subsystems.count();
    } catch (const std::exception& failure) {
        noteFailure(failure);
        count = 0;
    }
    try {
        // The progress total is the first subsystem's own subsystem count less 3, not count; when
        // that read fails the total is 0, which progressPercent shows as 100.
        m_subsystemTotal = subsystems.item(1).subsystems().count() - 3;
    } catch (const std::exception& failure) {
        noteFailure(failure);
        m_subsystemTotal = 0;
    }
    m_subsystemsDone = 0;
    m_tavikOnly = m_view.tavikLocationSelected();
    m_tavikCount = 0;
    // Invalidating makes the first letEventsRun of this scan process events at once.
    m_sinceEvents.invalidate();

    // With 2 or fewer subsystems nothing is scanned.
    for (qint32 j = 3; j <= count; ++j) {
        try {
            addSubsystemToTree(subsystems.item(j), true);
        } catch (const std::exception& failure) {
            // The rest of this top-level subsystem stays out of the tree.
            noteFailure(failure);
        }
    }
}

void NetworkTreeScan::addSubsystemToTree(const objectserver::Subsystem& subsystem, bool topLevel) {
    NetworkTreeSink& tree = m_view.treeSink();

    letEventsRun();
    const QString name = subsystem.name();
    // A subsystem's name is also its key and its children's relativeKey, so a repeated name makes
    // the sink throw and ends the current top-level subsystem.
    tree.addNode(topLevel ? QString() : subsystem.parent().name(), name, name);

    ++m_subsystemsDone;
    m_view.setBar(OpeningView::Bar::Subsystems,
                  m_tavikOnly ? 100 : progressPercent(m_subsystemsDone, m_subsystemTotal));
    m_view.setLabel(OpeningView::Label::Subsystems,
                    QCoreApplication::translate("NetworkTreeScan", "Processing subsystem: %1").arg(name));
    letEventsRun();

    const auto devices = subsystem.appDevices();
    const qint32 deviceCount = devices.count();
    for (qint32 j = 1; j <= deviceCount; ++j) {
        const objectserver::Device& device = devices.item(j);
        letEventsRun();
        m_view.setBar(OpeningView::Bar::Devices, progressPercent(j, deviceCount));
        const QString deviceName = device.name();
        m_view.setLabel(
            OpeningView::Label::Devices,
            QCoreApplication::translate("NetworkTreeScan", "Processing device: %1").arg(deviceName));
        letEventsRun();

        // Non-Tavik devices are skipped after their progress is shown and before a key number is
        // spent.
        if (m_tavikOnly && device.programId() != QLatin1String(objectserver::TavikProgramId))
            continue;
        if (m_tavikOnly)
            ++m_tavikCount;

        // A key number is spent when it is handed out, so a failure further down this branch never
        // leaves it to a later device whose node would then be refused.
        const QString deviceNodeKey = deviceKey(g_deviceKeyCounter++);
        tree.addNode(name, deviceNodeKey, deviceName);

        const objectserver::Interface deviceInterface = device.interface();
        const auto addNvs = [&](const objectserver::Collection<objectserver::NetworkVariable>& nvs,
                                const QString& parentKey, bool showProgress) {
            const qint32 n = nvs.count();
            for (qint32 k = 1; k <= n; ++k) {
                letEventsRun();
                if (showProgress)
                    m_view.setBar(OpeningView::Bar::NVs, progressPercent(k, n));
                tree.addNode(parentKey, QString(), nvs.item(k).name());
            }
        };

        // In Tavik-only mode the device's NVs hang straight under the device, with no object
        // nodes.
        if (m_tavikOnly) {
            addNvs(deviceInterface.networkVariables(), deviceNodeKey, true);
            continue;
        }
        const auto objects = deviceInterface.corlexObjects();
        const qint32 objectCount = objects.count();
        // Each object gets a node with its NVs, then one all-NV node under the device holds the
        // interface's NVs without moving the NV bar.
        if (objectCount > 0) {
            for (qint32 l = 1; l <= objectCount; ++l) {
                const objectserver::CorlexObject& object = objects.item(l);
                letEventsRun();
                const QString objectNodeKey = objectKey(g_objectKeyCounter++);
                tree.addNode(deviceNodeKey, objectNodeKey, object.name());
                addNvs(object.networkVariables(), objectNodeKey, true);
            }
            letEventsRun();
            // The all-NV node takes the number the next object would get, without spending it.
            const QString allNodeKey = allNvKey(g_objectKeyCounter);
            // The z suffix keeps this key apart from the y key that the same number later gets.
            tree.addNode(deviceNodeKey, allNodeKey, allNvText());
            addNvs(deviceInterface.networkVariables(), allNodeKey, false);
        } else {
            addNvs(deviceInterface.networkVariables(), deviceNodeKey, true);
        }
    }

    const auto nested = subsystem.subsystems();
    const qint32 nestedCount = nested.count();
    // Nested subsystems come after the devices and recurse, so the depth follows the nesting.
    for (qint32 m = 1; m <= nestedCount; ++m) {
        letEventsRun();
        addSubsystemToTree(nested.item(m), false);
    }
}
