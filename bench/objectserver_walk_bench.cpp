// A walk of a large generated network through the object model against a plain SQL scan of the
// same NV rows. 50 top-level subsystems x 40 devices, 4 Corlex objects and 32 NVs each: 64,000
// NVs, 128,000 NV rows once every object's NVs are walked too. Prints the ratio walk / scan.

#include <benchmark/benchmark.h>

#include "networkgenerator.h"
#include "objectserver.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

using namespace objectserver;

namespace {

const QString networkName = QStringLiteral("Bench Network");

// Names the generated network both in generation and in every lookup, and is bound as the network
// name in each SQL statement.
QString databasePath() {
    // The static directory lives until the process ends, so the database file stays on disk for
    // every benchmark that runs.
    static QTemporaryDir dir;
    // The lambda runs only on the first call, so all four benchmarks share one generated database
    // and only the first caller pays for generating it.
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("bench.db"));
        const ImportResult result = generateNetwork(file, {networkName, 50, 0, 40, 4, 32, 10});
        // qFatal aborts the process, so no benchmark ever runs against a file that failed to
        // generate.
        if (!result.ok)
            qFatal("generate failed: %s", qPrintable(result.error));
        return file;
    }();
    return path;
}

// Reads every property of an NV, as a tag lookup would.
qint64 readNv(const NetworkVariable& nv) {
    // The sum has no meaning of its own: it makes every property read feed a value that
    // DoNotOptimize keeps, so the reads are not optimized away.
    qint64 sum = nv.name().size() + nv.direction() + nv.selector() + nv.dsFormatType().size() +
                 nv.serviceType() + nv.index() + nv.snvtId() + nv.length();
    sum += nv.priority().toBool() + nv.authenticationFlag().toBool() + nv.syncFlag().toBool();
    return sum;
}

// rows counts each NV read and is checked against 128,000; sum only feeds DoNotOptimize.
struct WalkCount {
    qint64 rows = 0;
    qint64 sum = 0;
};

// Recurses depth-first. For each device it reads the NVs of each Corlex object first, then the
// interface's own NVs. Collections are indexed from 1 through count() inclusive.
void walkSubsystem(const Subsystem& subsystem, WalkCount& count) {
    count.sum += subsystem.name().size();
    const Collection<Device> devices = subsystem.appDevices();
    for (int d = 1; d <= devices.count(); ++d) {
        const Device& device = devices.item(d);
        count.sum += device.name().size() + device.programId().size() + device.subnetId() + device.nodeId();
        const Interface interface = device.interface();
        const Collection<CorlexObject> objects = interface.corlexObjects();
        for (int o = 1; o <= objects.count(); ++o) {
            const Collection<NetworkVariable> nvs = objects.item(o).networkVariables();
            count.sum += objects.item(o).name().size();
            // The row count goes up in the loop header, once per NV read.
            for (int k = 1; k <= nvs.count(); ++k, ++count.rows)
                count.sum += readNv(nvs.item(k));
        }
        // With 2,000 devices of 32 interface NVs each, plus the same number reached through the
        // objects, the walk counts 64,000 + 64,000 = 128,000 rows.
        const Collection<NetworkVariable> nvs = interface.networkVariables();
        for (int k = 1; k <= nvs.count(); ++k, ++count.rows)
            count.sum += readNv(nvs.item(k));
    }
    // Nested subsystems are walked with the same running count.
    const Collection<Subsystem> nested = subsystem.subsystems();
    for (int s = 1; s <= nested.count(); ++s)
        walkSubsystem(nested.item(s), count);
}

// The whole walk, from a server that has only just been opened: its first read of the tree is
// part of the measurement.
void BM_WalkObjectModel(benchmark::State& state) {
    // Called outside the timed loop, so generating the network is never measured.
    const QString path = databasePath();
    for (auto _ : state) {
        // A fresh server each iteration, so opening it and its first read of the tree are timed.
        ObjectServer server(path);
        server.open();
        Network network = server.networks().item(networkName);
        network.open();
        System system = network.systems().item(1);
        system.open();
        WalkCount count;
        const Collection<Subsystem> subsystems = system.subsystems();
        // Subsystems 1 and 2 are skipped. The row check below shows whether the rest hold exactly
        // the 128,000 rows.
        for (int j = 3; j <= subsystems.count(); ++j)
            walkSubsystem(subsystems.item(j), count);
        // An errored run is left out of RatioReporter's times, so no ratio is printed for it.
        if (count.rows != 128000)
            state.SkipWithError("the walk did not see 128,000 NV rows");
        benchmark::DoNotOptimize(count.sum);
    }
    // A fixed counter, set after the loop, not a measured value.
    state.counters["nv_rows"] = 128000;
}

// The same rows straight from SQL: the device NVs, then the object NVs through their link rows.
void BM_PlainSqlScan(benchmark::State& state) {
    const QString path = databasePath();
    const char* const statements[] = {
        "SELECT n.name, n.direction, n.selector, n.format_type, n.service_type, n.priority, n.authentication,"
        " n.sync, n.nv_index, n.snvt_id, n.length FROM nv n JOIN network w ON n.network_id = w.id"
        " WHERE w.name = ? ORDER BY n.id",
        "SELECT n.name, n.direction, n.selector, n.format_type, n.service_type, n.priority, n.authentication,"
        " n.sync, n.nv_index, n.snvt_id, n.length FROM corlex_object o JOIN object_nv l ON l.object_id = o.id"
        " JOIN nv n ON n.id = l.nv_id JOIN network w ON o.network_id = w.id WHERE w.name = ? ORDER BY o.id, "
        "l.position"};
    for (auto _ : state) {
        qint64 rows = 0;
        qint64 sum = 0;
        {
            // Opening the connection inside the loop times it, just as the walk times opening its
            // server. The inner block destroys db and query before removeDatabase, which Qt
            // expects before a connection is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("scan"));
            db.setDatabaseName(path);
            db.open();
            for (const char* statement : statements) {
                QSqlQuery query(db);
                // Forward-only results skip caching rows already read, which keeps the scan as
                // plain as possible.
                query.setForwardOnly(true);
                query.prepare(QLatin1String(statement));
                query.bindValue(0, networkName);
                query.exec();
                while (query.next()) {
                    ++rows;
                    // Columns 5 to 7 add 1 only when their text is "true". This mirrors the three
                    // toBool terms in readNv.
                    sum += query.value(0).toString().size() + query.value(1).toInt() +
                           query.value(2).toInt() + query.value(3).toString().size() +
                           query.value(4).toInt() + (query.value(5).toString() == QLatin1String("true")) +
                           (query.value(6).toString() == QLatin1String("true")) +
                           (query.value(7).toString() == QLatin1String("true")) + query.value(8).toInt() +
                           query.value(9).toInt() + query.value(10).toInt();
                }
            }
        }
        // Removing the name lets the next iteration add a connection called "scan" again.
        QSqlDatabase::removeDatabase(QStringLiteral("scan"));
        if (rows != 128000)
            state.SkipWithError("the scan did not see 128,000 NV rows");
        benchmark::DoNotOptimize(sum);
    }
    state.counters["nv_rows"] = 128000;
}

// 30,000 NVs found by name the way a tag lookup finds them, every access starting from the
// server's networks, against one prepared SQL query per NV.
struct NvName {
    QString subsystem;
    QString device;
    QString object;
    QString nv;
};

// Built once, on first use. i runs from 0 to 29,999, and device cycles through 1 to 2,000. Because
// 7 and 32 share no factor, nv takes all 32 values in every 32 steps. For example, i = 5 gives
// device 6 and nv 3, which yields "Area 001", "Controller 00006", "Block 1" and "nvoValue04".
const std::vector<NvName>& lookupNames() {
    static const std::vector<NvName> names = [] {
        std::vector<NvName> result;
        for (int i = 0; result.size() < 30000; ++i) {
            const int device = i % 2000 + 1;
            const int nv = (i * 7) % 32;
            // Each area takes 40 consecutive devices, and each block takes 8 consecutive NVs (nv *
            // 4 / 32). Odd nv values get the "nvo" prefix and even ones get "nvi".
            result.push_back({QStringLiteral("Area %1").arg((device - 1) / 40 + 1, 3, 10, QLatin1Char('0')),
                              QStringLiteral("Controller %1").arg(device, 5, 10, QLatin1Char('0')),
                              QStringLiteral("Block %1").arg(nv * 4 / 32 + 1),
                              QStringLiteral("%1Value%2")
                                  .arg(nv % 2 ? QLatin1String("nvo") : QLatin1String("nvi"))
                                  .arg(nv + 1, 2, 10, QLatin1Char('0'))});
        }
        return result;
    }();
    return names;
}

// The server and network are opened once, outside the timed loop; only the lookups are measured.
void BM_LookupObjectModel(benchmark::State& state) {
    ObjectServer server(databasePath());
    server.open();
    Network network = server.networks().item(networkName);
    network.open();
    System system = network.systems().item(1);
    system.open();
    for (auto _ : state) {
        qint64 sum = 0;
        for (const NvName& name : lookupNames()) {
            // Every lookup starts again from server.networks() rather than reusing a handle, so
            // the full navigation is timed each time.
            const Subsystem all = server.networks()
                                      .item(networkName)
                                      .systems()
                                      .item(1)
                                      .subsystems()
                                      .item(QStringLiteral("ALL"));
            const Device device = all.subsystems().item(name.subsystem).appDevices().item(name.device);
            const NetworkVariable nv =
                device.interface().corlexObjects().item(name.object).networkVariables().item(name.nv);
            // subnetId and nodeId are read so the work matches the SQL, which also selects
            // d.subnet_id and d.node_id.
            sum += readNv(nv) + device.subnetId() + device.nodeId();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_LookupPlainSql(benchmark::State& state) {
    for (auto _ : state) {
        qint64 sum = 0;
        {
            // The connection opens inside the timed loop, so each iteration pays for opening it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lookup"));
            db.setDatabaseName(databasePath());
            db.open();
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // Prepared once and re-bound for each name, so parsing the statement is not repeated
            // 30,000 times.
            query.prepare(QStringLiteral(
                "SELECT n.name, n.direction, n.selector, n.format_type, n.service_type, n.priority,"
                " n.authentication, n.sync, n.nv_index, n.snvt_id, n.length, d.subnet_id, d.node_id"
                " FROM network w JOIN subsystem s ON s.network_id = w.id JOIN device d ON d.subsystem_id = "
                "s.id"
                " JOIN corlex_object o ON o.device_id = d.id JOIN object_nv l ON l.object_id = o.id"
                " JOIN nv n ON n.id = l.nv_id WHERE w.name = ? AND s.name = ? AND d.name = ? AND o.name = ?"
                " AND n.name = ? LIMIT 1"));
            for (const NvName& name : lookupNames()) {
                query.bindValue(0, networkName);
                query.bindValue(1, name.subsystem);
                query.bindValue(2, name.device);
                query.bindValue(3, name.object);
                query.bindValue(4, name.nv);
                query.exec();
                // A name with no matching row adds nothing. finish() releases the result before
                // the next exec.
                if (query.next())
                    sum +=
                        query.value(0).toString().size() + query.value(1).toInt() + query.value(11).toInt();
                query.finish();
            }
        }
        // Called after the inner block has destroyed db and query.
        QSqlDatabase::removeDatabase(QStringLiteral("lookup"));
        benchmark::DoNotOptimize(sum);
    }
}

// Each benchmark runs at least 2 seconds in total. Results are reported in milliseconds.
BENCHMARK(BM_LookupObjectModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LookupPlainSql)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WalkObjectModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainSqlScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each benchmark's mean time per iteration for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Stores the mean real time per iteration, keyed by function name. Runs that errored or had no
    // iterations are skipped, so a ratio that depends on them is never printed.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0)
                times[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    // Qt's SQL drivers need a QCoreApplication instance to exist before they are used.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto walk = reporter.times.find("BM_WalkObjectModel");
    const auto scan = reporter.times.find("BM_PlainSqlScan");
    // Each ratio is printed only when both of its benchmarks ran, for example when
    // --benchmark_filter leaves one out. A walk of 300 ms against a scan of 100 ms prints 3.00.
    if (walk != reporter.times.end() && scan != reporter.times.end())
        std::printf("walk / scan = %.2f (goal: 3 or less)\n", walk->second / scan->second);
    const auto lookup = reporter.times.find("BM_LookupObjectModel");
    const auto lookupSql = reporter.times.find("BM_LookupPlainSql");
    if (lookup != reporter.times.end() && lookupSql != reporter.times.end())
        std::printf("lookup by name: object model / SQL = %.2f\n", lookup->second / lookupSql->second);
    benchmark::Shutdown();
    return 0;
}
