// NV lookup through the real object server, in the preview's and the page generator's forms.

#include <QtTest>

#include <variant>

#include "fixturenetwork.h"
#include "nvtaginfo.h"
#include "webtag.h"

using namespace webpage;

namespace {

// The names and direction of a record; address fields are added by withAddress.
NvTagInfo names(const char* subsystem, const char* device, const char* object, const char* nv, bool elsewhere,
                bool isOutput, const char* selector) {
    NvTagInfo info;
    info.subsystemName = QLatin1String(subsystem);
    info.deviceName = QLatin1String(device);
    info.corlexObjectName = QLatin1String(object);
    info.nvName = QLatin1String(nv);
    info.isElsewhere = elsewhere;
    info.isOutput = isOutput;
    info.nvSelector = QLatin1String(selector);
    return info;
}

// Format, subnet, node, service, priority, authentication, sync, index, type, length.
NvTagInfo withAddress(NvTagInfo info, const QStringList& f) {
    info.formatType = f[0];
    info.subnetId = f[1];
    info.nodeId = f[2];
    info.service = f[3];
    info.priorityBit = f[4];
    info.authenticationBit = f[5];
    info.syncBit = f[6];
    info.nvIndex = f[7];
    info.snvtId = f[8];
    info.nvLength = f[9];
    info.ryValue = QStringLiteral("3");
    info.txValue = QStringLiteral("300");
    return info;
}

} // namespace

class TestNvLookup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lookups_data();
    void lookups();
    void pageLookupKeepsOnlyWhatTheNamesBeforeTheNvGive();
    void inputSelectorsInHexadecimal();
    void previewTagOfUnreachableNv();

private:
    std::unique_ptr<FixtureNetwork> m_fixture;
};

void TestNvLookup::initTestCase() {
    m_fixture = std::make_unique<FixtureNetwork>(webpageTestData(QStringLiteral("fixture-network.json")),
                                                 QStringLiteral("Fixture"));
}

void TestNvLookup::lookups_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<NvTagInfo>("expected");
    QTest::addColumn<bool>("generatorStops"); // the page generator's form ends the program

    // The search runs from the right: the device's own subsystem, not the outer one.
    QTest::newRow("nested subsystem, Corlex object")
        << "Site\\Wing\\Controller\\Thermostat\\nviSetpoint" << true
        << withAddress(names("Wing", "Controller", "Thermostat", "nviSetpoint", true, false, "A"),
                       {"temp_p", "2", "12", "UA", "1", "1", "0", "0", "105", "2"})
        << false;
    QTest::newRow("all-NV node, flags that are neither True nor False")
        << "Site\\Wing\\Controller\\[All Network Variables]\\nvoTemp" << true
        << withAddress(names("Wing", "Controller", "[All Network Variables]", "nvoTemp", true, true, "FFFF"),
                       {"temp_p", "2", "12", "UR", "", "", "0", "4", "105", "2"})
        << false;
    QTest::newRow("device without objects")
        << "Site\\Plain\\nvoFlow" << true
        << withAddress(names("Site", "Plain", "", "nvoFlow", true, true, "FFFF"),
                       {"flow", "1", "3", "AK", "1", "0", "1", "7", "15", "2"})
        << false;
    // Only the exact text "True" or "False" counts; other letter case leaves the field empty.
    QTest::newRow("flags \"true\", \"TRUE\", \"True\"")
        << "Site\\Plain\\nviCaseTrue" << true
        << withAddress(names("Site", "Plain", "", "nviCaseTrue", true, false, "12E"),
                       {"raw", "1", "3", "AK", "", "", "1", "11", "0", "1"})
        << false;
    QTest::newRow("flags \"false\", \"FALSE\", \"False\"")
        << "Site\\Plain\\nvoCaseFalse" << true
        << withAddress(names("Site", "Plain", "", "nvoCaseFalse", true, true, "FFFF"),
                       {"raw", "1", "3", "AK", "", "", "0", "12", "0", "1"})
        << false;
    QTest::newRow("direction and service outside their tables")
        << "Site\\Plain\\nviOdd" << true
        << withAddress(names("Site", "Plain", "", "nviOdd", true, false, ""),
                       {"raw", "1", "3", "", "", "", "0", "8", "0", "31"})
        << false;
    QTest::newRow("NV whose properties cannot be read")
        << "Site\\Plain\\nviBare" << true
        << withAddress(names("Site", "Plain", "", "nviBare", true, true, "FFFF"),
                       {"", "1", "3", "AK", "", "", "", "", "", ""})
        << false;
    // The device is there, the NV is not: the preview still reads the device's subnet and node.
    QTest::newRow("NV missing on a reachable device")
        << "Site\\Plain\\nvoGone" << true
        << withAddress(names("Site", "Plain", "", "nvoGone", true, true, "FFFF"),
                       {"", "1", "3", "AK", "", "", "", "", "", ""})
        << true;
    QTest::newRow("Tavik location keeps names and direction only")
        << "Site\\Wing\\Controller\\Thermostat\\nviSetpoint" << false
        << names("Wing", "Controller", "Thermostat", "nviSetpoint", false, false, "A") << false;
    // The Tavik tree lists NVs straight under the device: the NV name is taken as the object.
    QTest::newRow("Tavik path on a device with objects")
        << "Site\\Tavik\\nviTemp" << false
        << names("Site", "Tavik", "nviTemp", "nviTemp", false, true, "FFFF") << true;
    // The device "Site" in Wing is taken for the subsystem of that name.
    QTest::newRow("device named like a subsystem")
        << "Site\\Wing\\Site\\nvoLevel" << true
        << withAddress(names("Site", "nvoLevel", "", "nvoLevel", true, true, "FFFF"),
                       {"", "", "", "AK", "", "", "", "", "", ""})
        << true;
    QTest::newRow("no segment names a subsystem")
        << "Nowhere\\Plain\\nvoFlow" << true
        << withAddress(names("Nowhere", "Plain", "nvoFlow", "nvoFlow", true, true, "FFFF"),
                       {"", "", "", "AK", "", "", "", "", "", ""})
        << true;
}

void TestNvLookup::lookups() {
    QFETCH(QString, path);
    QFETCH(bool, elsewhere);
    QFETCH(NvTagInfo, expected);
    QFETCH(bool, generatorStops);

    objectserver::ObjectServer& server = *m_fixture->server;
    QCOMPARE(getNvInfo(server, m_fixture->network, elsewhere, path), expected);

    const objectserver::Subsystem all = m_fixture->allSubsystem();
    if (!generatorStops) {
        QCOMPARE(getNvInfo(elsewhere, path, all), expected);
        return;
    }
    try {
        getNvInfo(elsewhere, path, all);
        QFAIL("the generator's lookup went on past an unreachable NV");
    } catch (const NvLookupFailure& failure) {
        QCOMPARE(failure.number, objectserver::errors::UnknownName);
        QVERIFY(!failure.description.isEmpty());
    }
}

// One lookup through a page's paths, each right after one that shares its device or object (or
// does not), answers as a lookup of each path alone: a missing NV under a device reached before
// still stops the generator, and a path whose names run into its NV's is walked anew.
void TestNvLookup::pageLookupKeepsOnlyWhatTheNamesBeforeTheNvGive() {
    const objectserver::Subsystem all = m_fixture->allSubsystem();
    const QStringList paths{
        "Site\\Wing\\Controller\\Thermostat\\nviSetpoint",
        "Site\\Wing\\Controller\\Thermostat\\nvoGone",
        "Site\\Wing\\Controller\\[All Network Variables]\\nvoTemp",
        "Site\\Wing\\Controller\\[All Network Variables]\\nviSetpoint",
        "Site\\Plain\\nvoFlow",
        "Site\\Plain\\nviBare",
        "Site\\Plain\\nvoGone",
        "Site\\Plain\\nviOdd",
        "Site\\Tavik\\nviTemp",
        "Site\\Tavik\\nvoOther",
        "Site\\Wing\\Site\\nvoLevel",
        "Site\\Wing\\Site\\nvoFlow",
        "Nowhere\\Plain\\nvoFlow",
        "Site\\Plain\\nvoFlow",
    };
    using Answer = std::variant<NvTagInfo, qint32>; // the record, or the number of the failure
    const auto answer = [](const auto& lookup) -> Answer {
        try {
            return lookup();
        } catch (const NvLookupFailure& failure) {
            return failure.number;
        }
    };
    for (const bool elsewhere : {true, false}) {
        const PageNvLookup page(elsewhere, all);
        for (const QString& path : paths) {
            const Answer alone = answer([&] { return getNvInfo(elsewhere, path, all); });
            for (int time = 0; time < 2; ++time)
                QCOMPARE(answer([&] { return page(path); }), alone);
        }
    }

    // Objects named like their NVs: "S\\D\\X" reaches NV X through object X, named by the NV's
    // own segment, so "S\\D\\Y" must not be looked for under X.
    const FixtureNetwork twins(R"({"networkInterfaces": ["FW1"], "networks": [{"name": "Twins", "subsystems": [
        {"name": "S", "devices": [{"name": "D", "programId": "1111222233334444", "subnetId": 1, "nodeId": 2,
         "nvs": [{"name": "X", "direction": 1}, {"name": "Y", "direction": 0, "selector": 5}],
         "objects": [{"name": "X", "nvs": ["X"]}, {"name": "Y", "nvs": ["Y"]}]}]}]}]})",
                               QStringLiteral("Twins"));
    const PageNvLookup page(true, twins.allSubsystem());
    for (const char* path : {"S\\D\\X", "S\\D\\Y"}) {
        const Answer alone = answer([&] { return getNvInfo(true, QString::fromLatin1(path), twins.allSubsystem()); });
        QVERIFY(std::holds_alternative<NvTagInfo>(alone));
        QCOMPARE(answer([&] { return page(QString::fromLatin1(path)); }), alone);
    }

    // A name held twice in one list: the first NV of it is meant, wherever the search of the
    // list before left off (after B, the next in the list is the second A); the fields an NV's
    // twin under its object read are its own, not a namesake's.
    const FixtureNetwork namesakes(
        R"({"networkInterfaces": ["FW1"], "networks": [{"name": "N", "subsystems": [
        {"name": "S", "devices": [{"name": "D", "programId": "1111222233334444", "subnetId": 1, "nodeId": 2,
         "nvs": [{"name": "A", "direction": 0, "selector": 1, "index": 1}, {"name": "B", "direction": 1, "index": 2},
                 {"name": "A", "direction": 1, "index": 3}, {"name": "C", "direction": 0, "selector": 4, "index": 4}],
         "objects": [{"name": "O", "nvs": ["C", "B"]}]}]}]}]})",
        QStringLiteral("N"));
    const PageNvLookup inOrder(true, namesakes.allSubsystem());
    for (const char* path : {"S\\D\\[All Network Variables]\\B", "S\\D\\[All Network Variables]\\A",
                             "S\\D\\[All Network Variables]\\C", "S\\D\\[All Network Variables]\\A",
                             "S\\D\\O\\B", "S\\D\\O\\C", "S\\D\\O\\A"}) {
        const Answer alone =
            answer([&] { return getNvInfo(true, QString::fromLatin1(path), namesakes.allSubsystem()); });
        QCOMPARE(answer([&] { return inOrder(QString::fromLatin1(path)); }), alone);
    }
    QCOMPARE(std::get<NvTagInfo>(answer([&] {
                 return inOrder(QStringLiteral("S\\D\\[All Network Variables]\\A"));
             })).nvIndex,
             QStringLiteral("1"));
}

void TestNvLookup::inputSelectorsInHexadecimal() {
    // Both sides of the selectors whose texts are made once and shared, and the smallest.
    const FixtureNetwork network(
        R"({"networkInterfaces": ["FW1"], "networks": [{"name": "H", "subsystems": [
        {"name": "S", "devices": [{"name": "D", "programId": "1111222233334444", "subnetId": 1, "nodeId": 2,
         "nvs": [{"name": "Zero", "direction": 0, "selector": 0}, {"name": "Top", "direction": 0, "selector": 16383},
                 {"name": "Past", "direction": 0, "selector": 16384},
                 {"name": "Wide", "direction": 0, "selector": 11259375}]}]}]}]})",
        QStringLiteral("H"));
    const PageNvLookup page(true, network.allSubsystem());
    for (const auto& [nv, shown] : {std::pair{"Zero", "0"}, std::pair{"Top", "3FFF"},
                                    std::pair{"Past", "4000"}, std::pair{"Wide", "ABCDEF"}}) {
        const QString path = QStringLiteral("S\\D\\") + QLatin1String(nv);
        QCOMPARE(page(path).nvSelector, QLatin1String(shown));
        QCOMPARE(getNvInfo(*network.server, network.network, false, path).nvSelector, QLatin1String(shown));
    }
}

void TestNvLookup::previewTagOfUnreachableNv() {
    // A network that is not there: nothing can be read, and the preview still shows a tag.
    QCOMPARE(
        previewTag(*m_fixture->server, QStringLiteral("Elsewhere"), true, QStringLiteral("A\\B\\nvoX")),
        QStringLiteral("<OrvaneWeb FUNC=ShowValue "
                       "SYMBOL=NVE_AS:SN.DM:0.SU:.NO:.ST:AK.PR:.AU:.SY:.NI:.NS:FFFF.RY:3.TX:300.TY:.SZ:></"
                       "OrvaneWeb>"));
    QCOMPARE(previewTag(*m_fixture->server, m_fixture->network, true,
                        QStringLiteral("Site\\Wing\\Controller\\Thermostat\\nviSetpoint")),
             QStringLiteral(
                 "<OrvaneWeb FUNC=TextField TYPE=text "
                 "SYMBOL=NVE_AS:SN.DM:0.SU:2.NO:12.ST:UA.PR:1.AU:1.SY:0.NI:0.NS:A.RY:3.TX:300.TY:105.SZ:2></"
                 "OrvaneWeb>"));
}

QTEST_GUILESS_MAIN(TestNvLookup)
#include "tst_nvlookup.moc"
