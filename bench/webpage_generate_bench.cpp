// Page generation for 1,000, 10,000 and 30,000 verified NVs of one generated network (about 33,000
// NVs, nested subsystems, two Corlex objects per device), and in the same run the lookup pass
// against reading the same NVs' fields with plain SQL by row id. The summary at the end prints the
// cost per NV at each size and the ratio of the lookup pass to the SQL reading.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <networkgenerator.h>
#include <networkopener.h>
#include <nvtaginfo.h>
#include <objectserver.h>
#include <outputwindowhost.h>
#include <pagegenerator.h>
#include <plainopeningview.h>
#include <verifiedpaths.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// The generator names the network with this, and the host, the opener and the lookup all find it
// again by it, so they must stay equal.
const QString networkName = QStringLiteral("Bench Network");
// Each size is one argument of every benchmark, one entry of Bench::verified and one row of the
// summary. The summary uses 1,000 as its base, so that size must stay in the list.
constexpr int sizes[] = {1000, 10000, 30000};

// Stands in for the output window during generation. It hands the generator the shared server and
// the list picked for the current size, and its progress, return and exit requests do nothing.
class BenchHost : public OutputWindowHost {
public:
    objectserver::ObjectServer& objectServer() override { return *server; }
    QString currentNetworkName() const override { return networkName; }
    bool elsewhereSelected() const override { return true; }
    bool formattedSelected() const override { return true; }
    QStringList verifiedNVs() const override { return verified; }
    void setGenerationBar(GenerationBar, int) override {}
    void returnToVerification() override {}
    void requestExit() override {}

    objectserver::ObjectServer* server = nullptr;
    QStringList verified;
};

// Everything built once in setUp and shared by the three benchmarks. dir is declared before
// databasePath because the path is taken from the folder when the struct is constructed.
struct Bench {
    QTemporaryDir dir;
    QString databasePath = dir.filePath(QStringLiteral("bench.db"));
    std::unique_ptr<objectserver::ObjectServer> server;
    QStringList allPaths;                // every NV path of the tree, in the verified list's order
    std::map<int, QStringList> verified; // per size: paths spread evenly over the whole tree
    QHash<QString, qint64> nvIds;        // NV path -> nv row, for the SQL reading
};
Bench* g_bench = nullptr;

// Generates the network into a temporary SQLite file, opens it the way the program does, and
// derives the verified lists and the row ids; none of this is timed. Any failure stops the process
// with qFatal.
void setUp() {
    auto* b = new Bench;
    objectserver::GenerateOptions options;
    options.name = networkName;
    options.subsystems = 40;
    options.depth = 1;
    options.devices = 13;
    options.objects = 2;
    options.nvs = 32;
    const objectserver::ImportResult generated = objectserver::generateNetwork(b->databasePath, options);
    if (!generated.ok)
        qFatal("generate: %s", qPrintable(generated.error));

    b->server = std::make_unique<objectserver::ObjectServer>(b->databasePath);
    b->server->open();
    PlainOpeningView view;
    NetworkOpener opener(
        *b->server, view, [] { return false; }, [] { return networkName; });
    if (!opener.openSelectedNetwork())
        qFatal("the generated network did not open");
    b->allPaths = VerifiedPaths(view.tree.nvPaths()).paths();

    for (int size : sizes) {
        QStringList picked;
        // The picks are spread by a fractional stride and truncated. For a tree of 33,000 paths,
        // size 1,000 gives stride 33 and indices 0, 33, 66 and so on. Size 30,000 gives stride 1.1
        // and indices 0 to 9, then 11, so about one path in eleven is skipped.
        const double stride = double(b->allPaths.size()) / size;
        for (int i = 0; i < size; ++i)
            picked << b->allPaths.at(qsizetype(i * stride));
        b->verified[size] = picked;
    }

    // Row ids by (innermost subsystem, device, NV), read once outside any timing.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-plain"));
    db.setDatabaseName(b->databasePath);
    if (!db.open())
        qFatal("plain SQL connection failed");
    QHash<QString, qint64> byNames;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT nv.id, subsystem.name, device.name, nv.name FROM nv"
                          " JOIN device ON device.id = nv.device_id"
                          " JOIN subsystem ON subsystem.id = device.subsystem_id"));
    // Keys are "subsystem\device\nv", with the same backslash the tree paths use. If two rows
    // share all three names, the row read later replaces the earlier one.
    while (q.next()) {
        byNames.insert(q.value(1).toString() + u'\\' + q.value(2).toString() + u'\\' + q.value(3).toString(),
                       q.value(0).toLongLong());
    }
    // The object level is left out of the key because the SQL joins nv straight to device. A path
    // whose names match no row maps to 0 through QHash::value.
    for (const QString& path : b->allPaths) {
        const QStringList s = path.split(u'\\');
        // ...\subsystem\device\object\nv: every generated device lists Corlex objects.
        b->nvIds.insert(path,
                        byNames.value(s.at(s.size() - 4) + u'\\' + s.at(s.size() - 3) + u'\\' + s.last()));
    }
    g_bench = b;
}

// Times whole-page generation for one size. text().size() goes through DoNotOptimize so the page
// is used, and items processed is iterations times NVs, so the reported rate is NVs per second.
void GeneratePage(benchmark::State& state) {
    BenchHost host;
    host.server = g_bench->server.get();
    host.verified = g_bench->verified.at(int(state.range(0)));
    for (auto _ : state) {
        const webpage::CompactPage page = webpage::generateFromHost(host);
        benchmark::DoNotOptimize(page.text().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LookupPass(benchmark::State& state) {
    objectserver::ObjectServer& server = *g_bench->server;
    const QStringList& paths = g_bench->verified.at(int(state.range(0)));
    for (auto _ : state) {
        // The "ALL" subsystem is resolved inside the timed loop, once per iteration, so its cost
        // is spread over every NV of that size.
        const objectserver::Subsystem all =
            server.networks().item(networkName).systems().item(1).subsystems().item(QStringLiteral("ALL"));
        for (const QString& path : paths) {
            const webpage::NvTagInfo info = webpage::getNvInfo(true, path, all);
            benchmark::DoNotOptimize(info.nvLength.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PlainSqlRead(benchmark::State& state) {
    // Uses the connection opened in setUp. The statement is prepared outside the timed loop, so
    // each NV costs one bind, one exec and one row read.
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench-plain"));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT nv.direction, nv.selector, nv.format_type, nv.service_type, nv.priority,"
                             " nv.authentication, nv.sync, nv.nv_index, nv.snvt_id, nv.length,"
                             " device.subnet_id, device.node_id"
                             " FROM nv JOIN device ON device.id = nv.device_id WHERE nv.id = ?"));
    const QStringList& paths = g_bench->verified.at(int(state.range(0)));
    for (auto _ : state) {
        for (const QString& path : paths) {
            q.bindValue(0, g_bench->nvIds.value(path));
            // A failed exec or a missing row marks the run as an error; the Collector then leaves
            // the run out, so its summary figures read 0.
            if (!q.exec() || !q.next())
                state.SkipWithError("an NV row is missing");
            // Twelve matches the twelve columns selected.
            for (int column = 0; column < 12; ++column)
                benchmark::DoNotOptimize(q.value(column));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Registers each size as one argument, reports in milliseconds, and runs each case for at least
// half a second.
void sizesOf(benchmark::internal::Benchmark* b) {
    for (int size : sizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

BENCHMARK(GeneratePage)->Apply(sizesOf);
BENCHMARK(LookupPass)->Apply(sizesOf);
BENCHMARK(PlainSqlRead)->Apply(sizesOf);

// Keeps each run's time per iteration (ns) so the summary can compare them.
class Collector : public benchmark::ConsoleReporter {
public:
    // Only plain iteration runs that did not fail are kept, so aggregates from repetitions are
    // skipped. Accumulated real time is in seconds, so dividing by iterations and scaling by 1e9
    // gives ns per iteration, stored under the function name and the size parsed from the argument
    // text.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            perIteration[run.run_name.function_name][std::stoi(run.run_name.args)] = seconds * 1e9;
        }
        // Passes the runs on so the usual console table is still printed.
        ConsoleReporter::ReportRuns(runs);
    }
    // Converts ns per iteration into µs per NV: 500 ms at 10,000 NVs is 5e8 / 1e3 / 10,000 = 50
    // µs. The growth figure divides that by the per-NV cost at 1,000, so 1.00 means the cost per
    // NV stayed flat.
    void summarise() const {
        std::printf("\nPage generation, cost per NV:\n");
        const auto& page = at("GeneratePage");
        for (int size : sizes) {
            std::printf("  %6d NVs: %8.1f us per NV (%.2f x the cost at 1,000)\n", size,
                        value(page, size) / 1e3 / size,
                        (value(page, size) / size) / (value(page, 1000) / 1000));
        }
        std::printf("Lookup pass against plain SQL reading of the same NVs' fields:\n");
        for (int size : sizes) {
            const double lookup = value(at("LookupPass"), size);
            const double sql = value(at("PlainSqlRead"), size);
            // A missing SQL result prints a ratio of 0 instead of dividing by zero.
            std::printf("  %6d NVs: lookup %8.1f us, SQL %8.1f us per NV, ratio %.2f\n", size,
                        lookup / 1e3 / size, sql / 1e3 / size, sql > 0 ? lookup / sql : 0.0);
        }
    }

private:
    // A function that never reported gets an empty map, so every value read from it is 0.
    const std::map<int, double>& at(const std::string& name) const {
        static const std::map<int, double> none;
        const auto found = perIteration.find(name);
        return found == perIteration.end() ? none : found->second;
    }
    static double value(const std::map<int, double>& values, int size) {
        const auto found = values.find(size);
        return found == values.end() ? 0.0 : found->second;
    }

    std::map<std::string, std::map<int, double>> perIteration;
};

} // namespace

// The QCoreApplication is created first because Qt's SQL classes need an application instance.
// Flags are parsed before setUp, and setUp runs before any benchmark, so its cost stays out of
// every timing.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    collector.summarise();
    benchmark::Shutdown();
    return 0;
}
