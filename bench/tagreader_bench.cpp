// Reading a page's tags back, as `sketra-page check` and `serve` do, against reading the same
// bytes: formatted pages of 8,190, 32,490 and 64,890 tags in the generator's row layout, and pages
// of 160,000 tag openings without a closing (on lines of their own, and all on one line). Each
// size is timed for finding the tags, finding them with the names beside them, checking them
// against a network that holds every NV, and (for the served sizes) answering a request for the
// page as the preview server does, from its file to the bytes sent. The summary prints each in CPU
// time (the machine is shared) against the plain reading of the same page: a reader that stays
// linear keeps that ratio flat as the page grows, apart from caches and the memory it touches.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <nvtaginfo.h>
#include <pagecheck.h>
#include <pagepreview.h>
#include <pageserver.h>
#include <tagparser.h>
#include <webtag.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace webpage;

constexpr int formattedSizes[] = {8190, 32490, 64890};
constexpr int openingsOnly = 160000;

struct Page {
    QByteArray bytes; // as read from a file
    QString text;     // as the tools hold it
    std::vector<NetworkNv> network;
};

// A formatted page of count rows, as the generator lays them out.
Page formattedPage(int count) {
    Page page;
    QString text = QStringLiteral("<HTML>\r\n\t<BODY bgcolor=\"#FFFFFF\">\r\n\t\t<TABLE rows=1 cols=3 border=\"1\">\r\n");
    for (int i = 0; i < count; ++i) {
        NvTagInfo info;
        info.subsystemName = QStringLiteral("Floor %1").arg(i / 1000);
        info.deviceName = QStringLiteral("Device %1").arg(i / 10);
        info.nvName = QStringLiteral("nvoValue%1").arg(i % 10);
        info.isElsewhere = true;
        info.isOutput = i % 2 == 1;
        info.formatType = QStringLiteral("temp_p");
        info.subnetId = QString::number(1 + i / 127 / 255);
        info.nodeId = QString::number(1 + (i / 10) % 127);
        info.service = QStringLiteral("UR");
        info.priorityBit = QStringLiteral("0");
        info.authenticationBit = QStringLiteral("0");
        info.syncBit = QStringLiteral("0");
        info.nvIndex = QString::number(i % 10);
        info.nvSelector = QStringLiteral("3FFF");
        info.ryValue = QStringLiteral("3");
        info.txValue = QStringLiteral("300");
        info.snvtId = QStringLiteral("105");
        info.nvLength = QStringLiteral("2");
        const QString name = info.subsystemName + u'\\' + info.deviceName + u'\\' + info.nvName;
        text += QStringLiteral("\t\t\t<TR>\r\n\t\t\t\t<TD width=33% align=center>%1</TD>\r\n"
                               "\t\t\t\t<TD width=33% align=center>%2</TD>\r\n"
                               "\t\t\t\t<TD width=33% align=center>%3</TD>\r\n\t\t\t</TR>\r\n")
                    .arg(name, info.formatType, buildWebTag(info, usesTextField(true, info.isOutput), true));
        page.network.push_back({name, info, false});
    }
    text += QStringLiteral("\t\t</TABLE>\r\n\t</BODY>\r\n</HTML>\r\n");
    page.bytes = text.toLatin1();
    page.text = text;
    return page;
}

Page openingsPage(bool oneLine) {
    Page page;
    const QByteArray opening = oneLine ? "<OrvaneWeb FUNC=ShowValue SYMBOL=NVL_x " : "<OrvaneWeb FUNC=ShowValue SYMBOL=NVL_x\r\n";
    page.bytes.reserve(opening.size() * openingsOnly);
    for (int i = 0; i < openingsOnly; ++i)
        page.bytes += opening;
    page.text = QString::fromLatin1(page.bytes);
    return page;
}

// Page i: the formatted sizes first, then the openings on lines and on one line.
std::map<int, std::unique_ptr<Page>> g_pages;
const Page& pageOf(int key) {
    auto& page = g_pages[key];
    if (!page)
        page = std::make_unique<Page>(key == 1 ? openingsPage(false)
                                      : key == 2 ? openingsPage(true)
                                                 : formattedPage(key));
    return *page;
}

// The plain reading the others are measured against: the bytes made into the page's text and
// every line end counted.
void ReadBytes(benchmark::State& state) {
    const Page& page = pageOf(int(state.range(0)));
    for (auto _ : state) {
        const QString text = QString::fromLatin1(page.bytes);
        benchmark::DoNotOptimize(text.count(u'\n'));
    }
}

void FindTags(benchmark::State& state) {
    const Page& page = pageOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(findWebTags(QString::fromLatin1(page.bytes)).size());
}

void FindTagsWithNames(benchmark::State& state) {
    const Page& page = pageOf(int(state.range(0)));
    for (auto _ : state) {
        const QString text = QString::fromLatin1(page.bytes);
        NamesBeside names(text);
        int named = 0;
        for (const PageTag& tag : findWebTags(text))
            named += names.of(tag).has_value();
        benchmark::DoNotOptimize(named);
    }
}

void CheckPage(benchmark::State& state) {
    const Page& page = pageOf(int(state.range(0)));
    for (auto _ : state) {
        const CheckReport report = checkPage(QString::fromLatin1(page.bytes), page.network);
        if (report.count(TagStatus::Ok) != int(page.network.size()))
            state.SkipWithError("a tag was not found ok");
    }
}

void RenderPage(benchmark::State& state) {
    const Page& page = pageOf(int(state.range(0)));
    const SimulatedValues values;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderPage(QString::fromLatin1(page.bytes), values).size());
}

void ServePage(benchmark::State& state) {
    const Page& page = pageOf(int(state.range(0)));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("page.html")));
    if (!file.open(QIODevice::WriteOnly) || file.write(page.bytes) != page.bytes.size())
        state.SkipWithError("the page could not be written");
    file.close();
    PageServer server;
    server.serveFolder(dir.path(), {});
    const QUrl url(QStringLiteral("http://127.0.0.1/page.html"));
    for (auto _ : state) {
        const PageServer::Answer answer = server.answer(QStringLiteral("GET"), url, {}, {}, {});
        if (answer.status != 200)
            state.SkipWithError("the page was not served");
        benchmark::DoNotOptimize(answer.body.size());
    }
}

void everyPage(benchmark::internal::Benchmark* b) {
    for (int size : formattedSizes)
        b->Arg(size);
    b->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}

BENCHMARK(ReadBytes)->Apply(everyPage);
BENCHMARK(FindTags)->Apply(everyPage);
BENCHMARK(FindTagsWithNames)->Apply(everyPage);
BENCHMARK(CheckPage)->Arg(8190)->Arg(32490)->Arg(64890)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderPage)->Arg(8190)->Arg(32490)->Unit(benchmark::kMillisecond);
BENCHMARK(ServePage)->Arg(8190)->Arg(32490)->Unit(benchmark::kMillisecond);

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            perIteration[run.run_name.function_name][std::stoi(run.run_name.args)] =
                run.cpu_accumulated_time / double(run.iterations) * 1e3;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void summarise() const {
        std::printf("\nEach against reading the same bytes (CPU ms, and the ratio):\n");
        const auto read = perIteration.find("ReadBytes");
        if (read == perIteration.end())
            return;
        for (const auto& [key, readMs] : read->second) {
            const QString name = key == 1   ? QStringLiteral("160,000 openings, a line each")
                                 : key == 2 ? QStringLiteral("160,000 openings, one line")
                                            : QStringLiteral("%1 tags, formatted").arg(key);
            std::printf("  %-30s read %7.2f", qPrintable(name), readMs);
            for (const char* function : {"FindTags", "FindTagsWithNames", "CheckPage", "RenderPage", "ServePage"}) {
                const auto runs = perIteration.find(function);
                if (runs == perIteration.end() || !runs->second.count(key))
                    continue;
                const double ms = runs->second.at(key);
                std::printf("  %s %7.2f (%.1fx)", function, ms, ms / readMs);
            }
            std::printf("\n");
        }
    }

private:
    std::map<std::string, std::map<int, double>> perIteration;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    collector.summarise();
    benchmark::Shutdown();
    g_pages.clear();
    return 0;
}
