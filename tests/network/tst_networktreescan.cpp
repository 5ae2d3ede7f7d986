// The NV tree scan against a real network database: shape, order, keys and NV paths for both NV
// locations, key numbers across scans, a failure confined to its top-level subsystem, progress.

#include <QTest>
#include <QThread>

#include <networktreescan.h>
#include <objectserver.h>
#include <pathlistsink.h>
#include <plainopeningview.h>

#include <memory>
#include <stdexcept>

#include "networkfixture.h"

using Bar = OpeningView::Bar;

namespace {
// The fixture network opened down to its first system.
struct OpenSystem {
    NetworkFixture fixture;
    std::unique_ptr<objectserver::ObjectServer> server;
    objectserver::System system;

    explicit OpenSystem(const QString& networkName = QStringLiteral("Harbour Office"))
        : server(std::make_unique<objectserver::ObjectServer>(fixture.databasePath)) {
        server->open();
        objectserver::Network network = server->networks().item(networkName);
        network.open();
        system = network.systems().item(1);
        system.open();
    }
};

// "path|key" of every node in order.
QStringList describe(const PathListSink& sink) {
    QStringList lines;
    for (const PathListSink::Node& node : sink.nodes())
        lines.append(node.fullPath + u'|' + node.key);
    return lines;
}

// Expected lines: "#d3", "#o1", "#z2" stand for the key numbers counted from the given start.
QStringList expand(const QStringList& lines, qint32 device0, qint32 object0) {
    QStringList out;
    for (const QString& line : lines) {
        const qsizetype bar = line.indexOf(u'|');
        QString key = line.mid(bar + 1);
        if (key.startsWith(u'#')) {
            const qint32 n = key.mid(2).toInt();
            const QChar kind = key.at(1);
            key = kind == u'd'   ? NetworkTreeScan::deviceKey(device0 + n)
                  : kind == u'o' ? NetworkTreeScan::objectKey(object0 + n)
                                 : NetworkTreeScan::allNvKey(object0 + n);
        }
        out.append(line.left(bar + 1) + key);
    }
    return out;
}

// A tree that refuses one node text, as a control may refuse a property value.
class RefusingSink : public NetworkTreeSink {
public:
    RefusingSink(NetworkTreeSink& inner, QString refused)
        : m_inner(inner)
        , m_refused(std::move(refused)) {}
    void clear() override { m_inner.clear(); }
    void addNode(const QString& relativeKey, const QString& key, const QString& text) override {
        if (text == m_refused)
            throw std::runtime_error("value refused");
        m_inner.addNode(relativeKey, key, text);
    }

private:
    NetworkTreeSink& m_inner;
    QString m_refused;
};

class RefusingView : public PlainOpeningView {
public:
    explicit RefusingView(const QString& refused)
        : refusing(tree, refused) {}
    NetworkTreeSink& treeSink() override { return refusing; }
    RefusingSink refusing;
};

// Every node costs a few milliseconds, as a large tree view's may.
class SlowSink : public PathListSink {
public:
    void addNode(const QString& relativeKey, const QString& key, const QString& text) override {
        QThread::msleep(2);
        PathListSink::addNode(relativeKey, key, text);
    }
};

class SlowView : public PlainOpeningView {
public:
    NetworkTreeSink& treeSink() override { return slow; }
    SlowSink slow;
};

const QStringList elsewhereTree = {
    QStringLiteral("Building|Building"),
    QStringLiteral("Building\\Room Controller|#d0"),
    QStringLiteral("Building\\Room Controller\\Thermostat|#o0"),
    QStringLiteral("Building\\Room Controller\\Thermostat\\nviSetpoint|"),
    QStringLiteral("Building\\Room Controller\\Thermostat\\nvoTemp|"),
    QStringLiteral("Building\\Room Controller\\Empty Object|#o1"),
    QStringLiteral("Building\\Room Controller\\[All Network Variables]|#z2"),
    QStringLiteral("Building\\Room Controller\\[All Network Variables]\\nviSetpoint|"),
    QStringLiteral("Building\\Room Controller\\[All Network Variables]\\nvoTemp|"),
    QStringLiteral("Building\\Room Controller\\[All Network Variables]\\nvoHeat|"),
    QStringLiteral("Building\\Plain Sensor|#d1"),
    QStringLiteral("Building\\Plain Sensor\\nvoLux|"),
    QStringLiteral("Building\\Bare Device|#d2"),
    QStringLiteral("Building\\Floor 2|Floor 2"),
    QStringLiteral("Building\\Floor 2\\Tavik Gateway|#d3"),
    QStringLiteral("Building\\Floor 2\\Tavik Gateway\\Gateway Obj|#o2"),
    QStringLiteral("Building\\Floor 2\\Tavik Gateway\\Gateway Obj\\nviA|"),
    QStringLiteral("Building\\Floor 2\\Tavik Gateway\\[All Network Variables]|#z3"),
    QStringLiteral("Building\\Floor 2\\Tavik Gateway\\[All Network Variables]\\nviA|"),
    QStringLiteral("Building\\Floor 2\\Tavik Gateway\\[All Network Variables]\\nvoB|"),
    QStringLiteral("Building\\Floor 2\\Wing A|Wing A"),
    QStringLiteral("Building\\Floor 2\\Wing A\\Lower Tavik|#d4"),
    QStringLiteral("Building\\Floor 2\\Wing A\\Lower Tavik\\nvoLow|"),
    QStringLiteral("Plant|Plant"),
    QStringLiteral("Plant\\Boiler Tavik|#d5"),
    QStringLiteral("Plant\\Boiler Tavik\\nvoFlow|"),
    QStringLiteral("Plant\\Valve Panel|#d6"),
    QStringLiteral("Plant\\Valve Panel\\Valve|#o3"),
    QStringLiteral("Plant\\Valve Panel\\[All Network Variables]|#z4"),
    // The second "Building" cannot take its key: it and its device stay out.
    QStringLiteral("Empty Area|Empty Area"),
};

const QStringList tavikTree = {
    QStringLiteral("Building|Building"),
    QStringLiteral("Building\\Floor 2|Floor 2"),
    // NVs straight below a Tavik device, even one with Corlex objects.
    QStringLiteral("Building\\Floor 2\\Tavik Gateway|#d0"),
    QStringLiteral("Building\\Floor 2\\Tavik Gateway\\nviA|"),
    QStringLiteral("Building\\Floor 2\\Tavik Gateway\\nvoB|"),
    // "Lower Tavik" differs from the Tavik program ID only in letter case.
    QStringLiteral("Building\\Floor 2\\Wing A|Wing A"),
    QStringLiteral("Plant|Plant"),
    QStringLiteral("Plant\\Boiler Tavik|#d1"),
    QStringLiteral("Plant\\Boiler Tavik\\nvoFlow|"),
    QStringLiteral("Empty Area|Empty Area"),
};
} // namespace

class TestNetworkTreeScan : public QObject {
    Q_OBJECT
private slots:
    void treeForEachLocation_data() {
        QTest::addColumn<bool>("tavikLocation");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("devicesAdded");
        QTest::addColumn<int>("objectsAdded");
        QTest::addColumn<int>("taviks");
        QTest::newRow("elsewhere on the network") << false << elsewhereTree << 7 << 4 << 0;
        QTest::newRow("Tavik block") << true << tavikTree << 2 << 0 << 2;
    }
    void treeForEachLocation() {
        QFETCH(bool, tavikLocation);
        QFETCH(QStringList, expected);
        QFETCH(int, devicesAdded);
        QFETCH(int, objectsAdded);
        QFETCH(int, taviks);

        OpenSystem open;
        PlainOpeningView view;
        view.tavikLocation = tavikLocation;
        NetworkTreeScan scan(view);
        const qint32 device0 = NetworkTreeScan::deviceKeyCounter();
        const qint32 object0 = NetworkTreeScan::objectKeyCounter();
        scan.buildNetworkTree(open.system);

        QCOMPARE(describe(view.tree), expand(expected, device0, object0));
        QCOMPARE(scan.tavikOnly(), tavikLocation);
        QCOMPARE(scan.tavikCount(), taviks);
        QCOMPARE(NetworkTreeScan::deviceKeyCounter(), device0 + devicesAdded);
        QCOMPARE(NetworkTreeScan::objectKeyCounter(), object0 + objectsAdded);
    }

    // Keys go on from the last scan, so a second scan of the same network gets new numbers.
    // The keys as text, written out: the scan tests build theirs with the same helpers.
    void keyTexts_data() {
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("allNv");
        QTest::newRow("0") << 0 << " 0x"
                           << " 0y"
                           << " 0z";
        QTest::newRow("several digits") << 32767 << " 32767x"
                                        << " 32767y"
                                        << " 32767z";
    }
    void keyTexts() {
        QFETCH(qint32, number);
        QFETCH(QString, device);
        QFETCH(QString, object);
        QFETCH(QString, allNv);
        QCOMPARE(NetworkTreeScan::deviceKey(number), device);
        QCOMPARE(NetworkTreeScan::objectKey(number), object);
        QCOMPARE(NetworkTreeScan::allNvKey(number), allNv);
    }

    void keyNumbersGoOnAcrossScans() {
        OpenSystem open;
        const qint32 device0 = NetworkTreeScan::deviceKeyCounter();
        const qint32 object0 = NetworkTreeScan::objectKeyCounter();
        PlainOpeningView first;
        NetworkTreeScan(first).buildNetworkTree(open.system);
        PlainOpeningView second;
        NetworkTreeScan(second).buildNetworkTree(open.system);

        QCOMPARE(describe(second.tree), expand(elsewhereTree, device0 + 7, object0 + 4));
    }

    // A failure part-way through a device's branch ends its top-level subsystem; the key numbers
    // it had taken are not handed out again, so later subsystems still come in whole.
    void failureEndsOnlyItsTopLevelSubsystem() {
        OpenSystem open;
        RefusingView view(QStringLiteral("nvoHeat"));
        NetworkTreeScan scan(view);
        const qint32 device0 = NetworkTreeScan::deviceKeyCounter();
        const qint32 object0 = NetworkTreeScan::objectKeyCounter();
        scan.buildNetworkTree(open.system);

        // Room Controller up to its refused NV, then Plant and Empty Area whole, keys going on.
        QStringList expected = elsewhereTree.mid(0, 9);
        expected += {
            QStringLiteral("Plant|Plant"),
            QStringLiteral("Plant\\Boiler Tavik|#d1"),
            QStringLiteral("Plant\\Boiler Tavik\\nvoFlow|"),
            QStringLiteral("Plant\\Valve Panel|#d2"),
            QStringLiteral("Plant\\Valve Panel\\Valve|#o2"),
            QStringLiteral("Plant\\Valve Panel\\[All Network Variables]|#z3"),
            QStringLiteral("Empty Area|Empty Area"),
        };
        QCOMPARE(describe(view.tree), expand(expected, device0, object0));
    }

    // Bars and labels move as the scan goes; the window gets its events without any sleep.
    void progressWithoutSleeping() {
        OpenSystem open;
        PlainOpeningView view;
        NetworkTreeScan scan(view);
        scan.buildNetworkTree(open.system);

        QCOMPARE(scan.subsystemTotal(), 6);
        QCOMPARE(scan.subsystemsDone(), 5);
        QCOMPARE(view.barValues[Bar::Subsystems], (std::vector<int>{16, 33, 50, 66, 83}));
        QCOMPARE(view.barValues[Bar::Devices], (std::vector<int>{33, 66, 100, 100, 100, 50, 100}));
        // The all-NV branch leaves the NV bar where the device's last object left it.
        QCOMPARE(view.barValues[Bar::NVs], (std::vector<int>{50, 100, 100, 100, 100, 100}));
        QCOMPARE(view.labels[OpeningView::Label::Subsystems],
                 QStringLiteral("Processing subsystem: Empty Area"));
        QCOMPARE(view.labels[OpeningView::Label::Devices], QStringLiteral("Processing device: Valve Panel"));
        QVERIFY(view.pauses.empty());
        QVERIFY(view.eventRuns >= 1);

        PlainOpeningView tavik;
        tavik.tavikLocation = true;
        NetworkTreeScan(tavik).buildNetworkTree(open.system);
        QCOMPARE(tavik.barValues[Bar::Subsystems], (std::vector<int>(5, 100)));
        QCOMPARE(tavik.barValues[Bar::Devices], view.barValues[Bar::Devices]);
    }

    // Work that takes long still lets the window in, time and again, not once per scan.
    void eventsKeepComingDuringALongScan() {
        OpenSystem open;
        SlowView view;
        NetworkTreeScan(view).buildNetworkTree(open.system);
        QVERIFY2(view.eventRuns >= 3, qPrintable(QString::number(view.eventRuns)));
        QVERIFY(view.pauses.empty());
    }

    void progressStaysOnTheBar_data() {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("part") << 1 << 6 << 16;
        QTest::newRow("all") << 6 << 6 << 100;
        QTest::newRow("more than the total") << 9 << 6 << 100;
        QTest::newRow("no total") << 1 << 0 << 100;
        QTest::newRow("negative total") << 1 << -2 << 100;
        QTest::newRow("wider than 16 bits") << 50000 << 100000 << 50;
    }
    void progressStaysOnTheBar() {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(int, percent);
        QCOMPARE(NetworkTreeScan::progressPercent(done, total), percent);
    }

    void pathListRefusesTakenAndUnknownKeys() {
        PathListSink sink;
        sink.addNode({}, QStringLiteral("A"), QStringLiteral("A"));
        sink.addNode(QStringLiteral("A"), {}, QStringLiteral("v"));
        sink.addNode(QStringLiteral("A"), {}, QStringLiteral("v"));
        QVERIFY_THROWS_EXCEPTION(std::exception, sink.addNode({}, QStringLiteral("A"), QStringLiteral("B")));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 sink.addNode(QStringLiteral("nope"), {}, QStringLiteral("w")));
        QCOMPARE(sink.nvPaths(), (QStringList{QStringLiteral("A\\v"), QStringLiteral("A\\v")}));
        QCOMPARE(sink.nodes()[2].parent, qsizetype(0));
    }
};

QTEST_GUILESS_MAIN(TestNetworkTreeScan)
#include "tst_networktreescan.moc"
