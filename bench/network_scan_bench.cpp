// Opening and scanning a large generated network into the wizard's two tree views, against a walk
// of the same network through the object model plus the same number of bare tree items.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <checktreeview.h>
#include <networkgenerator.h>
#include <networkopener.h>
#include <objectserver.h>
#include <pathlistsink.h>
#include <plainopeningview.h>

#include <cstdio>
#include <memory>

namespace {
constexpr int subsystemCount = 50;
constexpr int devicesPerSubsystem = 40;
const QString networkName = QStringLiteral("Bench Network");

class CheckTreeSink : public NetworkTreeSink {
public:
    explicit CheckTreeSink(CheckTreeView& view)
        : m_view(view) {}
    void clear() override { m_view.clearNodes(); }
    void addNode(const QString& relativeKey, const QString& key, const QString& text) override {
        m_view.addNode(relativeKey, key, text);
    }

private:
    // Held by reference, so the view passed in must outlive this sink; TwoTreesView keeps both in
    // one object for that reason.
    CheckTreeView& m_view;
};

// The wizard's side of the opening without its window: two real tree views and real event runs.
class TwoTreesView : public PlainOpeningView {
public:
    // Emptied while whole: a tree view that still holds nodes when it goes reads freed members.
    ~TwoTreesView() override {
        mainTree.clearNodes();
        floatingTree.clearNodes();
    }
    // Each call bumps the run counter and then lets Qt deliver pending events, so the scan's event
    // runs are both counted and really executed.
    void processEvents() override {
        ++eventRuns;
        QCoreApplication::processEvents();
    }
    NetworkTreeSink& treeSink() override { return both; }

    // Declaration order matters: members are built top to bottom, so each tree exists before the
    // sink that refers to it, and both sinks exist before the combined sink that refers to them.
    CheckTreeView mainTree;
    CheckTreeView floatingTree;
    CheckTreeSink mainSink{mainTree};
    CheckTreeSink floatingSink{floatingTree};
    BothTreesSink both{mainSink, floatingSink};
};

// Accumulates elapsed milliseconds over iterations; mean() returns 0 when nothing ran, e.g. three
// runs totalling 30 ms give 10.
struct Measured {
    double totalMs = 0;
    int runs = 0;
    double mean() const { return runs ? totalMs / runs : 0; }
};

// Shared state for both benchmarks and main. dir comes before databasePath because the path is
// built from it. Members are destroyed in reverse, so opener goes before view and server, which it
// holds by reference.
struct Bench {
    QTemporaryDir dir;
    QString databasePath = dir.filePath(QStringLiteral("bench.db"));
    std::unique_ptr<objectserver::ObjectServer> server;
    std::unique_ptr<TwoTreesView> view;
    std::unique_ptr<NetworkOpener> opener;
    Measured scan;
    Measured baseline;
    int nodesPerTree = 0;
};
// Set by main before any benchmark runs; both benchmark functions dereference it without a check.
Bench* g_bench = nullptr;

void ScanIntoBothTrees(benchmark::State& state) {
    Bench& b = *g_bench;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // A failed opening marks the benchmark as skipped, but its time is still added to the
        // totals.
        if (!b.opener->openSelectedNetwork())
            state.SkipWithError("opening failed");
        // Nanoseconds to milliseconds, e.g. 2,500,000 ns gives 2.5 ms.
        b.scan.totalMs += double(timer.nsecsElapsed()) / 1e6;
        ++b.scan.runs;
    }
    // Read once after all iterations, from the main tree only, since both trees receive the same
    // nodes.
    b.nodesPerTree = b.view->mainTree.nodeCount();
    state.counters["nodes per tree"] = b.nodesPerTree;
}

// Reads what the scan reads and makes one bare item per node, for each of the two trees.
int walk(const objectserver::Subsystem& subsystem, QTreeWidgetItem* parent, QTreeWidgetItem* twin) {
    // Starts at 1 for this subsystem's own node; the count is per tree, not for both trees
    // together.
    int items = 1;
    auto* node = new QTreeWidgetItem(parent, QStringList{subsystem.name()});
    auto* nodeTwin = new QTreeWidgetItem(twin, QStringList{subsystem.name()});
    const auto devices = subsystem.appDevices();
    for (const objectserver::Device& device : devices.items()) {
        auto* d = new QTreeWidgetItem(node, QStringList{device.name()});
        auto* dTwin = new QTreeWidgetItem(nodeTwin, QStringList{device.name()});
        ++items;
        const objectserver::Interface deviceInterface = device.interface();
        const auto objects = deviceInterface.corlexObjects();
        for (const objectserver::CorlexObject& object : objects.items()) {
            auto* o = new QTreeWidgetItem(d, QStringList{object.name()});
            auto* oTwin = new QTreeWidgetItem(dTwin, QStringList{object.name()});
            ++items;
            const auto nvs = object.networkVariables();
            for (const objectserver::NetworkVariable& nv : nvs.items()) {
                new QTreeWidgetItem(o, QStringList{nv.name()});
                new QTreeWidgetItem(oTwin, QStringList{nv.name()});
                ++items;
            }
        }
        // Each device gets one extra child holding every variable of its interface, counted as one
        // item plus one per variable.
        auto* all = new QTreeWidgetItem(d, QStringList{QStringLiteral("[All Network Variables]")});
        auto* allTwin = new QTreeWidgetItem(dTwin, QStringList{QStringLiteral("[All Network Variables]")});
        ++items;
        const auto nvs = deviceInterface.networkVariables();
        for (const objectserver::NetworkVariable& nv : nvs.items()) {
            new QTreeWidgetItem(all, QStringList{nv.name()});
            new QTreeWidgetItem(allTwin, QStringList{nv.name()});
            ++items;
        }
    }
    const auto nested = subsystem.subsystems();
    for (const objectserver::Subsystem& child : nested.items())
        items += walk(child, node, nodeTwin);
    return items;
}

void WalkAndBareItems(benchmark::State& state) {
    Bench& b = *g_bench;
    const objectserver::System system = b.server->networks().item(networkName).systems().item(1);
    int items = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        {
            // Both roots live on the stack inside this block, so destroying them and all their
            // children at the block's end falls inside the timed span.
            QTreeWidgetItem root;
            QTreeWidgetItem twin;
            const auto subsystems = system.subsystems();
            items = 0;
            // Subsystems are indexed from 1 and the bound is inclusive; the walk starts at index
            // 3.
            for (int j = 3; j <= subsystems.count(); ++j)
                items += walk(subsystems.item(j), &root, &twin);
        }
        b.baseline.totalMs += double(timer.nsecsElapsed()) / 1e6;
        ++b.baseline.runs;
    }
    // Holds the count from the last iteration; every iteration walks the same network.
    state.counters["items per tree"] = items;
}
} // namespace

int main(int argc, char** argv) {
    // Keeps any platform the caller chose and otherwise uses offscreen. It is set before
    // QApplication is built, because the platform is picked when QApplication is constructed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    Bench bench;
    g_bench = &bench;
    objectserver::GenerateOptions options;
    options.name = networkName;
    options.subsystems = subsystemCount;
    options.devices = devicesPerSubsystem;
    options.objects = 4;
    options.nvs = 32;
    const objectserver::ImportResult generated = objectserver::generateNetwork(bench.databasePath, options);
    // Stops with exit code 1 before any benchmark is registered, since both need the generated
    // database.
    if (!generated.ok) {
        std::fprintf(stderr, "generate failed: %s\n", qPrintable(generated.error));
        return 1;
    }
    bench.server = std::make_unique<objectserver::ObjectServer>(bench.databasePath);
    bench.view = std::make_unique<TwoTreesView>();
    bench.opener = std::make_unique<NetworkOpener>(
        *bench.server, *bench.view, [] { return false; }, [] { return networkName; });
    // Open once up front so either benchmark can run alone; the scan's openings then find the
    // network open, as the wizard does when the user comes back to the same network.
    bench.server->open();
    objectserver::Network network = bench.server->networks().item(networkName);
    network.open();
    objectserver::System system = network.systems().item(1);
    system.open();

    // Fixed at three iterations each, so every mean below is taken over three runs.
    benchmark::RegisterBenchmark("ScanIntoBothTrees", ScanIntoBothTrees)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("WalkAndBareItems", WalkAndBareItems)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // With 50 subsystems of 40 devices this is 10 × (50 + 2000) = 20,500 ms.
    const double oldFloorMs = 10.0 * (subsystemCount + subsystemCount * devicesPerSubsystem);
    std::printf("scan into both trees: %.1f ms (%d nodes per tree)\n", bench.scan.mean(), bench.nodesPerTree);
    std::printf("walk + bare items:    %.1f ms\n", bench.baseline.mean());
    // The ratio is printed only when the baseline took measurable time, which avoids dividing by
    // zero.
    if (bench.baseline.mean() > 0)
        std::printf("scan / (walk + items) = %.2f (goal <= 2)\n", bench.scan.mean() / bench.baseline.mean());
    std::printf("scan / old floor of 10 ms per subsystem and device (%.0f ms) = %.3f\n", oldFloorMs,
                bench.scan.mean() / oldFloorMs);
    return 0;
}
