// Ticking in the NV tree and floating it, on a network of the generated shape (50 top-level
// subsystems x 40 devices x 4 Corlex objects sharing 32 NVs, about 140,000 nodes per tree) and on
// one device of 10,000 NVs. Each case is printed against inserting the same paths once into a
// plain sorted container, and the 10,000-NV device also against a list that scans for duplicates.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <checktreeview.h>
#include <frmtreefloat.h>
#include <propagation.h>
#include <treefloater.h>
#include <verifiednvlist.h>
#include <verifiedpaths.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

constexpr int subsystemCount = 50;
constexpr int devicesPerSubsystem = 40;
constexpr int objectsPerDevice = 4;
constexpr int nvsPerDevice = 32;
constexpr int bigDeviceNvs = 10000;

// Adds the generated network's nodes as the scan would, keys counted across the whole tree.
void buildNetwork(CheckTreeView& t) {
    int device = 0;
    int object = 0;
    for (int s = 0; s < subsystemCount; ++s) {
        const QString subsystem = QStringLiteral("Subsystem %1").arg(s + 1);
        t.addNode({}, subsystem, subsystem);
        for (int d = 0; d < devicesPerSubsystem; ++d) {
            const QString deviceKey = QStringLiteral(" %1x").arg(device++);
            t.addNode(subsystem, deviceKey, QStringLiteral("Device %1").arg(d + 1));
            for (int o = 0; o < objectsPerDevice; ++o) {
                const QString objectKey = QStringLiteral(" %1y").arg(object++);
                t.addNode(deviceKey, objectKey, QStringLiteral("Object %1").arg(o + 1));
                for (int n = o; n < nvsPerDevice; n += objectsPerDevice)
                    t.addNode(objectKey, {}, QStringLiteral("nvoValue%1").arg(n + 1));
            }
            const QString allKey = QStringLiteral(" %1z").arg(object);
            t.addNode(deviceKey, allKey, QStringLiteral("[All Network Variables]"));
            for (int n = 0; n < nvsPerDevice; ++n)
                t.addNode(allKey, {}, QStringLiteral("nvoValue%1").arg(n + 1));
        }
    }
}

// NV names in an order unlike the list's, as an object server would give them.
void buildBigDevice(CheckTreeView& t) {
    t.addNode({}, "Plant", "Plant");
    t.addNode("Plant", " 0x", "Big Device");
    for (int n = 0; n < bigDeviceNvs; ++n)
        t.addNode(" 0x", {}, QStringLiteral("nv%1Value").arg((n * 7919) % bigDeviceNvs));
}

// The NV paths a tick of node adds, in list order.
QStringList nvPathsBelow(CheckTreeView& t, int node) {
    VerifiedPaths collect;
    t.setChecked(node, true);
    propagateNodeCheck(t, node, collect);
    const QStringList paths = collect.paths();
    t.setChecked(node, false);
    propagateNodeCheck(t, node, collect);
    return paths;
}

QStringList allPaths(const CheckTreeView& t) {
    QStringList paths;
    paths.reserve(t.nodeCount());
    for (int i = 1; i <= t.nodeCount(); ++i)
        paths.append(t.fullPath(i));
    return paths;
}

struct Fixture {
    CheckTreeView network;
    CheckTreeView bigDevice;
    QStringList subsystemPaths;
    QStringList devicePaths;
    QStringList networkPaths;
    Fixture() {
        buildNetwork(network);
        buildBigDevice(bigDevice);
        subsystemPaths = nvPathsBelow(network, network.nodeByKey("Subsystem 1"));
        devicePaths = nvPathsBelow(bigDevice, bigDevice.nodeByKey(" 0x"));
        networkPaths = allPaths(network);
    }
};

// Made in main, after the application object and gone before it.
Fixture* theFixture = nullptr;
Fixture& fixture() {
    return *theFixture;
}

void tick(CheckTreeView& t, int node, bool checked, VerifiedNvTarget& list) {
    t.setChecked(node, checked);
    propagateNodeCheck(t, node, list);
}

// The plain sorted container: the same paths inserted once.
void insertOnce(benchmark::State& state, const QStringList& paths) {
    for (auto _ : state) {
        std::set<QString, decltype(&verifiedOrderLess)> sorted(&verifiedOrderLess);
        for (const QString& p : paths)
            sorted.insert(p);
        benchmark::DoNotOptimize(sorted.size());
    }
}

void BM_SortedSetSubsystem(benchmark::State& state) {
    insertOnce(state, fixture().subsystemPaths);
}
void BM_SortedSetDevice(benchmark::State& state) {
    insertOnce(state, fixture().devicePaths);
}
void BM_SortedSetNetwork(benchmark::State& state) {
    insertOnce(state, fixture().networkPaths);
}

// Times the tick (ticked true) or the untick (false) of node; the other half runs untimed.
void timeTick(benchmark::State& state, CheckTreeView& t, int node, bool ticked,
              qsizetype expectedCount) {
    VerifiedNvList list;
    for (auto _ : state) {
        state.PauseTiming();
        if (!ticked)
            tick(t, node, true, list);
        state.ResumeTiming();
        tick(t, node, ticked, list);
        state.PauseTiming();
        if (list.count() != (ticked ? expectedCount : 0))
            state.SkipWithError("wrong list");
        if (ticked)
            tick(t, node, false, list);
        state.ResumeTiming();
    }
}

void BM_TickSubsystem(benchmark::State& state) {
    Fixture& f = fixture();
    timeTick(state, f.network, f.network.nodeByKey("Subsystem 1"), true, f.subsystemPaths.size());
}
// The same tick with every other subsystem already ticked: the list holds about 125,000 paths and
// the new ones go in near its front.
void BM_TickSubsystemIntoFullList(benchmark::State& state) {
    Fixture& f = fixture();
    VerifiedNvList list;
    for (int s = 2; s <= subsystemCount; ++s)
        tick(f.network, f.network.nodeByKey(QStringLiteral("Subsystem %1").arg(s)), true, list);
    const qsizetype before = list.count();
    const int first = f.network.nodeByKey("Subsystem 1");
    for (auto _ : state) {
        tick(f.network, first, true, list);
        state.PauseTiming();
        if (list.count() != before + f.subsystemPaths.size())
            state.SkipWithError("wrong list");
        tick(f.network, first, false, list);
        state.ResumeTiming();
    }
    for (int s = 2; s <= subsystemCount; ++s)
        tick(f.network, f.network.nodeByKey(QStringLiteral("Subsystem %1").arg(s)), false, list);
}

void BM_TickDevice(benchmark::State& state) {
    Fixture& f = fixture();
    timeTick(state, f.bigDevice, f.bigDevice.nodeByKey(" 0x"), true, bigDeviceNvs);
}
void BM_UntickDevice(benchmark::State& state) {
    Fixture& f = fixture();
    timeTick(state, f.bigDevice, f.bigDevice.nodeByKey(" 0x"), false, bigDeviceNvs);
}

// The old design: a scan of the whole list before every insertion, a scan up to the match for
// every removal.
void BM_ScanningListDevice(benchmark::State& state) {
    const QStringList& paths = fixture().devicePaths;
    for (auto _ : state) {
        QStringList list;
        for (const QString& p : paths) {
            if (std::find(list.cbegin(), list.cend(), p) == list.cend())
                list.insert(std::lower_bound(list.cbegin(), list.cend(), p, verifiedOrderLess), p);
        }
        for (const QString& p : paths) {
            auto it = std::find(list.cbegin(), list.cend(), p);
            if (it != list.cend())
                list.erase(it);
        }
        benchmark::DoNotOptimize(list.size());
    }
}

// The same insertions and removals into the sorted list without any widget.
void BM_SortedListDevice(benchmark::State& state) {
    const QStringList& paths = fixture().devicePaths;
    for (auto _ : state) {
        VerifiedPaths list;
        for (const QString& p : paths)
            list.insert(p);
        for (const QString& p : paths)
            list.remove(p);
        benchmark::DoNotOptimize(list.size());
    }
}

// Tick and untick the big device with the list kept here, for the comparison with the scan above.
void BM_TickUntickDevice(benchmark::State& state) {
    Fixture& f = fixture();
    const int device = f.bigDevice.nodeByKey(" 0x");
    VerifiedNvList list;
    for (auto _ : state) {
        tick(f.bigDevice, device, true, list);
        tick(f.bigDevice, device, false, list);
    }
}

// Float and un-float the whole network with every other subsystem ticked in the main tree and the
// others in the floating tree, so that every copy changes about half the states.
void BM_FloatUnfloat(benchmark::State& state) {
    Fixture& f = fixture();
    QWidget window;
    QWidget dummyFocus(&window);
    FrmTreeFloat floatWindow(&window);
    floatWindow.tree()->showNodesOf(f.network);
    TreeFloater floater(f.network, dummyFocus, window, floatWindow);
    window.show();
    VerifiedPaths discard;
    for (auto _ : state) {
        state.PauseTiming();
        for (int s = 0; s < subsystemCount; ++s) {
            const QString key = QStringLiteral("Subsystem %1").arg(s + 1);
            tick(f.network, f.network.nodeByKey(key), s % 2 == 0, discard);
            tick(*floatWindow.tree(), floatWindow.tree()->nodeByKey(key), s % 2 == 1, discard);
        }
        state.ResumeTiming();
        floater.floatTree();
        floater.unfloatTree();
    }
}

void BM_AddNetworkNodes(benchmark::State& state) {
    for (auto _ : state) {
        CheckTreeView t;
        buildNetwork(t);
        benchmark::DoNotOptimize(t.nodeCount());
    }
}

// One keystroke in the find bar of the network's tree (about 140,000 nodes; the names are
// gathered when the bar opens, outside the timing): one letter finds nearly every NV.
void BM_FindKeystroke(benchmark::State& state, const QString& text) {
    Fixture& f = fixture();
    f.network.openFindBar();
    for (auto _ : state) {
        f.network.find(text);
        benchmark::DoNotOptimize(f.network.matches().size());
    }
    state.counters["matches"] = double(f.network.matches().size());
    f.network.closeFindBar();
}
BENCHMARK_CAPTURE(BM_FindKeystroke, one_letter, QStringLiteral("n"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindKeystroke, nv_name, QStringLiteral("nvoValue1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindKeystroke, path_piece, QStringLiteral("Subsystem 7\\Device 1"))
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SortedSetSubsystem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickSubsystem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickSubsystemIntoFullList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedSetDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UntickDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickUntickDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanningListDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedListDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedSetNetwork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatUnfloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddNetworkNodes)->Unit(benchmark::kMillisecond);

// Keeps each run's CPU time per iteration (the GUI thread's own work; the machine is shared), so that the
// ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.cpu_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void ratio(const char* what, const std::string& a, const std::string& b) const {
        const auto x = times.find(a);
        const auto y = times.find(b);
        if (x != times.end() && y != times.end() && y->second > 0)
            std::printf("%-58s %8.2f\n", what, x->second / y->second);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Fixture f;
    theFixture = &f;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios (goal 3 or less against the sorted container)\n");
    reporter.ratio("tick a top-level subsystem / sorted set", "BM_TickSubsystem", "BM_SortedSetSubsystem");
    reporter.ratio("tick a top-level subsystem into a full list / sorted set", "BM_TickSubsystemIntoFullList",
                   "BM_SortedSetSubsystem");
    reporter.ratio("tick the 10,000-NV device / sorted set", "BM_TickDevice", "BM_SortedSetDevice");
    reporter.ratio("untick the 10,000-NV device / sorted set", "BM_UntickDevice", "BM_SortedSetDevice");
    reporter.ratio("float + un-float the network / sorted set of its paths", "BM_FloatUnfloat",
                   "BM_SortedSetNetwork");
    std::printf("\nthe old design's scanning list, 10,000-NV device added and removed\n");
    reporter.ratio("scanning list / sorted list alone", "BM_ScanningListDevice", "BM_SortedListDevice");
    reporter.ratio("scanning list / tick+untick with tree and list box", "BM_ScanningListDevice",
                   "BM_TickUntickDevice");
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
