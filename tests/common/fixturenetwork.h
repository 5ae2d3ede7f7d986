#pragma once
// A network description imported into a fresh database, its network and system open, for tests
// that look NVs up through the real object server.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <objectserver.h>

#include <memory>

#include "fixturedatabase.h"
#include "nvtaginfo.h"

inline QByteArray webpageTestData(const QString& name) {
    return testData(QStringLiteral("webpage/data/") + name);
}

class FixtureNetwork {
public:
    // Imports the description and opens networkName with its first system.
    FixtureNetwork(const QByteArray& json, const QString& networkName)
        : network(networkName) {
        databasePath = importFixture(dir, json);
        server = std::make_unique<objectserver::ObjectServer>(databasePath);
        server->open();
        objectserver::Network net = server->networks().item(networkName);
        net.open();
        objectserver::System system = net.systems().item(1);
        system.open();
    }

    objectserver::Subsystem allSubsystem() const {
        return server->networks().item(network).systems().item(1).subsystems().item(QStringLiteral("ALL"));
    }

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
    return QTest::toString(u'{' + fields.join(QStringLiteral("|")) + u'}');
}
} // namespace webpage
