// Finding items by name: through a collection's item(name) and through the handles' find
// operations, on short lists (compared one by one) and on long ones (through an index made on the
// first search). Both must give the first of equal names and fail exactly as item(name) always has.

#include "objectserver.h"
#include "testdatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace objectserver;

namespace {

// One subsystem holding `count` devices, and one device holding `count` NVs and `count` objects;
// the names repeat after half the list, so each name is held twice and the node id (for devices)
// or the index (for NVs) tells the first from the second.
QByteArray network(int count) {
    QJsonArray devices;
    QJsonArray nvs;
    QJsonArray objects;
    QJsonArray subsystems;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("n%1").arg(i % (count / 2));
        devices.append(QJsonObject{{"name", name}, {"nodeId", i}});
        nvs.append(QJsonObject{{"name", name}, {"index", i}});
        objects.append(QJsonObject{{"name", name}, {"nvs", QJsonArray{name}}});
        subsystems.append(
            QJsonObject{{"name", name}, {"devices", QJsonArray{QJsonObject{{"name", "d"}, {"nodeId", i}}}}});
    }
    devices.append(QJsonObject{{"name", "Host"}, {"nvs", nvs}, {"objects", objects}});
    const QJsonObject top{{"name", "Top"}, {"devices", devices}, {"subsystems", subsystems}};
    const QJsonObject net{{"name", "N"}, {"subsystems", QJsonArray{top}}};
    return QJsonDocument(QJsonObject{{"networks", QJsonArray{net}}}).toJson();
}

} // namespace

class TestNameLookup : public QObject {
    Q_OBJECT
private slots:
    void firstOfEqualNames_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("short lists") << 6;
        QTest::newRow("long lists") << 80;
    }
    void firstOfEqualNames() {
        QFETCH(int, count);
        TestDatabase db(network(count));
        ObjectServer server(db.path);
        server.open();
        Network net = server.networks().item(QStringLiteral("N"));
        net.open();
        System system = net.systems().item(1);
        system.open();
        const Subsystem all = system.subsystems().item(QStringLiteral("ALL"));
        const Subsystem top = all.subsystems().item(QStringLiteral("Top"));
        const QString last = QStringLiteral("n%1").arg(count / 2 - 1);

        // Subsystems through "ALL": the first "nK" is the K-th below Top.
        QCOMPARE(all.subsystems().item(last).appDevices().item(1).nodeId(), count / 2 - 1);
        QCOMPARE(all.findSubsystem(last)->appDevices().item(1).nodeId(), count / 2 - 1);
        QCOMPARE(all.findSubsystem(QStringLiteral("Top"))->name(), QStringLiteral("Top"));

        QCOMPARE(top.appDevices().item(last).nodeId(), count / 2 - 1);
        QCOMPARE(top.findAppDevice(last)->nodeId(), count / 2 - 1);
        const Interface host = top.findAppDevice(QStringLiteral("Host"))->interface();
        QCOMPARE(host.corlexObjectCount(), count);
        QCOMPARE(host.networkVariables().item(last).index(), count / 2 - 1);
        QCOMPARE(host.findNetworkVariable(last)->index(), count / 2 - 1);
        // An object's NV is the device's first of that name.
        QCOMPARE(host.findCorlexObject(last)->findNetworkVariable(last)->index(), count / 2 - 1);
        QCOMPARE(host.corlexObjects().item(last).networkVariables().item(last).index(), count / 2 - 1);

        // Names differ in case only: no match, and the same failure as ever from item(name).
        const QString missing = QStringLiteral("N0");
        QVERIFY(!all.findSubsystem(missing));
        QVERIFY(!top.findAppDevice(missing));
        QVERIFY(!host.findNetworkVariable(missing));
        QVERIFY(!host.findCorlexObject(missing));
        for (const auto& failing : std::initializer_list<std::function<void()>>{
                 [&] { all.subsystems().item(missing); }, [&] { top.appDevices().item(missing); },
                 [&] { host.networkVariables().item(missing); },
                 [&] { host.corlexObjects().item(missing); }}) {
            QCOMPARE(errorOf(failing, errors::UnknownName),
                     QStringLiteral("The collection holds no item named 'N0'."));
        }

        // A closed system is a failure, not a miss.
        system.close();
        QVERIFY(errorOf([&] { all.findSubsystem(last); }, errors::SystemClosed)
                    .contains(QStringLiteral("not open")));
        QVERIFY(errorOf([&] { host.findNetworkVariable(last); }, errors::SystemClosed)
                    .contains(QStringLiteral("not open")));
    }
};

QTEST_GUILESS_MAIN(TestNameLookup)
#include "tst_namelookup.moc"
