/*
 * Builds a throwaway object-server database from a JSON network description and formats NvTagInfo
 * records for test output. FixtureNetwork's constructor imports the description into a temporary
 * folder, then opens the server, the named network and that network's first system, strictly in
 * that order. allSubsystem later walks the same network and system chain to reach the subsystem
 * named ALL. Every setup failure ends the whole run through qFatal instead of failing a single
 * test.
 */
#pragma once
// A network description imported into a fresh database, its network and system open, for tests
// that look NVs up through the real object server.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <objectserver.h>

#include <memory>

#include "nvtaginfo.h"

// A file that cannot be opened stops the process, so later tests never run on empty data.
inline QByteArray webpageTestData(const QString& name) {
    QFile file(QStringLiteral(SKETRA_SOURCE_DIR "/tests/webpage/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return file.readAll();
}

class FixtureNetwork {
public:
    // Imports the description and opens networkName with its first system.
    FixtureNetwork(const QByteArray& json, const QString& networkName)
        : network(networkName) {
        if (!dir.isValid())
            qFatal("no temporary folder");
        databasePath = dir.filePath(QStringLiteral("network.db"));
        // The import writes the database file that the server created next opens, so it must
        // succeed first.
        const objectserver::ImportResult imported = objectserver::importDescription(databasePath, json);
        if (!imported.ok)
            qFatal("fixture import failed: %s", qPrintable(imported.error));
        server = std::make_unique<objectserver::ObjectServer>(databasePath);
        server->open();
        objectserver::Network net = server->networks().item(networkName);
        net.open();
        // System 1 is the one allSubsystem reads too, so lookups and setup use the same system.
        objectserver::System system = net.systems().item(1);
        system.open();
    }

    objectserver::Subsystem allSubsystem() const {
        return server->networks().item(network).systems().item(1).subsystems().item(QStringLiteral("ALL"));
    }

    // Members are destroyed in reverse order, so the server goes before the folder holding its
    // database is removed.
    QTemporaryDir dir;
    QString databasePath;
    QString network;
    std::unique_ptr<objectserver::ObjectServer> server;
};

namespace webpage {
// Lets QCOMPARE show both records when they differ.
inline char* toString(const NvTagInfo& info) {
    const QStringList fields{info.subsystemName,
                             info.deviceName,
                             info.corlexObjectName,
                             info.nvName,
                             info.isElsewhere ? QStringLiteral("elsewhere") : QStringLiteral("tavik"),
                             info.isOutput ? QStringLiteral("output") : QStringLiteral("input"),
                             info.formatType,
                             info.subnetId,
                             info.nodeId,
                             info.service,
                             info.priorityBit,
                             info.authenticationBit,
                             info.syncBit,
                             info.nvIndex,
                             info.nvSelector,
                             info.ryValue,
                             info.txValue,
                             info.snvtId,
                             info.nvLength};
    // QTest::toString returns a heap copy that QTest frees after printing the braced, bar-joined
    // fields.
    return QTest::toString(u'{' + fields.join(QStringLiteral("|")) + u'}');
}
} // namespace webpage
