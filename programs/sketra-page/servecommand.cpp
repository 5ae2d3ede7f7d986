/*
 * Runs the serve command: it parses the options, points a webpage::PageServer at one page file or
 * a folder, may load simulated NV values from a JSON file, and listens on the chosen address and
 * port until the event loop ends. Every command-line check comes before the server listens, so a
 * bad option never opens a socket. The loop ends on SIGINT or SIGTERM, through a socket pair the
 * signal handler writes to, or when the --once timer fires; after exec returns the command gives
 * Ok.
 */
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "pagecommands.h"
#include "pagefile.h"
#include "toolio.h"
#include "pageserver.h"

namespace {

enum { Ok = 0, Failed = 1, Usage = 2 };

// Write end [1] is used by onSignal, read end [0] is watched by the notifier; both stay -1 until
// quitOnSignals succeeds.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only an async-signal-safe write here; the event loop does the rest.
    [[maybe_unused]] const auto ignored = ::write(signalPipe[1], &byte, 1);
}

// Ctrl+C (and a plain kill) end the event loop, so the server closes its sockets on the way out.
void quitOnSignals() {
    // If the pair cannot be made, no handlers are installed and Ctrl+C keeps its default effect of
    // ending the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // Parented to the application, so it lives as long as the event loop it wakes.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(),
                     [] { QCoreApplication::quit(); });
    // No flags are set, so neither SA_RESTART nor a one-shot reset applies; the handler stays for
    // every later signal.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int runServeCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "sketra-page",
        "Serves a page, or the pages of a folder, as the device's web server would, for a look in a\n"
        "browser before they go out.\n"
        "\n"
        "  sketra-page serve [--port N] [--once SECONDS] [--values FILE.json] [--listen ADDRESS]\n"
        "                    [PAGE.html | FOLDER]\n"
        "\n"
        "A page named is served alone; a folder's web files are served (pages, style sheets, scripts,\n"
        "images), never its dot-files or what a link outside it leads to.\n"
        "Every ShowValue tag shows its NV's simulated value and every TextField tag is an input field;\n"
        "a submitted form writes the simulated NVs. Values start at zero, or as FILE.json gives them:\n"
        "an object whose keys are NV names, the names the page shows beside the tags, or symbols, and\n"
        "whose values are texts or numbers, or lists of them that change with every request.\n"
        "Only the loopback address is served unless --listen names another. Ctrl+C stops."));
    const QCommandLineOption help = parser.addHelpOption();
    // The default "0" lets the system pick a free port, which the "Serving" line then reports.
    const QCommandLineOption port(
        QStringLiteral("port"), QCoreApplication::translate("sketra-page", "The port (default: a free one)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption once(
        QStringLiteral("once"),
        QCoreApplication::translate("sketra-page", "Answer requests for SECONDS, then stop."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption values(QStringLiteral("values"),
                                    QCoreApplication::translate("sketra-page", "The NVs' simulated values."),
                                    QStringLiteral("FILE.json"));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QCoreApplication::translate("sketra-page", "The address to listen on (default 127.0.0.1)."),
        QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    parser.addOptions({port, once, values, listen});
    parser.addPositionalArgument(
        QStringLiteral("PAGE.html|FOLDER"),
        QCoreApplication::translate("sketra-page", "What to serve (default: the current folder)."));

    auto usage = [](const QString& text) { return toolio::usageError("sketra-page", text, QStringLiteral("serve")); };
    // The parser takes the first word as the program's name, so the command's own name is put in
    // front of the arguments.
    if (!parser.parse(QStringList{QStringLiteral("sketra-page serve")} + arguments))
        return usage(parser.errorText());
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The usage line names the program by its path; the command belongs there too.
        toolio::showCommandInUsage(text, QStringLiteral("sketra-page serve"));
        return toolio::writeStandardOutput("sketra-page", text.toLocal8Bit()) ? Ok : Failed;
    }
    if (parser.positionalArguments().size() > 1)
        return usage(QCoreApplication::translate("sketra-page", "serve takes one page or folder"));
    bool numeric = false;
    // Text such as "-1" or "http" fails toUInt, and 70000 passes it but fails the range check, so
    // each gives a usage error.
    const uint portNumber = parser.value(port).toUInt(&numeric);
    if (!numeric || portNumber > 65535)
        return usage(QCoreApplication::translate("sketra-page", "--port must be a number from 0 to 65535"));
    double seconds = 0;
    if (parser.isSet(once)) {
        seconds = parser.value(once).toDouble(&numeric);
        // The accepted range is above 0 and at most one day; for example 1.5 becomes a 1500 ms
        // timer below, and 86400 becomes 86,400,000 ms, which still fits an int.
        if (!numeric || seconds <= 0 || seconds > 86400)
            return usage(
                QCoreApplication::translate("sketra-page", "--once must be a number of seconds above 0"));
    }
    // A host name such as "localhost" does not parse to an address and is refused here.
    const QHostAddress address(parser.value(listen));
    if (address.isNull())
        return usage(QCoreApplication::translate("sketra-page", "--listen must be an IP address"));

    const QString target = parser.positionalArguments().value(0, QStringLiteral("."));
    const QFileInfo info(target);
    webpage::PageServer server;
    if (info.isDir()) {
        // A folder is checked first, so a directory named "x.html" is served as a folder.
        server.serveFolder(info.filePath(), {});
    } else if (info.isFile()) {
        // One page named is that page alone, not every file beside it.
        if (!info.fileName().endsWith(u".html", Qt::CaseInsensitive) &&
            !info.fileName().endsWith(u".htm", Qt::CaseInsensitive)) {
            printPageError(QCoreApplication::translate(
                               "sketra-page", "%1 is no page (.html or .htm); serve takes a page or a folder")
                               .arg(webpage::quotedFileName(target)));
            return Failed;
        }
        server.servePageFile(info.filePath());
    } else {
        printPageError(QCoreApplication::translate("sketra-page", "%1: no such page or folder")
                           .arg(webpage::quotedFileName(target)));
        return Failed;
    }
    if (parser.isSet(values)) {
        const QString path = parser.value(values);
        // readBounded prints its own failure, so a missing or oversized file only needs the exit
        // status here.
        const auto json = readBounded(path, qint64(16) * 1024 * 1024,
                                      QCoreApplication::translate("sketra-page", "for values"));
        if (!json)
            return Failed;
        QString error;
        const auto loaded = webpage::SimulatedValues::fromJson(*json, &error);
        if (!loaded) {
            printPageError(webpage::quotedFileName(path) + QStringLiteral(": ") + error);
            return Failed;
        }
        server.setValues(*loaded);
    }

    // A warning, for example about an address other than loopback, is printed but does not stop
    // the server.
    if (const auto warning = webpage::listenWarning(address))
        printPageError(*warning);
    QString error;
    if (!server.listen(address, quint16(portNumber), &error)) {
        printPageError(QCoreApplication::translate("sketra-page", "cannot listen on %1 port %2: %3")
                           .arg(address.toString(), QString::number(portNumber), error));
        return Failed;
    }
    // Installed only once the socket is open; a signal before this point ends the process the
    // default way.
    quitOnSignals();
    if (seconds > 0)
        QTimer::singleShot(int(seconds * 1000), QCoreApplication::instance(),
                           [] { QCoreApplication::quit(); });
    QTextStream(stdout) << "Serving " << server.pageUrl().toString() << Qt::endl;
    // Whatever exec returns, the command ends with Ok; a stop by signal and one by the --once
    // timer look alike to the caller.
    QCoreApplication::exec();
    return Ok;
}
