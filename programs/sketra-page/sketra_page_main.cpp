// sketra-page: the wizard's page generation without a window, for scripts and for regenerating
// pages after a network changes.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <objectserver.h>
#include <toolio.h>
#include <translations.h>

#include "deploycommand.h"
#include "networkopener.h"
#include "nvpathlist.h"
#include "outputwindowhost.h"
#include "pagecommands.h"
#include "pagefile.h"
#include "pagegenerator.h"
#include "plainopeningview.h"
#include "requestedpaths.h"
#include "siteserver.h"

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

// A full disk shows only when the output is flushed; output that did not arrive is a failure, and
// says why. A reader that went away ends the program quietly.
bool writeStdout(QByteArrayView bytes) {
    return toolio::writeStandardOutput("sketra-page", bytes);
}

} // namespace

int main(int argc, char* argv[]) {
    toolio::letClosedOutputEndProgram();
    noteStandardInput();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sketra-page"));
    // Before anything is said, --help included; Qt's own catalog words the parser's part of the help.
    toolio::loadTranslations({QStringLiteral("sketra-tools"), QStringLiteral("qtbase")});

    // The commands on saved pages have command lines of their own.
    const QStringList words = QCoreApplication::arguments();
    if (words.size() > 1 && words.at(1) == u"check") {
        // The words are copied out: a password in a --server string can leave the process list.
        objectserver::hidePasswords(argc, argv);
        return runCheckCommand(words.mid(2));
    }
    if (words.size() > 1 && words.at(1) == u"serve")
        return runServeCommand(words.mid(2));
    if (words.size() > 1 && (words.at(1) == u"deploy" || words.at(1) == u"rollback"))
        return runDeployCommand(words.at(1), words.mid(2), argc, argv);
    if (words.size() > 1 && words.at(1) == u"templates")
        return runTemplatesCommand(words.mid(2));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "sketra-page",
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
        "  sketra-page deploy [--dry-run] (--device URL | --devices FILE) PAGE.html|FOLDER...\n"
        "  sketra-page rollback (--device URL | --devices FILE) PAGE.html\n"
        "      send pages to the devices, or put back the page a deploy replaced.\n"
        "  sketra-page check --help, sketra-page serve --help\n"
        "      describe those two commands.\n"
        "\n"
        "Without --database, a site database server named by --server or ZERVO_SERVER is read.\n"
        "\n"
        "Exit status: 0 on success, 1 when the network or the page fails (the reason is printed\n"
        "on standard error and nothing is written), 2 for a wrong command line."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption database(
        QStringLiteral("database"),
        QCoreApplication::translate("sketra-page", "The network database (default: the global one)."),
        QStringLiteral("FILE"));
    const QCommandLineOption network(QStringLiteral("network"),
                                     QCoreApplication::translate("sketra-page", "The network to open."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption listPaths(
        QStringLiteral("list-paths"),
        QCoreApplication::translate("sketra-page", "Print the NV paths of the network's tree."));
    const QCommandLineOption location(
        QStringLiteral("location"),
        QCoreApplication::translate("sketra-page",
                                    "Where the target NVs live: tavik or elsewhere (default)."),
        QStringLiteral("tavik|elsewhere"), QStringLiteral("elsewhere"));
    const QCommandLineOption kind(
        QStringLiteral("kind"),
        QCoreApplication::translate("sketra-page", "The kind of page: raw or formatted (default)."),
        QStringLiteral("raw|formatted"), QStringLiteral("formatted"));
    const QCommandLineOption templateOption(
        QStringLiteral("template"),
        QCoreApplication::translate(
            "sketra-page", "Make the page from a template: a file (with a / or ending in .html) or the\n"
                           "name of a shipped or user template (see sketra-page templates)."),
        QStringLiteral("FILE|NAME"));
    const QCommandLineOption nv(
        QStringLiteral("nv"),
        QCoreApplication::translate("sketra-page", "An NV path for the page (repeatable)."),
        QStringLiteral("PATH"));
    const QCommandLineOption nvFile(
        QStringLiteral("nv-file"),
        QCoreApplication::translate("sketra-page", "A UTF-8 file of NV paths, one a line, each at most 1 MiB "
                                                   "(repeatable; - for standard input)."),
        QStringLiteral("FILE"));
    const QCommandLineOption output(
        QStringLiteral("output"),
        QCoreApplication::translate(
            "sketra-page", "Save the page to FILE instead of writing it out (- for standard output)."),
        QStringLiteral("FILE"));
    const QCommandLineOption server(
        QStringLiteral("server"),
        QCoreApplication::translate("sketra-page",
                                    "The site database server: a libpq connection string or service=NAME\n"
                                    "(default: $ZERVO_SERVER)."),
        QStringLiteral("CONNINFO"));
    parser.addOptions({database, server, network, listPaths, location, kind, templateOption, nv, nvFile, output});

    auto usageError = [&](const QString& text) { return toolio::usageError("sketra-page", text); };
    // Parsed here rather than by process(), which ends with status 1 on an unknown option.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    objectserver::hidePasswords(argc, argv);
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        return writeStdout(parser.helpText().toLocal8Bit()) ? Success : Failed;
    if (parser.isSet(version))
        return writeStdout(toolio::versionLine("sketra-page")) ? Success : Failed;
    if (!parser.positionalArguments().isEmpty())
        return usageError(QCoreApplication::translate("sketra-page", "unexpected argument \"%1\"")
                              .arg(parser.positionalArguments().first()));
    if (parser.isSet(server) && parser.isSet(database))
        return usageError(QCoreApplication::translate(
            "sketra-page", "--server and --database name two databases; give one of them"));
    if (!parser.isSet(network))
        return usageError(QCoreApplication::translate("sketra-page", "--network is required"));
    const QString locationValue = parser.value(location);
    if (locationValue != u"tavik" && locationValue != u"elsewhere")
        return usageError(
            QCoreApplication::translate("sketra-page", "--location must be tavik or elsewhere"));
    const QString kindValue = parser.value(kind);
    if (kindValue != u"raw" && kindValue != u"formatted")
        return usageError(QCoreApplication::translate("sketra-page", "--kind must be raw or formatted"));
    if (parser.isSet(kind) && parser.isSet(templateOption))
        return usageError(QCoreApplication::translate(
            "sketra-page", "--kind and --template name two kinds of page; give one of them"));
    const bool listing = parser.isSet(listPaths);
    if (listing && parser.isSet(templateOption))
        return usageError(QCoreApplication::translate("sketra-page", "--list-paths takes no --template"));
    if (listing && (parser.isSet(nv) || parser.isSet(nvFile) || parser.isSet(output) || parser.isSet(kind)))
        return usageError(QCoreApplication::translate(
            "sketra-page", "--list-paths takes no --nv, --nv-file, --kind or --output"));

    RequestedPaths requested;
    for (const QString& path : parser.values(nv))
        requested.add(path);
    for (const QString& file : parser.values(nvFile)) {
        if (const auto failure = readNvFile(file, requested)) {
            printError(*failure);
            return Failed;
        }
    }
    if (!listing && requested.isEmpty())
        return usageError(QCoreApplication::translate("sketra-page", "no NV path given (--nv or --nv-file)"));

    // A template's mistakes are told before the network is opened.
    std::optional<webpage::PageTemplate> pageTemplate;
    if (parser.isSet(templateOption)) {
        pageTemplate = loadNamedTemplate(parser.value(templateOption));
        if (!pageTemplate)
            return Failed;
    }

    // Sorted before the network is read: the sorted list is a fraction of the text read, which is
    // then given back before the network takes its share of the memory.
    std::shared_ptr<const webpage::NvPaths> sortedPaths;
    if (!listing)
        sortedPaths = requested.takeSorted();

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
    if (listing) {
        // A path --nv-file could not read back is refused before a line is written.
        if (const qsizetype longest = view->paths.longestPathBytes(); longest > NvPathList::lineBytesBound) {
            printError(QCoreApplication::translate(
                           "sketra-page", "the network holds an NV path of %1 bytes, longer than the %2 KiB "
                                          "--nv-file reads; nothing was listed")
                           .arg(longest)
                           .arg(NvPathList::lineBytesBound / 1024));
            return Failed;
        }
        return view->paths.write(writeStdout) ? Success : Failed;
    }
    // The page goes by the requested paths; the tree's own list is done with.
    view.reset();

    HeadlessHost host(objectServer, networkName, elsewhere, kindValue == u"formatted");
    if (pageTemplate) {
        const QString file = parser.value(output) == u"-" ? QString() : parser.value(output);
        return writeTemplatePage(*pageTemplate, host, std::move(sortedPaths), file, writeStdout);
    }
    // Every NV is looked up before a byte is written, so that a failure still writes nothing.
    webpage::CompactPage page;
    try {
        // Written out, never shown: its lines need no measuring.
        page = webpage::generateFromHost(host, {}, std::move(sortedPaths), false);
    } catch (const webpage::GenerationFailure& failure) {
        printError(failure.message);
        return Failed;
    }

    if (parser.isSet(output) && parser.value(output) != u"-") {
        webpage::removeTemporaryOnSignals();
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
