// A whole field-bus domain through the real programs: the wizard window opening and scanning the
// network into both trees (offscreen, bars and labels included), `sketra-page --list-paths`, and
// the formatted page of every NV once. Each stands beside a plain baseline measured in the same
// run: reading the same rows with plain SQL, and for the path list also allocating the same node
// arrays.
//
// The network is generated into a temporary folder (255 x 127 devices is the full domain; the
// default is smaller so that a run stays short while iterating). To measure an existing database:
//   SKETRA_BENCH_DATABASE=big.db SKETRA_BENCH_NETWORK=Big large_network_bench
// With SKETRA_BENCH_SERVER=CONNINFO (a site server's database, empty or initialised) the network is
// pushed there too, and the wizard's opening and scan and --list-paths also run on the server
// (bench/server_bench.sh starts a server on the loopback address for that).
// WizardTickAll and WizardUntickWide tick and untick through the wizard's find bar and check boxes
// with a heartbeat timer running, whose largest gap is the longest the window went unserved; the
// generated database also holds "Wide", one subsystem of 5,000 devices (SKETRA_BENCH_WIDE_NETWORK
// names such a network in a database of your own).
// With SKETRA_BENCH_WIZARD_PAGE=1 the wizard also ticks every NV and makes their page in its own
// output window (slow and large on the full domain: see docs/performance.md).
// Peak memory of the wizard is this process's (run it alone with --benchmark_filter for a clean
// figure); that of sketra-page is the child's own, as the kernel reports it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <checktreeview.h>
#include <fmain.h>
#include <networkgenerator.h>
#include <objectserver.h>
#include <programstate.h>
#include <services.h>
#include <siteserver.h>
#include <treefindbar.h>
#include <verifiednvlist.h>
#include <verifiedpaths.h>

#include <sys/resource.h>

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Setup {
    QTemporaryDir dir;
    QString databasePath;
    QString networkName;
    QString wideName; // one subsystem of many devices; empty when the database is the user's
    QStringList allNvFiles; // one path per NV (the all-NV branch of every device), in pieces
    qint64 nvRows = 0;
    std::vector<std::pair<std::string, std::string>> figures; // printed at the end
};
Setup* g_setup = nullptr;
QString g_server; // the site server's connection string; empty: the file only

void note(const std::string& what, const QString& value) {
    g_setup->figures.emplace_back(what, value.toStdString());
}

double cpuSeconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QString mib(long kib) {
    return QString::number(double(kib) / 1024.0, 'f', 0) + QStringLiteral(" MiB");
}

QSqlDatabase plainConnection() {
    const QString name = QStringLiteral("bench-plain");
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(g_setup->databasePath);
    if (!db.open())
        qFatal("plain SQL connection failed");
    return db;
}

qint64 networkId() {
    QSqlQuery q(plainConnection());
    q.prepare(QStringLiteral("SELECT id FROM network WHERE name = ?"));
    q.bindValue(0, g_setup->networkName);
    if (!q.exec() || !q.next())
        qFatal("no network %s", qPrintable(g_setup->networkName));
    return q.value(0).toLongLong();
}

// The rows the object server reads for a network's tree, read with plain SQL and dropped.
qint64 scanRows(const std::function<void(int table, const QSqlQuery&)>& perRow) {
    static const char* const statements[] = {
        "SELECT id, parent_id, name FROM subsystem WHERE network_id = ? ORDER BY id",
        "SELECT id, subsystem_id, name, program_id, subnet_id, node_id FROM device WHERE network_id = ? "
        "ORDER BY id",
        "SELECT id, device_id, name, direction, selector, format_type, service_type, priority, "
        "authentication,"
        " sync, nv_index, snvt_id, length FROM nv WHERE network_id = ? ORDER BY id",
        "SELECT id, device_id, name FROM corlex_object WHERE network_id = ? ORDER BY id",
        "SELECT l.object_id, l.nv_id FROM corlex_object o JOIN object_nv l ON l.object_id = o.id"
        " WHERE o.network_id = ? ORDER BY o.id, l.position"};
    const qint64 id = networkId();
    qint64 rows = 0;
    for (int table = 0; table < 5; ++table) {
        QSqlQuery q(plainConnection());
        q.setForwardOnly(true);
        q.prepare(QLatin1String(statements[table]));
        q.bindValue(0, id);
        if (!q.exec())
            qFatal("plain scan failed");
        while (q.next()) {
            perRow(table, q);
            ++rows;
        }
    }
    return rows;
}

// ---- the wizard ----

double millisecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// What the user of a whole domain does next, on the tree just scanned: types into the find bar
// (each keystroke a search of every node; the first one also gathers the names), ticks all
// matches through the usual node-check path, and floats the tree (every check state copied).
void measureFind(fMain& window, CheckTreeView& tree) {
    const double opening = millisecondsOf([&] { tree.openFindBar(); });
    note("find: open the bar (gathers the names)", QString::number(opening, 'f', 1) + " ms");
    const QString typed = QStringLiteral("nvoValue04");
    double first = 0;
    double slowest = 0;
    for (qsizetype length = 1; length <= typed.size(); ++length) {
        const double ms = millisecondsOf([&] { tree.find(typed.left(length)); });
        (length == 1 ? first : slowest) = std::max(length == 1 ? first : slowest, ms);
    }
    note("find: first keystroke (one letter)", QString::number(first, 'f', 1) + " ms");
    note("find: slowest later keystroke of \"" + typed.toStdString() + "\"", QString::number(slowest, 'f', 1) + " ms");
    const double backslash = millisecondsOf([&] { tree.find(QStringLiteral("Area 100\\Controller 1")); });
    note("find: a path piece", QString::number(backslash, 'f', 1) + " ms");

    const auto* list = window.findChild<VerifiedNvList*>(QStringLiteral("lstVerifiedNVs"));
    for (const QString& text : {QStringLiteral("Controller 0"), typed}) {
        tree.find(text);
        const qsizetype matches = qsizetype(tree.matches().size());
        const double ms = millisecondsOf([&] { tree.tickAllMatches(); });
        note(QStringLiteral("tick all %1 matches of \"%2\" (list then %3)")
                 .arg(matches)
                 .arg(text)
                 .arg(list ? list->count() : -1)
                 .toStdString(),
             QString::number(ms / 1000.0, 'f', 2) + " s");
    }
    tree.closeFindBar();
    QCoreApplication::processEvents();
    const double floating = millisecondsOf([&] { window.cmdFloat_Click(); });
    note("float the whole tree (copy every check)", QString::number(floating, 'f', 1) + " ms");
}

// Every NV ticked (each top-level subsystem as a click would, the list taking them in one batch),
// then the verification page and the page of all of them through the wizard's own output window.
void measureWholePage(fMain& window, CheckTreeView& tree) {
    window.unfloatTree();
    if (window.currentPage() == 2)
        window.cmdNext_Click(); // from the opening page on to the tree, which empties the list
    const auto* list = window.findChild<VerifiedNvList*>(QStringLiteral("lstVerifiedNVs"));
    const double ticking = millisecondsOf([&] {
        emit tree.nodeChecksStarting();
        for (int row = 0; row < tree.childCount(0); ++row) {
            const int top = tree.child(0, row);
            tree.setChecked(top, true);
            emit tree.nodeCheck(top);
        }
        emit tree.nodeChecksFinished();
    });
    note(QStringLiteral("tick every top-level node (list then %1)").arg(list ? list->count() : -1).toStdString(),
         QString::number(ticking / 1000.0, 'f', 2) + " s");
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double verifying = millisecondsOf([&] { window.cmdNext_Click(); });
    const double generating = millisecondsOf([&] { window.cmdNext_Click(); });
    const double showing = millisecondsOf([&] { window.cmdFinish_Click(); });
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    note("wizard page of every ticked NV: verification page", QString::number(verifying / 1000.0, 'f', 2) + " s");
    note("wizard page of every ticked NV: generation", QString::number(generating / 1000.0, 'f', 2) + " s");
    note("wizard page of every ticked NV: output window shown", QString::number(showing / 1000.0, 'f', 2) + " s");
    note("wizard peak RSS after the page", mib(after.ru_maxrss));
    note("wizard status after the page",
         QStringLiteral("%1 (page %2)").arg(window.statusText()).arg(window.currentPage()));
}

void WizardOpenAndScan(benchmark::State& state, bool onServer) {
    services::TestHooks hooks; // a box (no Tavik device, a failure) is recorded, not shown
    const std::string on = onServer ? "server: " : "";
    for (auto _ : state) {
        state.PauseTiming();
        ProgramState programState(QStringList{QStringLiteral("sketra")});
        // The wizard finds the server as a user's would: through ZERVO_SERVER.
        if (onServer)
            qputenv("ZERVO_SERVER", g_server.toUtf8());
        auto window = std::make_unique<fMain>(programState, onServer ? QString() : g_setup->databasePath);
        qunsetenv("ZERVO_SERVER");
        window->load();
        window->show();
        window->cmdNext_Click();
        auto* networks = window->findChild<QListWidget*>(QStringLiteral("lstNetworks"));
        const QList<QListWidgetItem*> found = networks->findItems(g_setup->networkName, Qt::MatchExactly);
        if (found.isEmpty()) {
            state.SkipWithError("network not listed");
            return;
        }
        networks->setCurrentItem(found.first());
        QCoreApplication::processEvents();
        state.ResumeTiming();

        QElapsedTimer wall;
        wall.start();
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        window->cmdNext_Click(); // opens the network and scans it into both trees
        rusage after{};
        getrusage(RUSAGE_SELF, &after);

        state.PauseTiming();
        const auto* tree = window->findChild<CheckTreeView*>(QStringLiteral("tvwZervoNetwork"));
        const int nodes = tree ? tree->nodeCount() : 0;
        state.counters["nodes per tree"] = nodes;
        note(on + "wizard open + scan, wall",
             QString::number(double(wall.elapsed()) / 1000.0, 'f', 2) + " s");
        note(on + "wizard open + scan, CPU",
             QString::number(cpuSeconds(after) - cpuSeconds(before), 'f', 2) + " s");
        note(on + "wizard peak RSS of this process", mib(after.ru_maxrss));
        note(on + "wizard nodes per tree", QString::number(nodes));
        note(on + "wizard bar NVs at the end",
             QString::number(window->findChild<QProgressBar*>(QStringLiteral("barNVs"))->value()));
        if (tree && !onServer) {
            measureFind(*window, *const_cast<CheckTreeView*>(tree));
            if (qEnvironmentVariableIntValue("SKETRA_BENCH_WIZARD_PAGE") == 1)
                measureWholePage(*window, *const_cast<CheckTreeView*>(tree));
        }
        window.reset();
        state.ResumeTiming();
    }
}

// ---- ticking on the whole domain ----

// The wizard on the tree page of network, scanned into both trees; null (and the benchmark skipped)
// when the network is not listed.
std::unique_ptr<fMain> openWizard(benchmark::State& state, ProgramState& programState, const QString& network) {
    auto window = std::make_unique<fMain>(programState, g_setup->databasePath);
    window->load();
    window->show();
    window->cmdNext_Click();
    auto* networks = window->findChild<QListWidget*>(QStringLiteral("lstNetworks"));
    const QList<QListWidgetItem*> found = networks->findItems(network, Qt::MatchExactly);
    if (found.isEmpty()) {
        state.SkipWithError("network not listed");
        return nullptr;
    }
    networks->setCurrentItem(found.first());
    QCoreApplication::processEvents();
    window->cmdNext_Click(); // opens and scans
    if (window->currentPage() == 2)
        window->cmdNext_Click(); // on to the tree
    QCoreApplication::processEvents();
    return window;
}

long currentRssKib() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// One user action on the wizard as the event loop sees it: CPU, wall, the memory it added, and the
// longest time the loop did not come round (a 5 ms heartbeat's largest gap, the action's own start
// and end included).
struct ActionFigures {
    double cpu = 0;
    double wall = 0;
    double longestBlock = 0;
    long rssGrowthKib = 0;
    long peakKib = 0;
};

ActionFigures measureAction(const std::function<void()>& action) {
    QElapsedTimer beat;
    double longest = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longest = std::max(longest, double(beat.nsecsElapsed()) / 1e9);
        beat.restart();
    });
    heartbeat.start();
    beat.start();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    longest = 0;
    const long rssBefore = currentRssKib();
    ActionFigures figures;
    QElapsedTimer wall;
    wall.start();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    action();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    figures.wall = double(wall.nsecsElapsed()) / 1e9;
    settle.restart();
    while (settle.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    figures.cpu = cpuSeconds(after) - cpuSeconds(before);
    figures.longestBlock = longest;
    figures.rssGrowthKib = currentRssKib() - rssBefore;
    figures.peakKib = after.ru_maxrss;
    return figures;
}

void report(benchmark::State& state, const std::string& what, const ActionFigures& f) {
    state.counters[what + " CPU s"] = f.cpu;
    state.counters[what + " longest block s"] = f.longestBlock;
    note(what + ": CPU / wall", QStringLiteral("%1 s / %2 s").arg(f.cpu, 0, 'f', 2).arg(f.wall, 0, 'f', 2));
    note(what + ": longest event-loop block", QString::number(f.longestBlock, 'f', 3) + " s");
    note(what + ": memory kept / peak RSS", mib(f.rssGrowthKib) + " / " + mib(f.peakKib));
}

// The plain way to the same order: the paths (in a scrambled order, as ticks deliver them) given
// collation keys and sorted once into a vector.
double sortedVectorBaseline(QStringList paths) {
    std::shuffle(paths.begin(), paths.end(), std::mt19937(7));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    {
        QCollator collator{QLocale(QLocale::English)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::pair<QCollatorSortKey, qsizetype>> keyed;
        keyed.reserve(size_t(paths.size()));
        for (qsizetype i = 0; i < paths.size(); ++i)
            keyed.emplace_back(collator.sortKey(paths.at(i)), i);
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        std::vector<QString> sorted;
        sorted.reserve(keyed.size());
        for (const auto& entry : keyed)
            sorted.push_back(paths.at(entry.second));
        benchmark::DoNotOptimize(sorted.data());
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    return cpuSeconds(after) - cpuSeconds(before);
}

QPushButton* tickAllButton(CheckTreeView& tree) {
    tree.openFindBar();
    return tree.findBar()->findChild<QPushButton*>(QStringLiteral("cmdTickAllMatches"));
}

// "Tick all matches" of "Controller 1" on the whole domain through the wizard's own find bar.
void WizardTickAll(benchmark::State& state) {
    services::TestHooks hooks;
    for (auto _ : state) {
        state.PauseTiming();
        ProgramState programState(QStringList{QStringLiteral("sketra")});
        std::unique_ptr<fMain> window = openWizard(state, programState, g_setup->networkName);
        if (!window)
            return;
        auto* tree = window->findChild<CheckTreeView*>(QStringLiteral("tvwZervoNetwork"));
        const auto* list = window->findChild<VerifiedNvList*>(QStringLiteral("lstVerifiedNVs"));
        QPushButton* button = tickAllButton(*tree);
        tree->find(QStringLiteral("Controller 1"));
        const qsizetype matches = qsizetype(tree->matches().size());
        state.ResumeTiming();
        const ActionFigures ticking = measureAction([&] { button->click(); });
        state.PauseTiming();
        const std::string what = QStringLiteral("tick all %1 matches (%2 paths)")
                                     .arg(matches)
                                     .arg(list->count())
                                     .toStdString();
        report(state, what, ticking);
        note(what + ": status", window->statusText());
        const double baseline = sortedVectorBaseline(list->paths());
        state.counters["baseline CPU s"] = baseline;
        note("baseline: the same paths sorted into a vector, CPU", QString::number(baseline, 'f', 2) + " s");

        // Every match is ticked already: the second press finds nothing to add.
        const ActionFigures again = measureAction([&] { button->click(); });
        report(state, "tick all matches again (nothing new)", again);
        tree->closeFindBar();
        const ActionFigures floating = measureAction([&] { window->cmdFloat_Click(); });
        report(state, "float the tree after the tick (every check copied)", floating);
        const ActionFigures docking = measureAction([&] { window->unfloatTree(); });
        report(state, "dock it again (every check copied back)", docking);
        window.reset();
        state.ResumeTiming();
    }
}

// A subsystem of 5,000 devices (320,000 paths below it) ticked and unticked by a click on its
// check box, then "Tick all matches" of its devices after the untick.
void WizardUntickWide(benchmark::State& state) {
    services::TestHooks hooks;
    for (auto _ : state) {
        state.PauseTiming();
        if (g_setup->wideName.isEmpty()) {
            state.SkipWithError("no wide network in this database");
            return;
        }
        ProgramState programState(QStringList{QStringLiteral("sketra")});
        std::unique_ptr<fMain> window = openWizard(state, programState, g_setup->wideName);
        if (!window)
            return;
        auto* tree = window->findChild<CheckTreeView*>(QStringLiteral("tvwZervoNetwork"));
        const auto* list = window->findChild<VerifiedNvList*>(QStringLiteral("lstVerifiedNVs"));
        const int top = tree->child(0, 0);
        // What a click on the check box ends in: the state set, then nodeCheck.
        const auto click = [&](bool checked) {
            tree->setChecked(top, checked);
            emit tree->nodeCheck(top);
        };
        state.ResumeTiming();
        const ActionFigures ticking = measureAction([&] { click(true); });
        state.PauseTiming();
        report(state, QStringLiteral("tick the top node (%1 paths)").arg(list->count()).toStdString(), ticking);
        const QStringList paths = list->paths();
        state.ResumeTiming();
        const ActionFigures unticking = measureAction([&] { click(false); });
        state.PauseTiming();
        report(state, QStringLiteral("untick the top node (list then %1)").arg(list->count()).toStdString(),
               unticking);
        const double baseline = sortedVectorBaseline(paths);
        note("baseline: the top node's paths sorted into a vector, CPU", QString::number(baseline, 'f', 2) + " s");

        QPushButton* button = tickAllButton(*tree);
        tree->find(QStringLiteral("Controller"));
        const qsizetype matches = qsizetype(tree->matches().size());
        const ActionFigures tickAll = measureAction([&] { button->click(); });
        report(state,
               QStringLiteral("tick all %1 matches after the untick (%2 paths)")
                   .arg(matches)
                   .arg(list->count())
                   .toStdString(),
               tickAll);
        window.reset();
        state.ResumeTiming();
    }
}

void SqlScanBaseline(benchmark::State& state) {
    for (auto _ : state) {
        qint64 chars = 0;
        // Columns per statement of scanRows(), so that no row pays for a record of its own.
        static const int columns[] = {3, 6, 13, 3, 2};
        const qint64 rows = scanRows([&](int table, const QSqlQuery& q) {
            for (int column = 0; column < columns[table]; ++column)
                chars += q.value(column).toString().size();
        });
        benchmark::DoNotOptimize(chars);
        state.counters["rows"] = double(rows);
    }
}

// ---- sketra-page ----

struct ChildRun {
    bool ok = false;
    double cpu = 0;
    double wall = 0;
    long peakKib = 0;
    QByteArray out;
};

// Measured by /usr/bin/time: a child forked from this (large) process would report this
// process's memory as its own peak.
ChildRun runSketraPage(const QStringList& arguments, const QString& outputFile = {}) {
    ChildRun run;
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    const QByteArray marker = "sketra-page usage:";
    QElapsedTimer wall;
    wall.start();
    process.start(QStringLiteral("/usr/bin/time"),
                  QStringList{QStringLiteral("-f"),
                              QString::fromLatin1(marker) + QStringLiteral(" %e %U %S %M"),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/sketra-page")} +
                      arguments);
    if (!process.waitForFinished(-1))
        return run;
    run.wall = double(wall.elapsed()) / 1000.0;
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    const QByteArray errors = process.readAllStandardError();
    const qsizetype at = errors.lastIndexOf(marker);
    if (at >= 0) {
        const QList<QByteArray> fields = errors.mid(at + marker.size()).simplified().split(' ');
        if (fields.size() >= 4) {
            run.cpu = fields[1].toDouble() + fields[2].toDouble();
            run.peakKib = fields[3].toLong();
        }
    }
    if (outputFile.isEmpty())
        run.out = process.readAllStandardOutput();
    if (!run.ok)
        std::fprintf(stderr, "sketra-page: %s\n", errors.constData());
    return run;
}

QStringList networkArguments(bool onServer = false) {
    return {onServer ? QStringLiteral("--server") : QStringLiteral("--database"),
            onServer ? g_server : g_setup->databasePath, QStringLiteral("--network"), g_setup->networkName};
}

void ListPaths(benchmark::State& state, bool onServer) {
    const std::string on = onServer ? "server: " : "";
    for (auto _ : state) {
        const ChildRun run = runSketraPage(networkArguments(onServer) << QStringLiteral("--list-paths"));
        if (!run.ok) {
            state.SkipWithError("sketra-page --list-paths failed");
            return;
        }
        state.SetIterationTime(run.cpu);
        const qsizetype lines = run.out.count('\n');
        state.counters["paths"] = double(lines);
        note(on + "--list-paths CPU", QString::number(run.cpu, 'f', 2) + " s");
        note(on + "--list-paths wall", QString::number(run.wall, 'f', 2) + " s");
        note(on + "--list-paths peak RSS", mib(run.peakKib));
        if (onServer)
            continue;

        // One path per NV, for the page of every NV, in files below the page tool's size limit.
        g_setup->allNvFiles.clear();
        QFile file;
        for (const QByteArray& line : run.out.split('\n')) {
            if (!line.contains("\\[All Network Variables]\\"))
                continue;
            if (!file.isOpen() || file.size() > 8 * 1024 * 1024) {
                file.close();
                file.setFileName(
                    g_setup->dir.filePath(QStringLiteral("all-nvs-%1.txt").arg(g_setup->allNvFiles.size())));
                file.open(QIODevice::WriteOnly);
                g_setup->allNvFiles.append(file.fileName());
            }
            file.write(line + '\n');
        }
    }
}

// The same rows, and the arrays a compact tree of the same nodes needs: parent, name and key per
// node, and one path per NV node.
void ListPathsBaseline(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<qint32> parents;
        std::vector<QString> names;
        std::vector<QString> keys;
        std::vector<QString> paths;
        const qint64 rows = scanRows([&](int table, const QSqlQuery& q) {
            if (table == 4)
                return;
            parents.push_back(qint32(q.value(1).toLongLong()));
            names.push_back(q.value(2).toString());
            keys.push_back(table == 2 ? QString() : QString::number(q.value(0).toLongLong()));
            if (table == 2) {
                // NVs show under their object and again under the all-NV node.
                paths.push_back(names.back());
                paths.push_back(names.back());
            }
        });
        benchmark::DoNotOptimize(rows);
        state.counters["nodes"] = double(names.size());
    }
}

void AllNvPage(benchmark::State& state) {
    for (auto _ : state) {
        if (g_setup->allNvFiles.isEmpty()) {
            state.SkipWithError("run ListPaths first (it writes the NV list)");
            return;
        }
        QStringList arguments = networkArguments();
        for (const QString& file : g_setup->allNvFiles)
            arguments << QStringLiteral("--nv-file") << file;
        const ChildRun run = runSketraPage(arguments, QStringLiteral("/dev/null"));
        if (!run.ok) {
            state.SkipWithError("sketra-page failed");
            return;
        }
        state.SetIterationTime(run.cpu);
        note("page of every NV CPU", QString::number(run.cpu, 'f', 2) + " s");
        note("page of every NV wall", QString::number(run.wall, 'f', 2) + " s");
        note("page of every NV peak RSS", mib(run.peakKib));
    }
}

// Every field a formatted row shows, for every NV, read with one plain join.
void AllNvPageBaseline(benchmark::State& state) {
    for (auto _ : state) {
        QSqlQuery q(plainConnection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT s.name, d.name, nv.name, nv.direction, nv.selector, nv.format_type, nv.service_type,"
            " nv.priority, nv.authentication, nv.sync, nv.nv_index, nv.snvt_id, nv.length, d.subnet_id,"
            " d.node_id FROM nv JOIN device d ON d.id = nv.device_id JOIN subsystem s ON s.id = "
            "d.subsystem_id"
            " WHERE nv.network_id = ? ORDER BY nv.id"));
        q.bindValue(0, networkId());
        if (!q.exec())
            qFatal("plain NV read failed");
        qint64 rows = 0;
        qint64 chars = 0;
        while (q.next()) {
            for (int column = 0; column < 15; ++column)
                chars += q.value(column).toString().size();
            ++rows;
        }
        benchmark::DoNotOptimize(chars);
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
    setup.wideName = qEnvironmentVariable("SKETRA_BENCH_WIDE_NETWORK");
    if (setup.databasePath.isEmpty()) {
        setup.databasePath = setup.dir.filePath(QStringLiteral("big.db"));
        objectserver::GenerateOptions options;
        options.name = setup.networkName;
        options.subsystems = envInt("SKETRA_BENCH_SUBSYSTEMS", 20);
        options.devices = envInt("SKETRA_BENCH_DEVICES", 127);
        options.objects = 4;
        options.nvs = 32;
        options.tavikEvery = 10;
        objectserver::ImportResult generated = objectserver::generateNetwork(setup.databasePath, options);
        if (generated.ok) {
            // One subsystem of 5,000 devices: a single node holding 320,000 paths.
            options.name = setup.wideName = QStringLiteral("Wide");
            options.subsystems = 1;
            options.devices = envInt("SKETRA_BENCH_WIDE_DEVICES", 5000);
            generated = objectserver::generateNetwork(setup.databasePath, options);
        }
        if (!generated.ok) {
            std::fprintf(stderr, "generate failed: %s\n", qPrintable(generated.error));
            return 1;
        }
    }

    g_server = qEnvironmentVariable("SKETRA_BENCH_SERVER");
    if (!g_server.isEmpty()) {
        const objectserver::ServerAddress server{g_server};
        try {
            objectserver::listNetworks(server);
        } catch (const objectserver::Error&) {
            objectserver::initServer(server);
        }
        if (!objectserver::listNetworks(server).contains(setup.networkName)) {
            QElapsedTimer timer;
            timer.start();
            const objectserver::ImportResult pushed = objectserver::pushNetworks(setup.databasePath, server);
            if (!pushed.ok) {
                std::fprintf(stderr, "push failed: %s\n", qPrintable(pushed.error));
                return 1;
            }
            note("server: push of the network",
                 QString::number(double(timer.elapsed()) / 1000.0, 'f', 2) + " s");
        }
    }

    // One run each: the full size takes long, and the figures are whole runs, not loops.
    benchmark::RegisterBenchmark("WizardOpenAndScan",
                                 [](benchmark::State& state) { WizardOpenAndScan(state, false); })
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    if (!g_server.isEmpty())
        benchmark::RegisterBenchmark("WizardOpenAndScanServer",
                                     [](benchmark::State& state) { WizardOpenAndScan(state, true); })
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    benchmark::RegisterBenchmark("WizardTickAll", WizardTickAll)->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("WizardUntickWide", WizardUntickWide)->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("SqlScanBaseline", SqlScanBaseline)->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("ListPaths", [](benchmark::State& state) { ListPaths(state, false); })
        ->Unit(benchmark::kSecond)
        ->UseManualTime()
        ->Iterations(1);
    if (!g_server.isEmpty())
        benchmark::RegisterBenchmark("ListPathsServer",
                                     [](benchmark::State& state) { ListPaths(state, true); })
            ->Unit(benchmark::kSecond)
            ->UseManualTime()
            ->Iterations(1);
    benchmark::RegisterBenchmark("ListPathsBaseline", ListPathsBaseline)
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("AllNvPage", AllNvPage)
        ->Unit(benchmark::kSecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("AllNvPageBaseline", AllNvPageBaseline)
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n");
    for (const auto& [what, value] : setup.figures)
        std::printf("%-34s %s\n", what.c_str(), value.c_str());
    return 0;
}
