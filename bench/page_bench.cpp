// The page of a large network through the wizard's own output window and through sketra-page, each
// beside its baseline in the same run:
//   WizardPage/N      the output window generating the page of the first N verified paths (the
//                     verified order) and showing it; Copy to Clipboard of that page
//   SketraPage/N      sketra-page, formatted page of the same paths given on standard input
//   SaveAs            the window's Save As of the whole page; PlainWrite the same bytes written
//                     with a buffered file in mebibyte pieces
//   SqlRead           every field a formatted row shows, for every NV, with one plain SQL join
// N is 320,000 and every path of the network. Counters: CPU seconds, peak RSS in MiB (this
// process's peak is reset before each wizard step; sketra-page's is the child's own), and for the
// window the longest time the event loop went without running (a 5 ms heartbeat timer's largest
// gap), in milliseconds.
//
// The network is generated into a temporary folder (255 subsystems is the full domain):
//   SKETRA_BENCH_SUBSYSTEMS=255 page_bench
// or taken from SKETRA_BENCH_DATABASE and SKETRA_BENCH_NETWORK.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <fhtmloutput.h>
#include <nvtaginfo.h>
#include <networkgenerator.h>
#include <objectserver.h>
#include <outputwindowhost.h>
#include <services.h>
#include <verifiedpaths.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

struct Setup {
    QTemporaryDir dir;
    QString databasePath;
    QString networkName;
    QString pathsFile;    // every path of the network, in the verified list's order, one a line
    qsizetype pathCount = 0;
    QString savedPage;    // the window's Save As of the whole page
};
Setup* g_setup = nullptr;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The process's peak resident size, and its reset to the size now.
double peakMib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The longest time between two runs of the event loop while it lives.
class Heartbeat {
public:
    Heartbeat() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_timer.start();
        m_clock.start();
    }
    double longestMs() {
        beat();
        return double(m_longest) / 1e6;
    }

private:
    void beat() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The first count paths of the list (every one for count 0), as the wizard's verified list holds them.
QStringList readPaths(qsizetype count) {
    QFile file(g_setup->pathsFile);
    file.open(QIODevice::ReadOnly);
    QStringList paths;
    while (!file.atEnd() && (count <= 0 || paths.size() < count))
        paths << QString::fromUtf8(file.readLine()).chopped(1);
    return paths;
}

class BenchHost : public OutputWindowHost {
public:
    objectserver::ObjectServer& objectServer() override { return *server; }
    QString currentNetworkName() const override { return g_setup->networkName; }
    bool elsewhereSelected() const override { return true; }
    bool formattedSelected() const override { return true; }
    QStringList verifiedNVs() const override { return verified; }
    void setGenerationBar(GenerationBar, int) override {}
    void returnToVerification() override {}
    void requestExit() override {}

    std::unique_ptr<objectserver::ObjectServer> server;
    QStringList verified;
};

std::unique_ptr<BenchHost> openHost(qsizetype paths) {
    auto host = std::make_unique<BenchHost>();
    host->server = std::make_unique<objectserver::ObjectServer>(g_setup->databasePath);
    host->server->open();
    objectserver::Network network = host->server->networks().item(g_setup->networkName);
    network.open();
    objectserver::System system = network.systems().item(1);
    system.open();
    host->verified = readPaths(paths);
    // The wizard's object server has read the network for its tree before any page is made.
    const objectserver::Subsystem all = system.subsystems().item(QStringLiteral("ALL"));
    webpage::getNvInfo(true, host->verified.first(), all);
    return host;
}

qsizetype pathsOf(const benchmark::State& state) {
    return state.range(0) > 0 ? std::min(qsizetype(state.range(0)), g_setup->pathCount) : g_setup->pathCount;
}

void WizardPage(benchmark::State& state) {
    services::TestHooks hooks; // Save As takes its name from here
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<BenchHost> host = openHost(pathsOf(state));
        auto window = std::make_unique<fHTMLOutput>(*host);
        QCoreApplication::processEvents();
        resetPeak();
        state.ResumeTiming();

        double generation = 0;
        double generationBlock = 0;
        {
            Heartbeat heartbeat;
            const double before = cpuSeconds();
            window->generateHTML();
            state.counters["generate_block_ms"] = heartbeat.longestMs();
            window->show();
            QCoreApplication::processEvents(); // the list's first rows are drawn
            generation = cpuSeconds() - before;
            generationBlock = heartbeat.longestMs();
        }
        state.SetIterationTime(generation);
        state.counters["cpu_s"] = generation;
        state.counters["peak_MiB"] = peakMib();
        state.counters["longest_block_ms"] = generationBlock;
        state.counters["lines"] = double(window->page().lineCount());

        {
            Heartbeat heartbeat;
            const double before = cpuSeconds();
            window->findChild<QPushButton*>(QStringLiteral("cmdCopyToClipboard"))->click();
            QCoreApplication::processEvents();
            state.counters["copy_cpu_s"] = cpuSeconds() - before;
            state.counters["copy_block_ms"] = heartbeat.longestMs();
        }
        state.counters["copy_peak_MiB"] = peakMib();

        if (state.range(0) == 0) {
            g_setup->savedPage = g_setup->dir.filePath(QStringLiteral("saved.html"));
            hooks.fileNames.push_back(g_setup->savedPage);
            Heartbeat heartbeat;
            QElapsedTimer wall;
            wall.start();
            const double before = cpuSeconds();
            window->findChild<QPushButton*>(QStringLiteral("cmdSaveAs"))->click();
            state.counters["save_cpu_s"] = cpuSeconds() - before;
            state.counters["save_wall_s"] = double(wall.nsecsElapsed()) / 1e9;
            state.counters["save_block_ms"] = heartbeat.longestMs();
            state.counters["save_peak_MiB"] = peakMib();
            if (!hooks.messages.empty())
                state.SkipWithError(qPrintable(hooks.messages.front().text));
        }
        state.PauseTiming();
        window.reset();
        host.reset();
        state.ResumeTiming();
    }
}

// The same bytes as the window saved, written with a buffered file in mebibyte pieces.
void PlainWrite(benchmark::State& state) {
    QFile saved(g_setup->savedPage);
    if (g_setup->savedPage.isEmpty() || !saved.open(QIODevice::ReadOnly)) {
        state.SkipWithError("run WizardPage of every path first (it saves the page)");
        return;
    }
    const QByteArray bytes = saved.readAll();
    for (auto _ : state) {
        QFile file(g_setup->dir.filePath(QStringLiteral("plain.html")));
        QElapsedTimer wall;
        wall.start();
        const double before = cpuSeconds();
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write");
            return;
        }
        constexpr qsizetype piece = 1 << 20;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            file.write(bytes.constData() + at, std::min(piece, bytes.size() - at));
        file.flush();
        state.counters["cpu_s"] = cpuSeconds() - before;
        state.counters["wall_s"] = double(wall.nsecsElapsed()) / 1e9;
        // Save As puts the page on the disk before it replaces the old one: the same here.
        ::fsync(file.handle());
        file.close();
        state.counters["wall_synced_s"] = double(wall.nsecsElapsed()) / 1e9;
        state.counters["bytes"] = double(bytes.size());
    }
}

// sketra-page with the paths on standard input, measured by /usr/bin/time: a child forked from
// this large process would report this process's memory as its own peak.
void SketraPage(benchmark::State& state) {
    const qsizetype count = pathsOf(state);
    const QString list = g_setup->dir.filePath(QStringLiteral("paths-%1.txt").arg(count));
    {
        QFile file(list);
        file.open(QIODevice::WriteOnly);
        for (const QString& path : readPaths(count))
            file.write(path.toUtf8() + '\n');
    }
    for (auto _ : state) {
        QProcess process;
        process.setStandardInputFile(list);
        process.setStandardOutputFile(QStringLiteral("/dev/null"));
        const QByteArray marker = "sketra-page usage:";
        process.start(QStringLiteral("/usr/bin/time"),
                      {QStringLiteral("-f"), QString::fromLatin1(marker) + QStringLiteral(" %e %U %S %M"),
                       QCoreApplication::applicationDirPath() + QStringLiteral("/sketra-page"),
                       QStringLiteral("--database"), g_setup->databasePath, QStringLiteral("--network"),
                       g_setup->networkName, QStringLiteral("--nv-file"), QStringLiteral("-")});
        process.waitForFinished(-1);
        const QByteArray errors = process.readAllStandardError();
        const qsizetype at = errors.lastIndexOf(marker);
        if (process.exitCode() != 0 || at < 0) {
            state.SkipWithError(errors.constData());
            return;
        }
        const QList<QByteArray> fields = errors.mid(at + marker.size()).simplified().split(' ');
        const double cpu = fields.value(1).toDouble() + fields.value(2).toDouble();
        state.SetIterationTime(cpu);
        state.counters["cpu_s"] = cpu;
        state.counters["wall_s"] = fields.value(0).toDouble();
        state.counters["peak_MiB"] = fields.value(3).toDouble() / 1024.0;
    }
}

// Every field a formatted row shows, for every NV, read with one plain join.
void SqlRead(benchmark::State& state) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-plain"));
    db.setDatabaseName(g_setup->databasePath);
    if (!db.open()) {
        state.SkipWithError("plain SQL connection failed");
        return;
    }
    for (auto _ : state) {
        const double before = cpuSeconds();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT s.name, d.name, nv.name, nv.direction, nv.selector, nv.format_type, nv.service_type,"
            " nv.priority, nv.authentication, nv.sync, nv.nv_index, nv.snvt_id, nv.length, d.subnet_id,"
            " d.node_id FROM nv JOIN device d ON d.id = nv.device_id JOIN subsystem s ON s.id = "
            "d.subsystem_id JOIN network n ON n.id = nv.network_id WHERE n.name = ? ORDER BY nv.id"));
        q.bindValue(0, g_setup->networkName);
        if (!q.exec()) {
            state.SkipWithError("plain NV read failed");
            return;
        }
        qint64 rows = 0;
        qint64 chars = 0;
        while (q.next()) {
            for (int column = 0; column < 15; ++column)
                chars += q.value(column).toString().size();
            ++rows;
        }
        benchmark::DoNotOptimize(chars);
        const double cpu = cpuSeconds() - before;
        state.SetIterationTime(cpu);
        state.counters["cpu_s"] = cpu;
        state.counters["NVs"] = double(rows);
    }
}

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    Setup setup;
    g_setup = &setup;
    setup.databasePath = qEnvironmentVariable("SKETRA_BENCH_DATABASE");
    setup.networkName = qEnvironmentVariable("SKETRA_BENCH_NETWORK", QStringLiteral("Big"));
    if (setup.databasePath.isEmpty()) {
        setup.databasePath = setup.dir.filePath(QStringLiteral("big.db"));
        objectserver::GenerateOptions options;
        options.name = setup.networkName;
        options.subsystems = envInt("SKETRA_BENCH_SUBSYSTEMS", 20);
        options.devices = 127;
        options.objects = 4;
        options.nvs = 32;
        options.tavikEvery = 10;
        if (!objectserver::generateNetwork(setup.databasePath, options).ok) {
            std::fprintf(stderr, "generating the network failed\n");
            return 1;
        }
    }
    {
        QProcess list;
        list.start(QCoreApplication::applicationDirPath() + QStringLiteral("/sketra-page"),
                   {QStringLiteral("--database"), setup.databasePath, QStringLiteral("--network"),
                    setup.networkName, QStringLiteral("--list-paths")});
        list.waitForFinished(-1);
        QStringList paths = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        paths = VerifiedPaths(paths).paths();
        setup.pathCount = paths.size();
        setup.pathsFile = setup.dir.filePath(QStringLiteral("verified.txt"));
        QFile file(setup.pathsFile);
        file.open(QIODevice::WriteOnly);
        for (const QString& path : std::as_const(paths))
            file.write(path.toUtf8() + '\n');
    }
    std::fprintf(stderr, "%lld paths\n", qint64(setup.pathCount));

    const auto one = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
    };
    for (const int paths : {320000, 0}) {
        one(benchmark::RegisterBenchmark("WizardPage", WizardPage)->Arg(paths));
        one(benchmark::RegisterBenchmark("SketraPage", SketraPage)->Arg(paths));
    }
    benchmark::RegisterBenchmark("PlainWrite", PlainWrite)->Unit(benchmark::kSecond)->Iterations(1);
    one(benchmark::RegisterBenchmark("SqlRead", SqlRead));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
