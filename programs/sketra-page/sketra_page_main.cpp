// sketra-page: the wizard's page generation without a window, for scripts and for regenerating
// pages after a network changes.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <objectserver.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "networkopener.h"
#include "nvpathlist.h"
#include "outputwindowhost.h"
#include "pagecommands.h"
#include "pagefile.h"
#include "pagegenerator.h"
#include "plainopeningview.h"
#include "requestedpaths.h"

namespace {

enum ExitCode { Success = 0, Failed = 1, Usage = 2 };

// The generator's view of the wizard: the options come from the command line, the paths are
// handed to the generator apart.
class HeadlessHost : public OutputWindowHost {
public:
    HeadlessHost(objectserver::ObjectServer& server, QString network, bool elsewhere, bool formatted)
        : m_server(server)
        , m_network(std::move(network))
        , m_elsewhere(elsewhere)
        , m_formatted(formatted) {}

    objectserver::ObjectServer& objectServer() override { return m_server; }
    QString currentNetworkName() const override { return m_network; }
    bool elsewhereSelected() const override { return m_elsewhere; }
    bool formattedSelected() const override { return m_formatted; }
    QStringList verifiedNVs() const override { return {}; }
    void setGenerationBar(GenerationBar, int) override {}
    void returnToVerification() override {}
    void requestExit() override {}

private:
    objectserver::ObjectServer& m_server;
    QString m_network;
    bool m_elsewhere;
    bool m_formatted;
};

// The opening's view with the tree held compactly: a whole field-bus domain is two million nodes,
// and their paths are made only as they are written out. A page is made from the paths asked
// for, so its opening keeps none of the tree's.
class CompactOpeningView : public PlainOpeningView {
public:
    explicit CompactOpeningView(NvPathList::Keep keep)
        : paths(keep) {}
    NetworkTreeSink& treeSink() override { return paths; }
    NvPathList paths;
};

void printError(const QString& text) {
    QTextStream(stderr) << "sketra-page: " << text << Qt::endl;
}

// A whole field-bus domain's list is two million lines: it is read a line at a time and only the
// paths are kept. The bounds are on memory, not on the file: a line longer than any NV path (as
// /dev/zero gives, without an end) and paths past 1 GiB in all, an endless pipe's, are refused.
constexpr qint64 nvLineBound = 64 * 1024;
constexpr qint64 nvPathsBound = qint64(1024) * 1024 * 1024;

// "-" is standard input. kept counts the bytes of the paths kept so far, over every file.
bool readNvFile(const QString& path, RequestedPaths& paths, qint64& kept) {
    const bool standardInput = path == u"-";
    const QString name = standardInput ? QStringLiteral("standard input") : u'"' + path + u'"';
    QFile file(path);
    if (!(standardInput ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly))) {
        printError(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));
        return false;
    }
    qint64 number = 0; // of the line being read
    const auto tooLong = [&] {
        printError(QStringLiteral("line %1 of %2 is longer than %3 KiB, the most read for an NV path")
                       .arg(number)
                       .arg(name)
                       .arg(nvLineBound / 1024));
        return false;
    };
    const auto take = [&](QByteArrayView line) {
        ++number;
        if (line.size() > nvLineBound)
            return tooLong();
        // Carriage returns go as a text-mode read drops them: a list written on Windows reads the same.
        QByteArray stripped;
        if (line.contains('\r')) {
            stripped = line.toByteArray().replace('\r', QByteArray());
            line = stripped;
        }
        if (line.isEmpty())
            return true;
        kept += line.size();
        if (kept > nvPathsBound) {
            printError(
                QStringLiteral("the NV paths reach past %1 MiB at line %2 of %3, the most kept for a page")
                    .arg(nvPathsBound / (1024 * 1024))
                    .arg(number)
                    .arg(name));
            return false;
        }
        paths.add(line);
        return true;
    };
    // Read in large pieces: a line at a time costs system calls per line on two million lines.
    constexpr qint64 piece = 1 << 20;
    QByteArray buffer;
    for (;;) {
        const qsizetype held = buffer.size();
        buffer.resize(held + piece);
        const qint64 read = file.read(buffer.data() + held, piece);
        buffer.resize(held + std::max<qint64>(read, 0));
        if (read <= 0)
            break;
        qsizetype start = 0;
        for (qsizetype end; (end = buffer.indexOf('\n', start)) >= 0; start = end + 1) {
            if (!take(QByteArrayView(buffer.constData() + start, end - start)))
                return false;
        }
        buffer.remove(0, start);
        if (buffer.size() > nvLineBound) {
            ++number;
            return tooLong();
        }
    }
    if (!buffer.isEmpty() && !take(buffer))
        return false;
    if (file.error() != QFileDevice::NoError) {
        printError(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));
        return false;
    }
    return true;
}

// A full disk or a closed pipe shows only when the output is flushed; output that did not arrive is
// a failure, and says why.
bool writeStdout(QByteArrayView bytes) {
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
        std::fflush(stdout) == 0)
        return true;
    const int cause = errno;
    printError(
        QStringLiteral("cannot write to standard output: %1")
            .arg(cause ? QString::fromLocal8Bit(std::strerror(cause)) : QStringLiteral("write error")));
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    // A reader that goes away (a closed pipe) makes a write fail, which is reported as every other
    // failed write is, instead of ending the program without a word.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sketra-page"));

    // The commands on saved pages have command lines of their own.
    const QStringList words = QCoreApplication::arguments();
    if (words.size() > 1 && words.at(1) == u"check") {
        // The words are copied out: a password in a --server string can leave the process list.
        objectserver::hidePasswords(argc, argv);
        return runCheckCommand(words.mid(2));
    }
    if (words.size() > 1 && words.at(1) == u"serve")
        return runServeCommand(words.mid(2));
    if (words.size() > 1 && words.at(1) == u"templates")
        return runTemplatesCommand(words.mid(2));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Generates the Orvane web page for NVs of a Zervo network, as the wizard does, without a window.\n"
        "\n"
        "  sketra-page [--database FILE | --server CONNINFO] --network NAME --list-paths\n"
        "              [--location tavik|elsewhere]\n"
        "      prints the NV paths of the network's tree, one a line, in tree order.\n"
        "  sketra-page [--database FILE | --server CONNINFO] --network NAME [--location tavik|elsewhere]\n"
        "              [--kind raw|formatted | --template FILE|NAME] (--nv PATH)... (--nv-file FILE)...\n"
        "              [--output FILE]\n"
        "      writes the page for the given NV paths (sorted and without duplicates, as the\n"
        "      verified list holds them) to standard output in ISO-8859-1, or saves it to FILE\n"
        "      as the output window's Save As does. --nv-file - reads the paths from standard\n"
        "      input, so that a whole network's list can come from --list-paths through a pipe.\n"
        "      With --template the page is the template rendered for those NVs (see\n"
        "      docs/templates.md and the manual page).\n"
        "  sketra-page templates\n"
        "      lists the shipped and the user's templates with their descriptions.\n"
        "\n"
        "  sketra-page check [--database FILE | --server CONNINFO] --network NAME [--json]\n"
        "                    [--update OUT.html] PAGE.html\n"
        "      checks the tags of a saved page against the network as it is now.\n"
        "  sketra-page serve [PAGE.html | FOLDER]\n"
        "      serves a page, or the pages of a folder, as the device's web server would.\n"
        "  sketra-page check --help, sketra-page serve --help\n"
        "      describe those two commands.\n"
        "\n"
        "Without --database, a site database server named by --server or ZERVO_SERVER is read.\n"
        "\n"
        "Exit status: 0 on success, 1 when the network or the page fails (the reason is printed\n"
        "on standard error and nothing is written), 2 for a wrong command line."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("The network database (default: the global one)."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption network(QStringLiteral("network"), QStringLiteral("The network to open."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption listPaths(QStringLiteral("list-paths"),
                                       QStringLiteral("Print the NV paths of the network's tree."));
    const QCommandLineOption location(
        QStringLiteral("location"),
        QStringLiteral("Where the target NVs live: tavik or elsewhere (default)."),
        QStringLiteral("tavik|elsewhere"), QStringLiteral("elsewhere"));
    const QCommandLineOption kind(QStringLiteral("kind"),
                                  QStringLiteral("The kind of page: raw or formatted (default)."),
                                  QStringLiteral("raw|formatted"), QStringLiteral("formatted"));
    const QCommandLineOption templateOption(
        QStringLiteral("template"),
        QStringLiteral("Make the page from a template: a file (with a / or ending in .html) or the\n"
                       "name of a shipped or user template (see sketra-page templates)."),
        QStringLiteral("FILE|NAME"));
    const QCommandLineOption nv(QStringLiteral("nv"), QStringLiteral("An NV path for the page (repeatable)."),
                                QStringLiteral("PATH"));
    const QCommandLineOption nvFile(
        QStringLiteral("nv-file"),
        QStringLiteral("A UTF-8 file of NV paths, one a line, each at most 64 KiB "
                       "(repeatable; - for standard input)."),
        QStringLiteral("FILE"));
    const QCommandLineOption output(
        QStringLiteral("output"),
        QStringLiteral("Save the page to FILE instead of writing it out (- for standard output)."),
        QStringLiteral("FILE"));
    const QCommandLineOption server(
        QStringLiteral("server"),
        QStringLiteral("The site database server: a libpq connection string or service=NAME\n"
                       "(default: $ZERVO_SERVER)."),
        QStringLiteral("CONNINFO"));
    parser.addOptions({database, server, network, listPaths, location, kind, templateOption, nv, nvFile, output});

    auto usageError = [&](const QString& text) {
        printError(text + QStringLiteral(" (see --help)"));
        return Usage;
    };
    // Parsed here rather than by process(), which ends with status 1 on an unknown option.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    objectserver::hidePasswords(argc, argv);
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        return writeStdout(parser.helpText().toLocal8Bit()) ? Success : Failed;
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    if (parser.isSet(server) && parser.isSet(database))
        return usageError(QStringLiteral("--server and --database name two databases; give one of them"));
    if (!parser.isSet(network))
        return usageError(QStringLiteral("--network is required"));
    const QString locationValue = parser.value(location);
    if (locationValue != u"tavik" && locationValue != u"elsewhere")
        return usageError(QStringLiteral("--location must be tavik or elsewhere"));
    const QString kindValue = parser.value(kind);
    if (kindValue != u"raw" && kindValue != u"formatted")
        return usageError(QStringLiteral("--kind must be raw or formatted"));
    if (parser.isSet(kind) && parser.isSet(templateOption))
        return usageError(QStringLiteral("--kind and --template name two kinds of page; give one of them"));
    const bool listing = parser.isSet(listPaths);
    if (listing && parser.isSet(templateOption))
        return usageError(QStringLiteral("--list-paths takes no --template"));
    if (listing && (parser.isSet(nv) || parser.isSet(nvFile) || parser.isSet(output) || parser.isSet(kind)))
        return usageError(QStringLiteral("--list-paths takes no --nv, --nv-file, --kind or --output"));

    RequestedPaths requested;
    for (const QString& path : parser.values(nv))
        requested.add(path);
    qint64 kept = 0;
    for (const QString& file : parser.values(nvFile)) {
        if (!readNvFile(file, requested, kept))
            return Failed;
    }
    if (!listing && requested.isEmpty())
        return usageError(QStringLiteral("no NV path given (--nv or --nv-file)"));

    // A template's mistakes are told before the network is opened.
    std::optional<webpage::PageTemplate> pageTemplate;
    if (parser.isSet(templateOption)) {
        pageTemplate = loadNamedTemplate(parser.value(templateOption));
        if (!pageTemplate)
            return Failed;
    }

    const QString networkName = parser.value(network);
    const bool elsewhere = locationValue == u"elsewhere";
    const std::unique_ptr<objectserver::ObjectServer> opened =
        namedObjectServer(parser.isSet(server), parser.value(server), parser.isSet(database), parser.value(database));
    objectserver::ObjectServer& objectServer = *opened;
    auto view = std::make_unique<CompactOpeningView>(listing ? NvPathList::Keep::Everything
                                                             : NvPathList::Keep::KeyedOnly);
    view->tavikLocation = !elsewhere;
    if (!openNetworkHeadless(objectServer, networkName, *view))
        return Failed;

    // Written in pieces, so that the whole list is never held as text.
    if (listing)
        return view->paths.write(writeStdout) ? Success : Failed;
    // The page goes by the requested paths; the tree's own list is done with.
    view.reset();

    HeadlessHost host(objectServer, networkName, elsewhere, kindValue == u"formatted");
    if (pageTemplate) {
        const QString file = parser.value(output) == u"-" ? QString() : parser.value(output);
        return writeTemplatePage(*pageTemplate, host, requested.takeSorted(), file, writeStdout);
    }
    // Every NV is looked up before a byte is written, so that a failure still writes nothing.
    webpage::CompactPage page;
    try {
        // Written out, never shown: its lines need no measuring.
        page = webpage::generateFromHost(host, {}, requested.takeSorted(), false);
    } catch (const webpage::GenerationFailure& failure) {
        printError(failure.message);
        return Failed;
    }

    if (parser.isSet(output) && parser.value(output) != u"-") {
        const webpage::SaveOutcome saved = webpage::savePage(page, parser.value(output));
        if (!saved.ok) {
            printError(saved.message);
            return Failed;
        }
        return Success;
    }
    if (const auto reason = webpage::unencodableReason(page, QString())) {
        printError(*reason);
        return Failed;
    }
    return page.writeBytes(writeStdout) ? Success : Failed;
}
