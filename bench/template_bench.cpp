// A template page against the built-in formatted page, for the same paths and the same lookups:
//   FormattedPage/N   the formatted page's records made and its bytes written out (as sketra-page
//                     writes it to standard output)
//   TemplatePage/N    the shipped responsive template: every NV kept, then rendered NV by NV
// The lookups are made up from each path without a database, so that both measure the page's own
// work; N is up to a whole field-bus domain's two million paths. Counters: CPU seconds, peak RSS in
// MiB (reset before each run), the page's bytes.
//   template_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <pagegenerator.h>
#include <pagetemplate.h>
#include <templatepage.h>

#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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

// Paths shaped as a generated domain's: 255 subsystems, devices of eight NVs, in sorted order.
class MadePaths : public webpage::NvPaths {
public:
    explicit MadePaths(qsizetype count)
        : m_count(count) {}
    qsizetype size() const override { return m_count; }
    QString at(qsizetype i) const override {
        return QStringLiteral("Subsystem %1\\Device %2\\Object %3\\%4%5")
            .arg(i / 8000, 3, 10, QLatin1Char('0'))
            .arg(i / 8, 7, 10, QLatin1Char('0'))
            .arg(i / 8 % 3)
            .arg(i % 2 ? QStringLiteral("nvoValue") : QStringLiteral("nviSetpoint"))
            .arg(i % 8);
    }

private:
    qsizetype m_count;
};

webpage::NvTagInfo madeInfo(const QString& path) {
    const QStringList parts = path.split(u'\\');
    webpage::NvTagInfo info;
    info.subsystemName = parts.at(0);
    info.deviceName = parts.at(1);
    info.corlexObjectName = parts.at(2);
    info.nvName = parts.at(3);
    info.isElsewhere = true;
    info.isOutput = info.nvName.startsWith(u"nvo");
    info.formatType = QStringLiteral("temp_p");
    info.subnetId = QString::number(parts.at(0).size());
    info.nodeId = QString::number(qHash(parts.at(1)) % 127);
    info.service = QStringLiteral("UR");
    info.priorityBit = info.authenticationBit = info.syncBit = QStringLiteral("0");
    info.nvIndex = parts.at(3).right(1);
    info.nvSelector = QStringLiteral("3F5F");
    info.ryValue = QStringLiteral("3");
    info.txValue = QStringLiteral("300");
    info.snvtId = QStringLiteral("105");
    info.nvLength = QStringLiteral("2");
    return info;
}

void report(benchmark::State& state, double cpu, qint64 bytes) {
    state.SetIterationTime(cpu);
    state.counters["cpu_s"] = cpu;
    state.counters["peak_MiB"] = peakMib();
    state.counters["page_MiB"] = double(bytes) / (1024.0 * 1024.0);
}

void FormattedPage(benchmark::State& state) {
    const auto paths = std::make_shared<MadePaths>(state.range(0));
    for (auto _ : state) {
        resetPeak();
        const double before = cpuSeconds();
        qint64 bytes = 0;
        {
            const webpage::CompactPage page =
                webpage::CompactPage::generate(paths, {true, true}, madeInfo, {}, {}, false);
            page.writeBytes([&](QByteArrayView piece) {
                bytes += piece.size();
                return true;
            });
        }
        report(state, cpuSeconds() - before, bytes);
    }
}

void TemplatePage(benchmark::State& state) {
    const auto paths = std::make_shared<MadePaths>(state.range(0));
    const auto loaded = webpage::PageTemplate::load(QStringLiteral(SKETRA_SOURCE_DIR "/data/templates/responsive.html"));
    const webpage::PageTemplate& pageTemplate = std::get<webpage::PageTemplate>(loaded);
    for (auto _ : state) {
        resetPeak();
        const double before = cpuSeconds();
        qint64 bytes = 0;
        {
            const webpage::TemplateNvs nvs = webpage::TemplateNvs::lookUp(paths, true, madeInfo);
            webpage::renderTemplatePage(pageTemplate, {QStringLiteral("Domain"), true, QStringLiteral("2026-01-01")},
                                        nvs, [&](QByteArrayView piece) {
                                            bytes += piece.size();
                                            return true;
                                        });
        }
        report(state, cpuSeconds() - before, bytes);
    }
}

} // namespace

BENCHMARK(FormattedPage)->Arg(20000)->Arg(200000)->Arg(2000000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(TemplatePage)->Arg(20000)->Arg(200000)->Arg(2000000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
