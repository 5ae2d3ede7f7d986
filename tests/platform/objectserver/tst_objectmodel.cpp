// The object model read through a real database file and from the run's site server, each case
// over both stores: collections, the subsystem tree with its built-ins, every property and its
// "not held" failure, open states, settings, component applications, the change event; and the
// file's own matters: values other tools wrote, files that are not network databases, the global
// database's place.

#include "environmentguard.h"
#include "networkgenerator.h"
#include "objectserver.h"
#include "siteserver.h"
#include "testdatabase.h"
#include "testserver.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>

using namespace objectserver;

namespace {

// Two networks: "Plant" and "Remote Site", which is attached in other mode and holds nothing else.
// Several names repeat on purpose so that lookup by name must give the first one: "nviA" twice on
// Gateway, and "Floor 1" under Building and under Yard. Room's program id is Gateway's in lower
// case. nvoB holds only a name and a direction, and Room only a name and a program id, so their
// other properties are the "not held" cases. The two interface names feed networkInterfaces().
const QByteArray fixture = R"({
  "networkInterfaces": ["FW1", "Internet"],
  "networks": [
    { "name": "Plant",
      "subsystems": [
        { "name": "Building",
          "devices": [
            { "name": "Gateway", "programId": "8F02C5A1B3E7D946", "subnetId": 1, "nodeId": 2,
              "nvs": [
                { "name": "nviA", "direction": 0, "selector": 16383, "formatType": "temp_p", "serviceType": 1,
                  "priority": true, "authentication": "maybe", "sync": 3, "index": 0, "snvtId": 105, "length": 2 },
                { "name": "nvoB", "direction": 7 },
                { "name": "nviA", "direction": 1, "priority": false }
              ],
              "objects": [ { "name": "Block", "nvs": ["nvoB", "nviA"] }, { "name": "Empty", "nvs": [] } ] }
          ],
          "subsystems": [
            { "name": "Floor 1", "devices": [ { "name": "Room", "programId": "8f02c5a1b3e7d946" } ],
              "subsystems": [ { "name": "Wing" } ] }
          ] },
        { "name": "Yard", "subsystems": [ { "name": "Floor 1" } ] }
      ] },
    { "name": "Remote Site", "attachedInOtherMode": true }
  ]
})";

// Keeps the collection's own order, built-ins included, so a test can compare a whole ordering at
// once.
QStringList names(const Collection<Subsystem>& subsystems) {
    QStringList result;
    for (const Subsystem& s : subsystems.items())
        result.append(s.name());
    return result;
}

// One network database in the store the case runs over: a file, or a database of its own on the
// site server.
class Store {
public:
    // Reads the global "onServer" column, so a Store can only be built while a test function runs
    // under initTestCase_data's rows. An empty json leaves the database without content, for cases
    // that fill it through generate().
    explicit Store(const QByteArray& json = {}) {
        QFETCH_GLOBAL(bool, onServer);
        if (onServer)
            m_server = std::make_unique<testserver::Database>();
        else
            m_file = std::make_unique<TestDatabase>();
        if (!json.isEmpty())
            import(json);
    }

    // Exactly one of m_file and m_server is set, so either one tells which store this is.
    bool onServer() const { return m_server != nullptr; }
    // Each call gives a new, separate instance, and open states belong to one instance. That is
    // what lets tests compare two servers on one database.
    std::unique_ptr<ObjectServer> makeServer() const {
        return m_server ? std::make_unique<ObjectServer>(m_server->server(), siteServers())
                        : std::make_unique<ObjectServer>(m_file->path);
    }
    // A fixture that does not import makes every case meaningless, so the run stops outright
    // instead of failing case by case.
    void import(const QByteArray& json) const {
        const ImportResult result =
            m_server ? importDescription(m_server->server(), json) : importDescription(m_file->path, json);
        if (!result.ok)
            qFatal("the fixture does not import: %s", qPrintable(result.error));
    }
    // Unlike import(), a failure is handed back for the caller to check.
    ImportResult generate(const GenerateOptions& options) const {
        return m_server ? generateNetwork(m_server->server(), options)
                        : generateNetwork(m_file->path, options);
    }
    // How the tools are told where this database is.
    QStringList toolArguments() const {
        // These arguments go first, before the tool's command and its own arguments.
        return m_server ? QStringList{QStringLiteral("--server"), m_server->conninfo}
                        : QStringList{QStringLiteral("--database"), m_file->path};
    }
    // Empty on the server store. Only FILE_ONLY cases use it.
    QString path() const { return m_file ? m_file->path : QString(); }
    // On the server there is no database folder, so the scratch directory gives files such as
    // "annex.json" a place all the same.
    QString folder() const { return m_file ? m_file->dir.path() : m_scratch.path(); }

private:
    std::unique_ptr<TestDatabase> m_file;
    std::unique_ptr<testserver::Database> m_server;
    // Made for every Store, but read only through folder() when the store is on the server.
    QTemporaryDir m_scratch;
};

// The do/while(false) makes the macro one statement. QSKIP returns from the enclosing function, so
// the macro must stand in the test slot itself, not in a helper it calls.
#define FILE_ONLY(why)                                                                                       \
    do {                                                                                                     \
        QFETCH_GLOBAL(bool, onServer);                                                                       \
        if (onServer)                                                                                        \
            QSKIP(why);                                                                                      \
    } while (false)

} // namespace

class TestObjectModel : public QObject {
    Q_OBJECT

private:
    // Rebuilt for every test in init(), so writes such as component apps and imports never reach
    // the next case.
    std::unique_ptr<Store> m_db;
    std::unique_ptr<ObjectServer> m_server;

    // Opening goes network, then system, because a system refuses to open while its network is
    // closed. Systems are counted from 1.
    System openPlant() {
        Network plant = m_server->networks().item(QStringLiteral("Plant"));
        plant.open();
        System system = plant.systems().item(1);
        system.open();
        return system;
    }

private slots:
    // Global data: every test function runs once per row, first on a file, then on the site
    // server.
    void initTestCase_data() {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    // The server is opened here, but no network is. Each test opens what it needs.
    void init() {
        m_db = std::make_unique<Store>(fixture);
        m_server = m_db->makeServer();
        m_server->open();
    }
    // The server goes first so that no instance is left pointing at a database the store is taking
    // away.
    void cleanup() {
        m_server.reset();
        m_db.reset();
    }

    // Indexes run from 1 to count, so with two networks 0, 3 and -1 all fail. Name lookup is
    // case-sensitive: "plant" is unknown.
    void networksByIndexAndName() {
        const Collection<Network> networks = m_server->networks();
        QCOMPARE(networks.count(), 2);
        QCOMPARE(networks.item(1).name(), QStringLiteral("Plant"));
        QCOMPARE(networks.item(2).name(), QStringLiteral("Remote Site"));
        QCOMPARE(networks.item(QStringLiteral("Remote Site")).networkId, networks.item(2).networkId);
        QCOMPARE(networks.item(1).systems().count(), 1);
        QCOMPARE(errorOf([&] { networks.item(QStringLiteral("plant")); }, errors::UnknownName),
                 QStringLiteral("The collection holds no item named 'plant'."));
        for (int index : {0, 3, -1})
            QVERIFY(errorOf([&] { networks.item(index); }, errors::IndexOutOfRange)
                        .contains(QStringLiteral("out of range")));
    }

    // A large tree is read in one go; the reader is called back now and then, and a tree asked
    // for from inside that call is refused while none has been read, never read twice at once.
    void readingCallsBackAndRefusesNesting() {
        // No fixture: the database starts empty and generate() fills it.
        const Store db;
        QVERIFY(db.generate({QStringLiteral("Big"), 4, 0, 20, 2, 200, 0}).ok);
        const std::unique_ptr<ObjectServer> opened = db.makeServer();
        ObjectServer& server = *opened;
        server.open();
        Network net = server.networks().item(QStringLiteral("Big"));
        net.open();
        System system = net.systems().item(1);
        system.open();
        int calls = 0;
        QStringList nested;
        // Every call tries to read the same tree from inside the reading. The DatabaseFailure text
        // is collected each time, and errorOf is expected to report a failure for every attempt.
        server.setWhileReading([&] {
            ++calls;
            nested.append(errorOf([&] { system.subsystems().count(); }, errors::DatabaseFailure));
        });
        const Collection<Subsystem> top = system.subsystems();
        // The bound is only a lower one, because how often the reader calls back is not fixed.
        QVERIFY2(calls >= 4, qPrintable(QString::number(calls))); // 16,000 NV rows and more
        // One refused attempt per call shows that every nested read failed, not only the first.
        QCOMPARE(nested.size(), calls);
        QVERIFY2(nested.first().contains(u"still being read"), qPrintable(nested.first()));
        // The two built-ins, ALL and Unassigned, come first, then the four generated top-level
        // subsystems.
        QCOMPARE(top.count(), 2 + 4);
        QCOMPARE(top.item(3).appDevices().item(1).interface().networkVariables().count(), 200);

        // Read once, asked again: no second reading, no call.
        calls = 0;
        // The tree is kept after the first reading, so asking again reads nothing and the callback
        // stays silent.
        QCOMPARE(system.subsystems().count(), 6);
        QCOMPARE(calls, 0);
        // The callback captures locals by reference, so it is cleared before any later read could
        // call into them.
        server.setWhileReading({});
    }

    void subsystemTreeWithBuiltIns() {
        const System system = openPlant();
        const Collection<Subsystem> top = system.subsystems();
        // Built-ins lead, then the real top-level subsystems in the order the description gave
        // them.
        QCOMPARE(names(top), QStringList({"ALL", "Unassigned", "Building", "Yard"}));

        // ALL's list holds every real subsystem depth first (Building, Floor 1, Wing, Yard, Floor
        // 1) and then the three built-ins: 8 - 3 = 5.
        const Collection<Subsystem> all = top.item(1).subsystems();
        // The tree scan takes its subsystem total as this count minus 3: five real subsystems.
        QCOMPARE(all.count() - 3, 5);
        QCOMPARE(names(all), QStringList({"Building", "Floor 1", "Wing", "Yard", "Floor 1", "ALL",
                                          "Unassigned", "Infrastructure"}));
        // Two subsystems are named "Floor 1"; the first in ALL's order is Building's, which holds
        // Room.
        QCOMPARE(all.item(QStringLiteral("Floor 1")).parent().name(), QStringLiteral("Building"));
        QCOMPARE(all.item(QStringLiteral("Wing")).parent().name(), QStringLiteral("Floor 1"));
        QCOMPARE(all.item(QStringLiteral("Floor 1")).appDevices().item(1).name(), QStringLiteral("Room"));
        // ALL inside ALL gives the same whole list again: 8 items.
        QCOMPARE(all.item(QStringLiteral("ALL")).subsystems().count(), all.count());

        const Subsystem building = top.item(3);
        QCOMPARE(names(building.subsystems()), QStringList({"Floor 1"}));
        QCOMPARE(building.appDevices().count(), 1);
        // The four are ALL, Unassigned, Infrastructure (the last of ALL's list) and a top-level
        // real subsystem. None has an enclosing subsystem, so parent() fails with the subsystem's
        // name rather than returning something empty.
        for (const Subsystem& s : {top.item(1), top.item(2), all.item(all.count()), building}) {
            QCOMPARE(errorOf([&] { s.parent(); }, errors::PropertyNotHeld),
                     QStringLiteral("The subsystem '%1' has no enclosing subsystem.").arg(s.name()));
        }
        // all.count() - 0, - 1 and - 2 are Infrastructure, Unassigned and ALL, the three built-ins
        // at the end of the list. None holds devices.
        for (int builtIn : {0, 1, 2})
            QCOMPARE(all.item(all.count() - builtIn).appDevices().count(), 0);
    }

    // Real subsystems named like the built-ins come before them in ALL's list, so item(name),
    // which gives the first match, finds the real ones.
    void realSubsystemNamedLikeBuiltInIsFoundThroughAll() {
        const Store db(R"({"networks": [{"name": "Depot", "subsystems": [
            {"name": "Unassigned", "devices": [{"name": "Pump"}]},
            {"name": "Infrastructure", "subsystems": [{"name": "ALL", "devices": [{"name": "Fan"}]}]}]}]})");
        const std::unique_ptr<ObjectServer> opened = db.makeServer();
        ObjectServer& server = *opened;
        server.open();
        Network depot = server.networks().item(QStringLiteral("Depot"));
        depot.open();
        System system = depot.systems().item(1);
        system.open();
        const Collection<Subsystem> all = system.subsystems().item(1).subsystems();
        // Three real subsystems plus the three built-ins: 6 - 3 = 3.
        QCOMPARE(all.count() - 3, 3);
        QCOMPARE(all.item(QStringLiteral("Unassigned")).appDevices().item(1).name(), QStringLiteral("Pump"));
        QCOMPARE(all.item(QStringLiteral("ALL")).appDevices().item(1).name(), QStringLiteral("Fan"));
        QCOMPARE(all.item(QStringLiteral("Infrastructure")).subsystems().count(), 1);
    }

    void deviceAndNvProperties() {
        const Collection<Subsystem> all = openPlant().subsystems().item(1).subsystems();
        // Building holds only Gateway directly; Room sits one level down under Floor 1.
        const Device gateway =
            all.item(QStringLiteral("Building")).appDevices().item(QStringLiteral("Gateway"));
        QCOMPARE(gateway.programId(), QString::fromLatin1(TavikProgramId));
        QCOMPARE(gateway.subnetId(), 1);
        QCOMPARE(gateway.nodeId(), 2);

        const Collection<NetworkVariable> nvs = gateway.interface().networkVariables();
        QCOMPARE(nvs.count(), 3);
        // Its values are the first "nviA"'s; the third NV, also "nviA", has direction 1.
        const NetworkVariable a = nvs.item(QStringLiteral("nviA")); // first of two equal names
        QCOMPARE(a.direction(), 0);
        QCOMPARE(a.selector(), 16383);
        QCOMPARE(a.dsFormatType(), QStringLiteral("temp_p"));
        QCOMPARE(a.serviceType(), 1);
        QCOMPARE(a.index(), 0);
        QCOMPARE(a.snvtId(), 105);
        QCOMPARE(a.length(), 2);
        // Flags come back with their JSON type, so that a boolean reads as "True"/"False".
        QCOMPARE(a.priority().typeId(), QMetaType::Bool);
        QCOMPARE(a.priority().toBool(), true);
        QCOMPARE(nvs.item(3).priority().typeId(), QMetaType::Bool);
        QCOMPARE(nvs.item(3).priority().toBool(), false);
        QCOMPARE(a.authenticationFlag().typeId(), QMetaType::QString);
        QCOMPARE(a.authenticationFlag().toString(), QStringLiteral("maybe"));
        // The number 3 is read back as text through toString(), since the flag is not forced to
        // one type.
        QCOMPARE(a.syncFlag().toString(), QStringLiteral("3"));
        // A direction of 7 comes back as written; it is not limited to 0 and 1.
        QCOMPARE(nvs.item(2).direction(), 7);

        const Collection<CorlexObject> objects = gateway.interface().corlexObjects();
        QCOMPARE(objects.count(), 2);
        // An object's NVs follow the object's own list, nvoB then nviA, not the device's order.
        const Collection<NetworkVariable> blockNvs = objects.item(QStringLiteral("Block")).networkVariables();
        QCOMPARE(blockNvs.count(), 2);
        QCOMPARE(blockNvs.item(1).name(), QStringLiteral("nvoB"));
        // "nviA" in the object resolves to the device's first NV of that name, whose direction is
        // 0, not to the third.
        QCOMPARE(blockNvs.item(2).direction(), 0); // the object names the device's first "nviA"
        // "Empty" lists no NVs, so its collection is empty.
        QCOMPARE(objects.item(2).networkVariables().count(), 0);
    }

    // A file written by another tool may leave gaps between ids: each row is still found. (Values
    // no import writes are refused: tst_damagedrows.)
    void rowsPastGapsInTheIdsAreFound() {
        // The ids are rewritten directly in the file, which only the file store allows.
        FILE_ONLY("the server's ids are its own");
        {
            // A connection of its own, under its own name, so it cannot clash with the server's.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(m_db->path());
            // The inner block ends db and q before removeDatabase, because Qt warns while a
            // connection to a named database is still in use.
            QVERIFY(db.open());
            QSqlQuery q(db);
            // The first statement moves the second "nviA" 1000 ids up, leaving a gap. The second
            // links that moved NV to "Empty" at position 0.
            for (const char* statement :
                 {"UPDATE nv SET id = id + 1000 WHERE id = (SELECT max(id) FROM nv WHERE name = 'nviA')",
                  "INSERT INTO object_nv (object_id, position, nv_id) SELECT o.id, 0, max(nv.id)"
                  " FROM corlex_object o, nv WHERE o.name = 'Empty'"})
                QVERIFY2(q.exec(QLatin1String(statement)), qPrintable(q.lastError().text()));
        }
        // Removed only now, after the handles in the block have gone out of scope.
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));

        const Device gateway = openPlant()
                                   .subsystems()
                                   .item(1)
                                   .subsystems()
                                   .item(QStringLiteral("Building"))
                                   .appDevices()
                                   .item(1);
        // The NV moved past a gap is still its device's third and the object's one.
        const Collection<NetworkVariable> moved =
            gateway.interface().corlexObjects().item(QStringLiteral("Empty")).networkVariables();
        // Direction 1 marks the moved row as the device's second "nviA", not the first.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.item(1).direction(), 1);
        // Past the gap, the moved row is still found as the device's third NV by index.
        QCOMPARE(gateway.interface().networkVariables().item(3).priority().toBool(), false);
    }

    void propertiesNotHeld_data() {
        // Each row reads one property, either of the NV nvoB or of the device Room, and names the
        // text expected when it is missing.
        QTest::addColumn<std::function<void(const NetworkVariable&, const Device&)>>("read");
        QTest::addColumn<QString>("description");
        using F = std::function<void(const NetworkVariable&, const Device&)>;
        // nvoB holds only a name and a direction, so every other NV property it is asked for is
        // not held.
        const QString nv = QStringLiteral("The network database holds no %1 for 'nvoB'.");
        // Room holds only a name and a program id, so its subnet and node ids are not held.
        const QString room = QStringLiteral("The network database holds no %1 for 'Room'.");
        QTest::newRow("selector") << F([](auto& v, auto&) { v.selector(); }) << nv.arg("selector");
        QTest::newRow("format") << F([](auto& v, auto&) { v.dsFormatType(); }) << nv.arg("format type");
        QTest::newRow("service") << F([](auto& v, auto&) { v.serviceType(); }) << nv.arg("service type");
        QTest::newRow("priority") << F([](auto& v, auto&) { v.priority(); }) << nv.arg("priority");
        QTest::newRow("auth") << F([](auto& v, auto&) { v.authenticationFlag(); })
                              << nv.arg("authentication flag");
        QTest::newRow("sync") << F([](auto& v, auto&) { v.syncFlag(); }) << nv.arg("sync flag");
        QTest::newRow("index") << F([](auto& v, auto&) { v.index(); }) << nv.arg("index");
        QTest::newRow("snvt") << F([](auto& v, auto&) { v.snvtId(); }) << nv.arg("SNVT id");
        QTest::newRow("length") << F([](auto& v, auto&) { v.length(); }) << nv.arg("length");
        QTest::newRow("subnet") << F([](auto&, auto& d) { d.subnetId(); }) << room.arg("subnet id");
        QTest::newRow("node") << F([](auto&, auto& d) { d.nodeId(); }) << room.arg("node id");
    }
    void propertiesNotHeld() {
        QFETCH(std::function<void(const NetworkVariable&, const Device&)>, read);
        QFETCH(QString, description);
        const Collection<Subsystem> all = openPlant().subsystems().item(1).subsystems();
        const NetworkVariable nvoB =
            all.item(QStringLiteral("Building")).appDevices().item(1).interface().networkVariables().item(2);
        const Device room = all.item(QStringLiteral("Floor 1")).appDevices().item(1);
        // A missing value fails; it is never read as zero or empty.
        QCOMPARE(errorOf([&] { read(nvoB, room); }, errors::PropertyNotHeld), description);
    }

    void openStatesAndClosedFailures() {
        Network plant = m_server->networks().item(1);
        System system = plant.systems().item(1);
        // Networks start closed on a fresh server; nothing opens them by itself.
        QVERIFY(!plant.isOpen());
        QCOMPARE(errorOf([&] { system.open(); }, errors::NetworkClosed),
                 QStringLiteral("The network 'Plant' is not open."));
        QCOMPARE(errorOf([&] { system.networkServiceDevice(); }, errors::NetworkClosed),
                 QStringLiteral("The network 'Plant' is not open."));
        plant.open();
        QVERIFY(plant.isOpen());
        // The network service device needs only the network open, not the system.
        system.networkServiceDevice().setNetworkInterfaceNone(); // works before the system opens
        QCOMPARE(errorOf([&] { system.subsystems(); }, errors::SystemClosed),
                 QStringLiteral("The system of the network 'Plant' is not open."));
        QCOMPARE(errorOf([&] { system.componentApps(); }, errors::SystemClosed),
                 QStringLiteral("The system of the network 'Plant' is not open."));
        system.open();
        QVERIFY(system.isOpen());
        // Kept across the close below, to show that a handle checks the open state each time it is
        // used.
        const Subsystem building = system.subsystems().item(3);

        // Open states belong to one server instance.
        const std::unique_ptr<ObjectServer> other = m_db->makeServer();
        other->open();
        QVERIFY(!other->networks().item(1).isOpen());

        system.close();
        QVERIFY(!system.isOpen());
        // Closing the system leaves its network open.
        QVERIFY(plant.isOpen());
        QCOMPARE(errorOf([&] { building.appDevices(); }, errors::SystemClosed),
                 QStringLiteral("The system of the network 'Plant' is not open."));
        system.open();
        plant.close();
        // Closing the network closes its system too.
        QVERIFY(!system.isOpen());

        plant.open();
        system.open();
        // Closing the server closes everything below it, and every call through it fails until it
        // is opened again.
        m_server->close();
        QVERIFY(!m_server->isOpen());
        QVERIFY(!plant.isOpen());
        QVERIFY(!system.isOpen());
        const QString closed = QStringLiteral("The object server is not open.");
        QCOMPARE(errorOf([&] { m_server->networks(); }, errors::ServerClosed), closed);
        QCOMPARE(errorOf([&] { plant.open(); }, errors::ServerClosed), closed);
        QCOMPARE(errorOf([&] { plant.systems(); }, errors::ServerClosed), closed);
        QCOMPARE(errorOf([&] { m_server->networkInterfaces(); }, errors::ServerClosed), closed);
        // Reopening works on the same instance and reads the networks again.
        m_server->open();
        QCOMPARE(m_server->networks().count(), 2);
    }

    void engineeredModeRequest() {
        for (const char* name : {"Plant", "Remote Site"})
            Network(m_server->networks().item(QLatin1String(name))).open();
        // Plant's request succeeds first, so the one that follows from Remote Site is the one in
        // conflict.
        m_server->networks().item(1).systems().item(1).networkServiceDevice().setNetworkInterfaceNone();
        const NetworkServiceDevice remote =
            m_server->networks().item(2).systems().item(1).networkServiceDevice();
        QCOMPARE(
            errorOf([&] { NetworkServiceDevice(remote).setNetworkInterfaceNone(); }, errors::ModeConflict),
            QStringLiteral("The Network Interface, database directory, or NSS type, conflicts with the "
                           "already active network. (Subsystem:  NS, #149)"));
        // The numeric code is held fixed, so callers that compare the raw value keep working.
        QCOMPARE(errors::ModeConflict, qint32(0x8004047D));
    }

    void connectionSettingsPerInstance() {
        // A second instance, made before any setting changes, shows the settings are not shared.
        const std::unique_ptr<ObjectServer> opened = m_db->makeServer();
        ObjectServer& other = *opened;
        QCOMPARE(m_server->remoteAccess(), false);
        m_server->setRemoteAccess(true);
        m_server->setAutoReconnect(false);
        m_server->setTransportFlags(0xFFFFFFEFu);
        QCOMPARE(m_server->remoteAccess(), true);
        QCOMPARE(m_server->autoReconnect(), false);
        QCOMPARE(m_server->transportFlags(), 0xFFFFFFEFu);
        QCOMPARE(other.remoteAccess(), false);
        // The other instance keeps the defaults: remote access off and transport flags 0.
        QCOMPARE(other.transportFlags(), 0u);

        const Collection<NetworkInterface> interfaces = m_server->networkInterfaces();
        QCOMPARE(interfaces.count(), 2);
        QCOMPARE(interfaces.item(QStringLiteral("Internet")).name(), QStringLiteral("Internet"));
        m_server->setActiveNetworkInterface(QStringLiteral("FW1"));
        QCOMPARE(m_server->activeNetworkInterface(), QStringLiteral("FW1"));
        // Interface names are case-sensitive, and a failed set leaves the previous choice in
        // place.
        QCOMPARE(errorOf([&] { m_server->setActiveNetworkInterface(QStringLiteral("fw1")); },
                         errors::UnknownInterface),
                 QStringLiteral("The network interface 'fw1' is not listed in the network database."));
        QCOMPARE(m_server->activeNetworkInterface(), QStringLiteral("FW1"));

        System system = openPlant();
        system.setInternetSwitch(true);
        system.setInternetValue(-5);
        system.setPluginSetting(200);
        // A handle fetched again sees the values, so they are stored beyond the handle that set
        // them.
        const System again = m_server->networks().item(1).systems().item(1);
        QCOMPARE(again.internetSwitch(), true);
        QCOMPARE(again.internetValue(), -5);
        QCOMPARE(again.pluginSetting(), 200);
    }

    void componentAppsWrittenAtOnce() {
        ComponentApps apps = openPlant().componentApps();
        QCOMPARE(apps.count(), 0);
        // Each add and each setter is written at once; nothing waits for a close or a save.
        ComponentApp app = apps.add(QStringLiteral("Launch Tool"), QStringLiteral("Vendor.Tool"), 3);
        app.setCommand(23);
        app.setText1(QStringLiteral("0"));
        app.setText2(QStringLiteral("6"));
        apps.add(QStringLiteral("Second"), QStringLiteral("Vendor.Other"), 4);

        // Another process reads the entries while this server is still open.
        QProcess tool;
        // SKETRA_BIN_DIR comes from the build; the tool writes the export to its standard output.
        tool.start(QStringLiteral(SKETRA_BIN_DIR "/zervo-netdb"),
                   m_db->toolArguments() + QStringList{"export", "Plant"});
        // The tool gets 30 seconds before the case fails.
        QVERIFY(tool.waitForFinished(30000));
        const QByteArray exported = tool.readAllStandardOutput();
        QVERIFY(exported.contains(R"("name": "Launch Tool")"));
        QVERIFY(exported.contains(R"("command": 23)"));

        // A fresh instance reads what the first one wrote, in order and with every field.
        const std::unique_ptr<ObjectServer> opened = m_db->makeServer();
        ObjectServer& other = *opened;
        other.open();
        Network plant = other.networks().item(QStringLiteral("Plant"));
        plant.open();
        System system = plant.systems().item(1);
        system.open();
        const ComponentApps seen = system.componentApps();
        QCOMPARE(seen.count(), 2);
        const ComponentApp first = seen.item(1);
        QCOMPARE(first.name(), QStringLiteral("Launch Tool"));
        QCOMPARE(first.progId(), QStringLiteral("Vendor.Tool"));
        QCOMPARE(first.number(), 3);
        QCOMPARE(first.command(), 23);
        QCOMPARE(first.text1(), QStringLiteral("0"));
        QCOMPARE(first.text2(), QStringLiteral("6"));
        QCOMPARE(seen.item(2).name(), QStringLiteral("Second"));
        // Two entries, so item(3) is past the end.
        QVERIFY(
            errorOf([&] { seen.item(3); }, errors::IndexOutOfRange).contains(QStringLiteral("out of range")));
        // Another network's list stays apart.
        Network remote = other.networks().item(2);
        remote.open();
        System remoteSystem = remote.systems().item(1);
        remoteSystem.open();
        // Component apps belong to one network's system: Remote Site sees none of Plant's.
        QCOMPARE(remoteSystem.componentApps().count(), 0);
    }

    void changeEventFromAnotherInstance() {
        // The spy counts databaseChanged emissions on this instance only.
        QSignalSpy changed(m_server.get(), &ObjectServer::databaseChanged);
        // A quiet wait first shows that opening alone emits nothing.
        QTest::qWait(400);
        QCOMPARE(changed.count(), 0);
        // The server's own write is no change "under" it.
        openPlant().componentApps().add(QStringLiteral("Own"), QStringLiteral("Own.Tool"), 3);
        QTest::qWait(400);
        QCOMPARE(changed.count(), 0);

        const std::unique_ptr<ObjectServer> opened = m_db->makeServer();
        ObjectServer& other = *opened;
        other.open();
        Network plant = other.networks().item(1);
        plant.open();
        System system = plant.systems().item(1);
        system.open();
        system.componentApps().add(QStringLiteral("Launch Tool"), QStringLiteral("Vendor.Tool"), 3);
        // Another instance's write is noticed within 2 seconds.
        QVERIFY(changed.wait(2000));

        // A write by another process.
        changed.clear();
        // folder() gives a place on both stores: the database folder, or the scratch directory on
        // the server.
        const QString json = m_db->folder() + QStringLiteral("/annex.json");
        QFile file(json);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"networks": [{"name": "Annex"}]})");
        file.close();
        // execute() returns the tool's exit code, and 0 means the import succeeded.
        QCOMPARE(QProcess::execute(QStringLiteral(SKETRA_BIN_DIR "/zervo-netdb"),
                                   m_db->toolArguments() + QStringList{"import", json}),
                 0);
        QVERIFY(changed.wait(2000));
        // The import added "Annex", so the networks are read again: 2 + 1 = 3.
        QCOMPARE(m_server->networks().count(), 3);
    }

    void newNetworksAppearWhileOpen() {
        const System system = openPlant();
        const Subsystem before = system.subsystems().item(3);
        // Written through the store, not through this server, while the server stays open.
        m_db->import(R"({"networks": [{"name": "Annex", "subsystems": [{"name": "Hall"}]}]})");
        // A server is asked again a quarter of a second after its last answer at the latest.
        QTRY_COMPARE(m_server->networks().count(), 3);
        QCOMPARE(m_server->networks().item(3).name(), QStringLiteral("Annex"));
        // The reread leaves the open system's own tree as it was.
        QCOMPARE(system.subsystems().item(3).name(), QStringLiteral("Building"));
        QCOMPARE(before.name(), QStringLiteral("Building")); // handles outlive a reread
    }

    // userVersion chooses the case: -1 writes no file, 0 writes content as the file, and a
    // positive value imports the fixture and then sets that schema version.
    void refusesFilesThatAreNoNetworkDatabase_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("userVersion");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << QByteArray() << -1 << QStringLiteral("does not exist.");
        QTest::newRow("empty file") << QByteArray("") << 0
                                    << QStringLiteral("is an empty file, not a network database.");
        QTest::newRow("text file") << QByteArray("name,value\nPlant,1\n") << 0
                                   << QStringLiteral("is not a network database");
        QTest::newRow("other schema")
            << QByteArray() << 7
            << QStringLiteral("is a network database of schema version 7; this program reads version 1.");
    }
    void refusesFilesThatAreNoNetworkDatabase() {
        FILE_ONLY("a file's own matter");
        QFETCH(QByteArray, content);
        QFETCH(int, userVersion);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("other.db"));
        if (userVersion > 0) {
            QVERIFY(importDescription(path, fixture).ok);
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bump"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bump"));
        } else if (userVersion == 0) {
            // For the empty-file row an empty QByteArray is written, so the file exists with size
            // 0.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ObjectServer server(path);
        // The message starts with the quoted path and then names the problem, and the server stays
        // closed.
        const QString description = errorOf([&] { server.open(); }, errors::DatabaseInvalid);
        QVERIFY2(description.startsWith(QLatin1Char('\'') + path + QLatin1Char('\'')),
                 qPrintable(description));
        QVERIFY2(description.contains(problem), qPrintable(description));
        QVERIFY(!server.isOpen());
        // An import into the empty file succeeds, but the text file is refused. content.isEmpty()
        // is true only on the empty-file row.
        if (userVersion == 0)
            QCOMPARE(importDescription(path, fixture).ok, content.isEmpty()); // an empty file may become one
    }

    void globalDatabaseFromEnvironmentOrSample() {
        FILE_ONLY("the local file's place");
        // The guard sets ZERVO_DATABASE and, by its name, sets it back when it leaves scope. The
        // variable wins over every other place.
        EnvironmentGuard database("ZERVO_DATABASE", m_db->path().toUtf8());
        QCOMPARE(globalDatabasePath(), m_db->path());
        // A server built without a path takes the same global path.
        QCOMPARE(ObjectServer().databasePath(), m_db->path());

        database.unset();
        // Test mode moves the standard locations away from the user's own, so removing the file
        // touches nothing real.
        QStandardPaths::setTestModeEnabled(true);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QFile::remove(folder + QStringLiteral("/zervo/network.db"));
        // With no file there, globalDatabasePath() creates the sample, which holds two networks.
        const QString path = globalDatabasePath();
        QCOMPARE(path, folder + QStringLiteral("/zervo/network.db"));
        QCOMPARE(listNetworks(path), QStringList({"Harbour Office", "Riverside Warehouse"}));
        // The sample file and test mode are undone so later cases start from the usual state.
        QFile::remove(path);
        QStandardPaths::setTestModeEnabled(false);
    }

    // The tool, the page tool and the wizard (in this process, under its name) all find the
    // network that the tool imported without being told where the database is.
    void everyProgramUsesTheSameGlobalDatabase() {
        FILE_ONLY("the local file's place");
        QTemporaryDir home;
        QFile json(home.filePath(QStringLiteral("plant.json")));
        QVERIFY(json.open(QIODevice::WriteOnly));
        json.write(fixture);
        json.close();
        // The child processes lose both overrides, and HOME points at the temporary folder, so
        // their default place lies under it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("ZERVO_DATABASE"));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.insert(QStringLiteral("HOME"), home.path());
        // A run that does not finish within 60 seconds stops the whole test. Output and errors are
        // joined for the failure message.
        const auto run = [&](const char* program, const QStringList& arguments) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral(SKETRA_BIN_DIR "/") + QLatin1String(program), arguments);
            if (!process.waitForFinished(60000))
                qFatal("%s did not finish", program);
            return std::pair{process.exitCode(),
                             QByteArray(process.readAllStandardOutput() + process.readAllStandardError())};
        };

        const auto imported = run("zervo-netdb", {"import", json.fileName()});
        QVERIFY2(imported.first == 0, imported.second.constData());
        // The default place under HOME when XDG_DATA_HOME is unset.
        const QString expected = home.filePath(QStringLiteral(".local/share/zervo/network.db"));
        QVERIFY(QFileInfo::exists(expected));
        const auto listed = run("sketra-page", {"--network", "Plant", "--list-paths"});
        QVERIFY2(listed.first == 0, listed.second.constData());
        // The page tool writes paths with backslashes: subsystem, device, object, NV.
        QVERIFY2(listed.second.contains("Building\\Gateway\\Block\\nvoB"), listed.second.constData());

        // ZERVO_DATABASE is unset in this process too, and the guard restores it afterwards.
        EnvironmentGuard database("ZERVO_DATABASE");
        database.unset();
        // XDG_DATA_HOME is set so this process resolves to the same folder the children used by
        // default.
        const EnvironmentGuard dataHome("XDG_DATA_HOME",
                                        home.filePath(QStringLiteral(".local/share")).toUtf8());
        const QString oldName = QCoreApplication::applicationName();
        QStringList paths;
        // The path must not depend on the application name, so each program's name is tried and
        // the old one put back.
        for (const char* name : {"Sketra7", "sketra-page", "zervo-netdb"}) {
            QCoreApplication::setApplicationName(QLatin1String(name));
            paths.append(globalDatabasePath());
        }
        QCoreApplication::setApplicationName(oldName);
        QCOMPARE(paths, QStringList(3, expected));
        // The database found this way is the one the tool imported into.
        QVERIFY(listNetworks(expected).contains(QStringLiteral("Plant")));
    }
};

QTEST_GUILESS_MAIN(TestObjectModel)
#include "tst_objectmodel.moc"
