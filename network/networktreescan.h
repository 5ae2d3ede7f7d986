#pragma once
// The scan of an open system into the NV tree: subsystems, devices, Corlex objects and NVs, added
// to the view's tree sink node by node while the opening page shows the progress.

#include <QElapsedTimer>
#include <QString>

#include <optional>

#include "openingview.h"

namespace objectserver {
class System;
class Subsystem;
} // namespace objectserver

class NetworkTreeScan {
public:
    explicit NetworkTreeScan(OpeningView& view);

    // Scans item 3 onwards of the system's subsystems (items 1 and 2 are built-ins). A failure inside
    // one top-level subsystem ends that subsystem only; nothing is reported.
    void buildNetworkTree(const objectserver::System& system);
    // Adds the subsystem with everything below it. Throws on any failure.
    void addSubsystemToTree(const objectserver::Subsystem& subsystem, bool topLevel);

    // The first failure of the database itself (damaged, unreadable, busy) during the last scan. The
    // scan goes past what a network does not hold, but a tree cut short by a failing database must
    // not pass for a whole one.
    const std::optional<QString>& databaseFailure() const { return m_databaseFailure; }

    bool tavikOnly() const { return m_tavikOnly; }
    qint32 tavikCount() const { return m_tavikCount; }
    qint32 subsystemsDone() const { return m_subsystemsDone; }
    qint32 subsystemTotal() const { return m_subsystemTotal; }
    // Zeroes the counters of the last scan; an opening that fails before its scan must not leave
    // the previous network's Tavik count behind.
    void resetCounters();

    // Key numbers already handed out in this process; they only grow, across every scan.
    static qint32 deviceKeyCounter();
    static qint32 objectKeyCounter();

    // Node texts and keys.
    static QString deviceKey(qint32 number); // " 0x"
    static QString objectKey(qint32 number); // " 0y"
    static QString allNvKey(qint32 number);  // " 0z"
    static QString allNvText();              // "[All Network Variables]"

    // The integer part of done / total x 100, kept within the bars' 0..100; a total of 0 or less
    // (nothing to measure against) counts as complete.
    static int progressPercent(qint32 done, qint32 total);

    // Where the scan (and the reading of the network before it) lets window events run: at most
    // about once every 10 ms of work.
    void letEventsRun();

private:
    void noteFailure(const std::exception& failure);

    OpeningView& m_view;
    QElapsedTimer m_sinceEvents;
    std::optional<QString> m_databaseFailure;
    bool m_tavikOnly = false;
    qint32 m_tavikCount = 0;
    qint32 m_subsystemsDone = 0;
    qint32 m_subsystemTotal = 0;
};
