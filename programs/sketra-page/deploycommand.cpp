/*
 * Runs the "deploy" and "rollback" commands, which share one parser, one set of device options and
 * one printer. It first blanks URL passwords in argv, then builds the device list from --device
 * URLs or a devices file. For deploy it also collects the files to send and, with --network, marks
 * pages whose tags do not check. The work goes to deploy::deployFiles or deploy::rollbackFile,
 * whose callbacks feed a Printer that writes per-device results to stdout and a progress line to
 * stderr. SIGINT and SIGTERM set a flag that the transfers poll as their cancel flag; once they
 * return, the process re-raises the signal it was sent.
 */
#include "deploycommand.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <objectserver.h>
#include <toolio.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "deployer.h"
#include "pagecheck.h"
#include "pagecommands.h"
#include "plainopeningview.h"

namespace {

// Exit statuses: Usage (2) for a wrong command line, Failed (1) for every other failure, and also
// for a dry run that found changes.
enum { Ok = 0, Failed = 1, Usage = 2 };

// Ctrl+C or a stop mid-send: the transfers stop, the temporary files they made are removed, and the
// process then ends by the signal it was sent. A second signal ends it at once.
std::atomic<bool> g_stop{false};
// Records which signal arrived so endBySignal can end the process by that same signal; a handler
// may write a volatile sig_atomic_t.
volatile std::sig_atomic_t g_stopSignal = 0;
// A lock-free atomic is what makes the store in stopSending usable from a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The handler only stores two values; the printing and clean-up happen in normal code after the
// transfers return.
void stopSending(int signal) {
    g_stopSignal = signal;
    g_stop.store(true);
}

void stopOnSignals() {
    struct sigaction action {};
    action.sa_handler = stopSending;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND puts back the default action after the first delivery, which is why a second
    // signal ends the process at once.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The status a shell shows for a process a signal ended (128 + the signal), by being ended by it.
[[noreturn]] void endBySignal(int signal) {
    // The default action ends the process without flushing stdio, so result lines still buffered
    // would otherwise be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    // Runs only if raise returns, for example while the signal is blocked; the status still reads
    // as 128 plus the signal.
    std::_Exit(128 + signal);
}

// A URL's password is overwritten where the process list shows it, before it is refused.
void scrubUrlPasswords(int argc, char** argv) {
    // argv is changed in place, which is what the process list shows; index 0, the program, is
    // skipped.
    for (int i = 1; i < argc; ++i) {
        char* word = argv[i];
        char* scheme = std::strstr(word, "://");
        char* at = std::strrchr(word, '@');
        // Only a word with "://" and an '@' after it is treated as a URL with user information.
        if (!scheme || !at || at < scheme)
            continue;
        // As in the messages: from the first ':' of the authority to the last '@'.
        char* colon = static_cast<char*>(std::memchr(scheme + 3, ':', size_t(at - scheme - 3)));
        if (colon)
            std::memset(colon + 1, 'x', size_t(at - colon - 1));
    }
}

// The files a FOLDER argument sends: its regular files, hidden ones and subfolders left out.
bool collectFiles(const QStringList& paths, std::vector<deploy::LocalFile>& files, QString& error) {
    // Files come in argument order, and a folder's members come in name order (QDir::Name).
    for (const QString& path : paths) {
        const QFileInfo info(path);
        QStringList members;
        if (info.isDir()) {
            const QDir dir(path);
            // QDir::Files without QDir::Hidden leaves out hidden entries and folders; there is no
            // recursion.
            for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name))
                members.append(f.filePath());
            // An empty folder is an error rather than nothing to send.
            if (members.isEmpty()) {
                error = QCoreApplication::translate("sketra-page", "the folder \"%1\" holds no file to send")
                            .arg(path);
                return false;
            }
        } else {
            members.append(path);
        }
        for (const QString& member : members) {
            const QString name = QFileInfo(member).fileName();
            // The check uses the file name alone, the name the file will have on the device.
            if (!deploy::acceptableFileName(name)) {
                error = QCoreApplication::translate("sketra-page", "\"%1\" cannot be a file name on a device")
                            .arg(name);
                return false;
            }
            // Files go flat into one device folder, so a.html given directly and a folder holding
            // another a.html collide here.
            for (const deploy::LocalFile& f : files) {
                if (f.name == name) {
                    error = QCoreApplication::translate("sketra-page",
                                                        "two files would go to the device as \"%1\"")
                                .arg(name);
                    return false;
                }
            }
            // A device's flash holds far less.
            const auto bytes = readBounded(member, qint64(64) * 1024 * 1024,
                                           QCoreApplication::translate("sketra-page", "for a page"));
            // error stays empty here because readBounded has printed its own message; the caller
            // prints only a non-empty error.
            if (!bytes)
                return false;
            // Only the name and bytes are set; the remaining member stays empty until checkPages
            // may fill in a refusal.
            files.push_back({name, *bytes, {}});
        }
    }
    return true;
}

// Pages whose tags do not check against the network are marked; other files are not pages.
bool checkPages(std::vector<deploy::LocalFile>& files, bool serverSet, const QString& server, bool databaseSet,
                const QString& database, const QString& network) {
    const std::unique_ptr<objectserver::ObjectServer> objectServer =
        namedObjectServer(serverSet, server, databaseSet, database);
    PlainOpeningView view;
    view.tavikLocation = false;
    if (!openNetworkHeadless(*objectServer, network, view))
        return false;
    const auto index = webpage::indexNetwork(*objectServer, network, view.tree.nvPaths());
    for (deploy::LocalFile& file : files) {
        const QString page = QString::fromLatin1(file.bytes);
        // Files without a tag, such as images or scripts, are neither checked nor refused.
        if (!webpage::holdsWebTag(page))
            continue;
        const webpage::CheckReport report = webpage::checkPage(page, index);
        if (report.allOk())
            continue;
        // Counts every tag that is not ok (changed, missing or ambiguous); for 10 tags with 7 ok
        // it reads "3 of 10 tags".
        const int notOk = int(report.tags.size()) - report.count(webpage::TagStatus::Ok);
        file.refusal = QCoreApplication::translate(
                           "sketra-page", "%1 of %2 tags do not check against the network \"%3\" "
                                          "(sketra-page check shows them; --force sends the page anyway)")
                           .arg(notOk)
                           .arg(report.tags.size())
                           .arg(network);
    }
    // Returns false only when the network cannot be opened; pages that get refused still return
    // true.
    return true;
}

// Result lines go to stdout as each device finishes; a progress line appears on stderr only when
// stderr is a terminal and is erased before each result line.
class Printer {
public:
    Printer(bool rollback, bool dryRun, bool insecure, int total)
        : m_rollback(rollback)
        , m_dryRun(dryRun)
        , m_total(total)
        , m_terminal(isatty(2))
        , m_suffix(insecure ? QStringLiteral(" (--insecure: the server was not verified)") : QString()) {}

    // With several jobs the progress line shows the device started most recently.
    void started(const QString& label) {
        m_running = label;
        progress();
    }

    void finished(const deploy::DeviceResult& result) {
        ++m_done;
        // The progress line is erased first, so a result line never starts after its carriage
        // return.
        clearProgress();
        QString out;
        const QString label = result.device.label();
        for (const deploy::FileResult& f : result.files) {
            QString word = deploy::stateWord(f.state);
            // In a rollback, a file reported as Changed was swapped with its backup, so it is
            // reported as restored from that backup's name.
            if (m_rollback && f.state == deploy::FileState::Changed)
                word = (m_dryRun ? QStringLiteral("would be restored from ") : QStringLiteral("restored from ")) +
                       deploy::backupName(f.name);
            out += QStringLiteral("%1 %2: %3").arg(label, f.name, word);
            if (!f.reason.isEmpty())
                out += QStringLiteral(": ") + f.reason;
            out += m_suffix + u'\n';
        }
        if (m_rollback && result.ok)
            out += label + (m_dryRun ? QStringLiteral(": would be restored") : QStringLiteral(": restored"));
        else
            out += label + QStringLiteral(": ") + deploy::deviceSummary(result, m_dryRun);
        out += m_suffix + u'\n';
        const QByteArray bytes = out.toUtf8();
        // Writing and flushing each device's block at once keeps the lines of parallel devices
        // from mixing.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
        progress();
    }

    void done() { clearProgress(); }

private:
    void progress() {
        // Once every device is done there is nothing left to show as running.
        if (!m_terminal || m_done >= m_total)
            return;
        // The counts first: the device's name may hold a "%". A translation shows them in the
        // locale's digits (%L1).
        const QString text = QCoreApplication::translate("sketra-page", "[%1/%2 devices] %3 ...")
                                 .arg(m_done)
                                 .arg(m_total)
                                 .arg(m_running);
        // Cut to 78 columns so the line does not wrap on an 80-column terminal; a wrapped line
        // would leave the carriage return unable to redraw it.
        const QByteArray line = QString(u'\r' + text).left(78).toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        m_shown = true;
    }
    void clearProgress() {
        if (m_shown)
            std::fputs("\r\033[K", stderr);
        m_shown = false;
    }

    bool m_rollback;
    bool m_dryRun;
    int m_total;
    int m_done = 0;
    bool m_terminal;
    bool m_shown = false;
    QString m_suffix;
    QString m_running;
};

} // namespace

int runDeployCommand(const QString& command, const QStringList& arguments, int argc, char** argv) {
    // Done first, so the password is gone from the process list before the URL parser refuses it.
    scrubUrlPasswords(argc, argv);
    const bool rollback = command == u"rollback";
    QCommandLineParser parser;
    parser.setApplicationDescription(
        rollback
            ? QCoreApplication::translate(
                  "sketra-page",
                  "Puts back the page a deploy replaced (kept on the device as PAGE.html.bak).\n"
                  "\n"
                  "  sketra-page rollback [--dry-run] (--device URL | --devices FILE) PAGE.html\n"
                  "\n"
                  "The page it replaces becomes PAGE.html.bak, so a second rollback undoes the first.\n"
                  "\n"
                  "Exit status: 0 when every device was restored (dry run: could be), 1 when any\n"
                  "failed or has no backup, 2 for a wrong command line.")
            : QCoreApplication::translate(
                  "sketra-page",
                  "Sends pages to the devices' web servers: only new and changed files, each through a\n"
                  "temporary name renamed into place, the replaced page kept as NAME.bak.\n"
                  "\n"
                  "  sketra-page deploy [--dry-run] [--jobs N] [--timeout S] [--netrc-file F] [--insecure]\n"
                  "                     [--network NAME [--database FILE | --server CONNINFO]] [--force]\n"
                  "                     (--device URL | --devices FILE) PAGE.html|FOLDER...\n"
                  "\n"
                  "A device is a folder URL: ftp://[USER@]HOST[:PORT]/FOLDER/, ftpes:// (FTP with explicit\n"
                  "TLS), ftps:// (implicit TLS), sftp://, http(s):// (WebDAV). Passwords come from ~/.netrc\n"
                  "or --netrc-file only. A devices file holds one device a line:\n"
                  "  URL [name=NAME] [budget=BYTES]\n"
                  "Each file is reported per device as new, changed, unchanged, too large or failed.\n"
                  "\n"
                  "Exit status: 0 when every device succeeded (dry run: nothing would change), 1 when\n"
                  "any failed (dry run: also when something would change), 2 for a wrong command line."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption dryRun(
        QStringLiteral("dry-run"),
        QCoreApplication::translate("sketra-page", "Report what would happen; change nothing."));
    const QCommandLineOption device(
        QStringLiteral("device"),
        QCoreApplication::translate("sketra-page", "A device's folder URL (repeatable)."),
        QStringLiteral("URL"));
    const QCommandLineOption devices(QStringLiteral("devices"),
                                     QCoreApplication::translate("sketra-page", "A devices file."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption jobs(
        QStringLiteral("jobs"),
        QCoreApplication::translate("sketra-page", "Devices worked on at once (default 4)."),
        QStringLiteral("N"), QStringLiteral("4"));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QCoreApplication::translate("sketra-page", "Seconds a device may take in all (default 30)."),
        QStringLiteral("S"), QStringLiteral("30"));
    const QCommandLineOption netrc(
        QStringLiteral("netrc-file"),
        QCoreApplication::translate("sketra-page", "The .netrc file with the passwords (default ~/.netrc)."),
        QStringLiteral("F"));
    const QCommandLineOption insecure(
        QStringLiteral("insecure"),
        QCoreApplication::translate("sketra-page", "Do not check TLS certificates or SSH host keys."));
    const QCommandLineOption force(
        QStringLiteral("force"),
        QCoreApplication::translate("sketra-page", "Send pages whose tags do not check."));
    const QCommandLineOption network(
        QStringLiteral("network"),
        QCoreApplication::translate("sketra-page", "Check the pages' tags against this network first."),
        QStringLiteral("NAME"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QCoreApplication::translate("sketra-page", "The network database."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QCoreApplication::translate("sketra-page", "The site database server."),
                                    QStringLiteral("CONNINFO"));
    parser.addOptions({dryRun, device, devices, jobs, timeout, netrc, insecure});
    // Deploy-only options are not added for rollback, so giving them there fails parsing as
    // unknown.
    if (!rollback)
        parser.addOptions({force, network, database, server});
    parser.addPositionalArgument(
        rollback ? QStringLiteral("PAGE.html") : QStringLiteral("PAGE.html|FOLDER..."),
        rollback ? QCoreApplication::translate("sketra-page", "The page to restore.")
                 : QCoreApplication::translate("sketra-page", "The pages, or folders of them, to send."));

    auto usage = [&](const QString& text) {
        printPageError(QCoreApplication::translate("sketra-page", "%1 (see %2 --help)").arg(text, command));
        return Usage;
    };
    if (!parser.parse(QStringList{QStringLiteral("sketra-page ") + command} + arguments))
        return usage(parser.errorText());
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        toolio::showCommandInUsage(text, QStringLiteral("sketra-page ") + command);
        std::fputs(text.toUtf8().constData(), stdout);
        return Ok;
    }
    // Giving both options, or neither, is refused.
    if (parser.isSet(device) == parser.isSet(devices))
        return usage(QCoreApplication::translate("sketra-page",
                                                 "give the devices by --device URL or by --devices FILE"));
    bool number = false;
    const int jobCount = parser.value(jobs).toInt(&number);
    // For example "0", "65" and "four" are all refused.
    if (!number || jobCount < 1 || jobCount > 64)
        return usage(QCoreApplication::translate("sketra-page", "--jobs takes a number from 1 to 64"));
    const int seconds = parser.value(timeout).toInt(&number);
    if (!number || seconds < 1 || seconds > 3600)
        return usage(QCoreApplication::translate("sketra-page", "--timeout takes seconds from 1 to 3600"));
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usage(rollback ? QCoreApplication::translate("sketra-page", "rollback takes one page")
                              : QCoreApplication::translate("sketra-page", "no page or folder given"));
    if (rollback && positional.size() != 1)
        return usage(QCoreApplication::translate("sketra-page", "rollback takes one page"));
    // The database options only choose where --network is looked up, so they are useless without
    // it.
    if (!rollback && (parser.isSet(database) || parser.isSet(server)) && !parser.isSet(network))
        return usage(QCoreApplication::translate("sketra-page", "--database and --server go with --network"));
    if (!rollback && parser.isSet(database) && parser.isSet(server))
        return usage(QCoreApplication::translate(
            "sketra-page", "--server and --database name two databases; give one of them"));

    std::vector<deploy::Device> targets;
    if (parser.isSet(devices)) {
        const auto text = readBounded(parser.value(devices), 16 * 1024 * 1024,
                                      QCoreApplication::translate("sketra-page", "for a devices file"));
        // readBounded has already printed why; this counts as a command-line error (2).
        if (!text)
            return Usage;
        const deploy::ParsedDevices parsed = deploy::parseDevicesFile(*text);
        // Parse errors are prefixed with the devices file's path.
        if (!parsed.error.isEmpty())
            return usage(QStringLiteral("%1: %2").arg(parser.value(devices), parsed.error));
        targets = parsed.devices;
    } else {
        for (const QString& url : parser.values(device)) {
            const deploy::ParsedDevice parsed = deploy::parseDeviceUrl(url);
            if (!parsed.device)
                return usage(parsed.error);
            targets.push_back(*parsed.device);
        }
    }

    deploy::DeployOptions options;
    options.dryRun = parser.isSet(dryRun);
    options.force = !rollback && parser.isSet(force);
    options.jobs = jobCount;
    options.connection.timeoutSeconds = seconds;
    options.connection.netrcFile = parser.value(netrc);
    options.connection.insecure = parser.isSet(insecure);
    // Points at the flag the signal handler sets, so the transfers can stop mid-send.
    options.connection.cancel = &g_stop;
    // An empty value means the default ~/.netrc; an unreadable file given on the command line is
    // refused before any connection is made.
    if (!options.connection.netrcFile.isEmpty() && !QFileInfo(options.connection.netrcFile).isReadable())
        return usage(QCoreApplication::translate("sketra-page", "cannot read the .netrc file \"%1\"")
                         .arg(options.connection.netrcFile));

    Printer printer(rollback, options.dryRun, options.connection.insecure, int(targets.size()));
    deploy::Callbacks callbacks;
    callbacks.started = [&](const QString& label) { printer.started(label); };
    callbacks.finished = [&](const deploy::DeviceResult& r) { printer.finished(r); };

    // Installed only after every command-line check, so an interrupt before this point ends the
    // process by the default action.
    stopOnSignals();
    std::vector<deploy::DeviceResult> results;
    if (rollback) {
        // Rollback works by the page's file name alone, which is what must exist on the devices.
        const QString name = QFileInfo(positional.first()).fileName();
        if (!deploy::acceptableFileName(name))
            return usage(
                QCoreApplication::translate("sketra-page", "\"%1\" cannot be a file name on a device")
                    .arg(positional.first()));
        results = deploy::rollbackFile(targets, name, options, callbacks);
    } else {
        std::vector<deploy::LocalFile> files;
        QString error;
        // A bad file is a failure (1), not a usage error.
        if (!collectFiles(positional, files, error)) {
            if (!error.isEmpty())
                printPageError(error);
            return Failed;
        }
        if (parser.isSet(network) &&
            !checkPages(files, parser.isSet(server), parser.value(server), parser.isSet(database),
                        parser.value(database), parser.value(network)))
            return Failed;
        results = deploy::deployFiles(targets, files, options, callbacks);
    }
    printer.done();
    // Checked after the progress line is erased; an interrupted run is ended by its signal and
    // never reaches the exit summary.
    if (g_stopSignal != 0)
        endBySignal(g_stopSignal);
    bool allOk = true;
    bool changes = false;
    for (const deploy::DeviceResult& r : results) {
        allOk = allOk && r.ok;
        changes = changes || r.changes;
    }
    if (!allOk)
        return Failed;
    // A dry run that would change something gives 1, so a script can tell that a deploy is
    // pending.
    return options.dryRun && changes ? Failed : Ok;
}
