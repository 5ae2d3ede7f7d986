// The network description and the zervo-netdb tool: the sample's round trip, broken descriptions
// that leave the database as it was, generated networks, and the tool's command line.

#include "networkgenerator.h"
#include "objectserver.h"
#include "testdatabase.h"

#include <QProcess>
#include <QtTest>

using namespace objectserver;

namespace {

// The tool and the sample description are found through paths that the build defines.
const QString tool = QStringLiteral(SKETRA_BIN_DIR "/zervo-netdb");
const QString sample = QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json");

// The outcome of one zervo-netdb process. status is -1 when the process did not exit normally. err
// is decoded from UTF-8 so it can be compared with QString messages.
struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

// Runs the tool with the given words and the test's own environment. A run that does not finish
// within 60 s stops the whole test program.
Run runTool(const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000))
        qFatal("zervo-netdb did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// The starting database for the tests that check a failed command leaves everything as it was. It
// holds one network, "Plant", with the interface FW1, one device and one object. Its priority flag
// is the string "odd", which is allowed because flags take a boolean, a string or a number.
const QByteArray plant = R"({"networkInterfaces": ["FW1"], "networks": [{"name": "Plant", "subsystems": [
  {"name": "Building", "devices": [{"name": "Gateway", "programId": "8F02C5A1B3E7D946",
    "nvs": [{"name": "nviA", "priority": "odd"}], "objects": [{"name": "Block", "nvs": ["nviA"]}]}]}]}]})";

} // namespace

class TestNetDb : public QObject {
    Q_OBJECT

private slots:
    // Imports the sample with the tool and exports each network with the tool. Each export is then
    // imported into an empty database through the library. Exporting again from there must give
    // the same bytes, so the export is stable and the tool and the library read and write the same
    // format.
    void sampleRoundTrip() {
        TestDatabase first;
        Run run = runTool({"--database", first.path, "import", sample});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        run = runTool({"--database", first.path, "list"});
        QCOMPARE(run.out, QByteArray("Harbour Office\nRiverside Warehouse\n"));

        TestDatabase second;
        for (const QString& name : listNetworks(first.path)) {
            const QByteArray exported = runTool({"--database", first.path, "export", name}).out;
            QVERIFY(exported.contains(name.toUtf8()));
            const ImportResult result = importDescription(second.path, exported);
            QVERIFY2(result.ok, qPrintable(result.error));
            QCOMPARE(exportNetwork(second.path, name), exported);
        }
        QCOMPARE(listNetworks(second.path), listNetworks(first.path));
    }

    void flagsAndLeftOutFieldsSurviveTheRoundTrip() {
        // Flag values keep their JSON type: true stays a boolean, "True" stays a string and 1.5
        // stays a number. Fields left out, such as subnetId and a's direction, stay unset rather
        // than taking a default.
        const QByteArray json = R"({"networks": [{"name": "N", "subsystems": [{"name": "S", "devices": [
          {"name": "D", "programId": "P", "nodeId": 4, "nvs": [
            {"name": "a", "priority": true, "authentication": "True", "sync": 1.5},
            {"name": "b", "direction": 5, "formatType": ""}]}]}]}]})";
        TestDatabase first(json);
        // The database is built from first's export, so the values below have already gone through
        // one export and import.
        TestDatabase second(exportNetwork(first.path, QStringLiteral("N")));
        ObjectServer server(second.path);
        server.open();
        // Collections count from 1.
        Network network = server.networks().item(1);
        network.open();
        System system = network.systems().item(1);
        system.open();
        // The described subsystem "S" is item 3. As generatedNetworkCounts shows, the system's top
        // level has two other entries before the described ones.
        const Device device = system.subsystems().item(3).appDevices().item(1);
        QCOMPARE(device.nodeId(), 4);
        // errorOf gives the message of the named error. A non-empty message means that reading
        // subnetId raises PropertyNotHeld.
        QCOMPARE(errorOf([&] { device.subnetId(); }, errors::PropertyNotHeld).isEmpty(), false);
        const Collection<NetworkVariable> nvs = device.interface().networkVariables();
        QCOMPARE(nvs.item(1).priority(), QVariant(true));
        QCOMPARE(nvs.item(1).authenticationFlag(), QVariant(QStringLiteral("True")));
        QCOMPARE(nvs.item(1).syncFlag().toDouble(), 1.5);
        // The error names the NV, 'a', so a user can tell which field is unset.
        QVERIFY(errorOf([&] { nvs.item(1).direction(); }, errors::PropertyNotHeld)
                    .contains(QLatin1String("'a'")));
        QCOMPARE(nvs.item(2).direction(), 5);
        QCOMPARE(nvs.item(2).dsFormatType(), QString());
        QCOMPARE(exportNetwork(second.path, QStringLiteral("N")),
                 exportNetwork(first.path, QStringLiteral("N")));
    }

    // Each row is a description and a part of the error message it must produce. The message path
    // counts from 0: in "nested", device D comes after D0, and the NV under test comes after nviA.
    // Both have index 1.
    void brokenDescriptionsChangeNothing_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        const QByteArray device = R"({"name": "D", "programId": "P", "nvs": [{"name": "nviA"}, %1]})";
        auto nested = [&](const char* nv) -> QByteArray {
            return QByteArray(R"({"networks": [{"name": "New", "subsystems": [{"name": "S0"}, {"name": "S1",
              "subsystems": [{"name": "S10", "devices": [{"name": "D0"}, )") +
                   QByteArray(device).replace("%1", nv) + "]}]}]}]}";
        };
        QTest::newRow("not JSON") << QByteArray("{\"networks\": [\n  {\"name\": ") << "line 2, column 12: ";
        QTest::newRow("not an object") << QByteArray("[]") << "the description must be a JSON object";
        QTest::newRow("no networks") << QByteArray("{}") << "the field \"networks\" is missing";
        QTest::newRow("network without name") << QByteArray(R"({"networks": [{"subsystems": []}]})")
                                              << "networks[0]: the field \"name\" is missing";
        QTest::newRow("direction as text")
            << nested(R"({"name": "b", "direction": "0"})")
            << "networks[0].subsystems[1].subsystems[0].devices[1].nvs[1].direction: must be an integer";
        QTest::newRow("direction fraction")
            << nested(R"({"name": "b", "direction": 1.5})")
            << "networks[0].subsystems[1].subsystems[0].devices[1].nvs[1].direction: must be an integer from "
               "-2147483648 to 2147483647";
        // 4294967296 is 2^32. Only the start of the message is checked, not the range it gives.
        QTest::newRow("length too big") << nested(R"({"name": "b", "length": 4294967296})")
                                        << "devices[1].nvs[1].length: must be an integer from";
        QTest::newRow("null flag") << nested(R"({"name": "b", "sync": null})")
                                   << "nvs[1].sync: must be a boolean, a string or a number";
        QTest::newRow("nv without name")
            << nested(R"({"direction": 1})") << "devices[1].nvs[1]: the field \"name\" is missing";
        QTest::newRow("misspelt field")
            << nested(R"({"name": "b", "nodeID": 3})") << "devices[1].nvs[1].nodeID: unknown field";
        QTest::newRow("object names a missing NV")
            << QByteArray(R"({"networks": [{"name": "New", "subsystems": [{"name": "S", "devices": [
                 {"name": "D", "nvs": [{"name": "nviA"}], "objects": [{"name": "O", "nvs": ["nviA", "nviB"]}]}]}]}]})")
            << "networks[0].subsystems[0].devices[0].objects[0].nvs[1]: the device has no NV named \"nviB\"";
        QTest::newRow("subnet as text")
            << QByteArray(R"({"networks": [{"name": "New", "subsystems": [{"name": "S", "devices": [
                 {"name": "D", "subnetId": "1"}]}]}]})")
            << "networks[0].subsystems[0].devices[0].subnetId: must be an integer";
        QTest::newRow("mode as text")
            << QByteArray(R"({"networks": [{"name": "New", "attachedInOtherMode": "yes"}]})")
            << "networks[0].attachedInOtherMode: must be true or false";
        QTest::newRow("empty interface")
            << QByteArray(R"({"networkInterfaces": ["FW2", ""], "networks": []})")
            << "networkInterfaces[1]: must not be empty";
        QTest::newRow("app without ProgID")
            << QByteArray(R"({"networks": [{"name": "New", "componentApps": [{"name": "Tool"}]}]})")
            << "networks[0].componentApps[0]: the field \"progId\" is missing";
        QTest::newRow("same network twice")
            << QByteArray(R"({"networks": [{"name": "New"}, {"name": "New"}]})")
            << "networks[1].name: the network \"New\" is described twice";
        // The description also names the interface FW9. The export comparison shows that FW9 is
        // not added either when the import fails.
        QTest::newRow("network exists")
            << QByteArray(
                   R"({"networkInterfaces": ["FW9"], "networks": [{"name": "New"}, {"name": "Plant"}]})")
            << "networks[1].name: the database already holds a network named \"Plant\"";
    }
    // Each row starts from the "Plant" database. After the failed import, the database still lists
    // only "Plant" and exports exactly as before, so no part of a broken description is written.
    void brokenDescriptionsChangeNothing() {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        TestDatabase db(plant);
        const QByteArray before = exportNetwork(db.path, QStringLiteral("Plant"));
        const ImportResult result = importDescription(db.path, json);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QCOMPARE(listNetworks(db.path), QStringList{QStringLiteral("Plant")});
        QCOMPARE(exportNetwork(db.path, QStringLiteral("Plant")), before); // interfaces included
    }

    void toolReportsFileLocationAndStatus() {
        TestDatabase db(plant);
        const QString broken = db.dir.filePath(QStringLiteral("broken.json"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            R"({"networks": [{"name": "New", "subsystems": [{"name": "S", "devices": [{"name": 5}]}]}]})");
        file.close();
        // The tool puts its name and the file's path before the library's message, and exits with
        // 1.
        Run run = runTool({"--database", db.path, "import", broken});
        QCOMPARE(run.status, 1);
        QCOMPARE(
            run.err,
            QStringLiteral("zervo-netdb: %1: networks[0].subsystems[0].devices[0].name: must be a string\n")
                .arg(broken));
        QCOMPARE(listNetworks(db.path), QStringList{QStringLiteral("Plant")});

        // Network names must match exactly: "plant" does not find "Plant".
        run = runTool({"--database", db.path, "export", "plant"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("zervo-netdb: The database holds no network named 'plant'.\n"));
        run = runTool({"--database", db.dir.filePath(QStringLiteral("missing.db")), "list"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("does not exist.")), qPrintable(run.err));
    }

    // Requests for help exit with 0 and print to standard output. Usage errors exit with 2 and
    // print to standard error. Only a part of each text is checked.
    void toolCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: zervo-netdb";
        QTest::newRow("import help") << QStringList{"import", "--help"} << 0 << "Usage: zervo-netdb import";
        QTest::newRow("export help") << QStringList{"export", "--help"} << 0 << "Usage: zervo-netdb export";
        QTest::newRow("list help") << QStringList{"list", "--help"} << 0 << "Usage: zervo-netdb list";
        QTest::newRow("generate help") << QStringList{"generate", "--help"} << 0 << "--tavik-every <K>";
        QTest::newRow("no command") << QStringList{} << 2 << "zervo-netdb: no command given";
        QTest::newRow("unknown command") << QStringList{"drop"} << 2 << "zervo-netdb: unknown command 'drop'";
        QTest::newRow("missing file")
            << QStringList{"import"} << 2 << "zervo-netdb: import: missing argument";
        QTest::newRow("extra argument")
            << QStringList{"list", "x"} << 2 << "zervo-netdb: list: too many arguments";
        QTest::newRow("missing count") << QStringList{"generate", "G", "--subsystems", "1"} << 2
                                       << "zervo-netdb: generate: --devices is required";
        QTest::newRow("negative count")
            << QStringList{"generate",  "G", "--subsystems", "1", "--devices", "-1",
                           "--objects", "0", "--nvs",        "0"}
            << 2 << "--devices needs a whole number of 0 or more, not '-1'";
        QTest::newRow("unknown option") << QStringList{"list", "--all"} << 2 << "Unknown option 'all'";
    }
    void toolCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        TestDatabase db(plant);
        const Run run = runTool(QStringList{"--database", db.path} + arguments);
        QCOMPARE(run.status, status);
        // A status of 0 means the text went to standard output, any other status means standard
        // error.
        const QString shown = status == 0 ? QString::fromUtf8(run.out) : run.err;
        QVERIFY2(shown.contains(output), qPrintable(shown));
        // No command line here, including the refused ones, may change the database.
        QCOMPARE(listNetworks(db.path), QStringList{QStringLiteral("Plant")});
    }

    // 3 top-level subsystems, each two deep, give chains of 3 subsystems, so 9 in all. With 2
    // devices each there are 18 devices. Every 4th device is a Tavik device: the 4th, 8th, 12th
    // and 16th, so 4 of them.
    void generatedNetworkCounts() {
        TestDatabase db(plant);
        const Run run =
            runTool({"--database", db.path, "generate", "Synthetic", "--subsystems", "3", "--depth", "2",
                     "--devices", "2", "--objects", "3", "--nvs", "7", "--tavik-every", "4"});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // The same name is refused, whatever the other counts are.
        QVERIFY(!generateNetwork(db.path, {QStringLiteral("Synthetic"), 1, 0, 1, 0, 0, 0}).ok); // name taken

        ObjectServer server(db.path);
        server.open();
        Network network = server.networks().item(QStringLiteral("Synthetic"));
        network.open();
        System system = network.systems().item(1);
        system.open();
        const Collection<Subsystem> top = system.subsystems();
        // Two entries come before the 3 generated subsystems at the top level.
        QCOMPARE(top.count(), 2 + 3);
        // Item 1's subsystems hold all 9 generated subsystems, followed by three built-ins.
        QCOMPARE(top.item(1).subsystems().count() - 3, 3 * 3);

        int devices = 0;
        int taviks = 0;
        const Collection<Subsystem> all = top.item(1).subsystems();
        for (int i = 1; i <= all.count() - 3; ++i) { // the three built-ins come last
            const Collection<Device> appDevices = all.item(i).appDevices();
            QCOMPARE(appDevices.count(), 2);
            for (const Device& d : appDevices.items()) {
                ++devices;
                // The comparison gives true or false, which adds 1 or 0 to the count.
                taviks += d.programId() == QLatin1String(TavikProgramId);
                const Collection<NetworkVariable> nvs = d.interface().networkVariables();
                QCOMPARE(nvs.count(), 7);
                const Collection<CorlexObject> objects = d.interface().corlexObjects();
                QCOMPARE(objects.count(), 3);
                // The objects share the device's NVs: each NV in exactly one object.
                QStringList shared;
                for (const CorlexObject& o : objects.items()) {
                    const Collection<NetworkVariable> objectNvs = o.networkVariables();
                    for (const NetworkVariable& nv : objectNvs.items())
                        shared.append(nv.name());
                }
                QStringList own;
                for (const NetworkVariable& nv : nvs.items())
                    own.append(nv.name());
                // The objects' NVs, taken in order, must equal the device's list in order. So the
                // 7 NVs are split over the 3 objects, each NV exactly once and none left out.
                QCOMPARE(shared, own);
            }
        }
        QCOMPARE(devices, 18);
        QCOMPARE(taviks, 4);
        // Nesting: each top-level subsystem holds a chain two deep.
        const Subsystem first = top.item(3);
        QCOMPARE(first.subsystems().count(), 1);
        QCOMPARE(first.subsystems().item(1).subsystems().count(), 1);
        QCOMPARE(first.subsystems().item(1).subsystems().item(1).subsystems().count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNetDb)
#include "tst_netdb.moc"
