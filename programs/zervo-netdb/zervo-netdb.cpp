// zervo-netdb: imports, exports, lists and generates networks in a network database.

#include "databasechoice.h"
#include "description.h"
#include "networkgenerator.h"
#include "objectserver.h"
#include "siteserver.h"
#include "toolio.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace objectserver;

namespace {

// Runs the zervo-netdb command line. main parses only the global --database and --server options
// and the command word, then passes the remaining words, with the program name put back in front,
// to one run function per command. Each run function builds its own parser, checks it through
// parseCommand, and calls the matching operation either on the site server or on the database
// file. Exit status is 0 on success and Failed (1) when an operation fails or throws an Error. A
// wrong command line gets whatever toolio::usageError returns.
constexpr int Failed = 1;

// The database: a file, only looked up (and the global one created) once a command really runs,
// or a site server.
struct Database {
    // Each operation calls this. It returns the --database file when one was chosen, else
    // globalDatabasePath().
    std::function<QString()> path;
    // When this is set, every run function uses the server in place of path.
    std::optional<ServerAddress> server;
};

void printError(const QString& text) {
    std::fprintf(stderr, "zervo-netdb: %s\n", qPrintable(text));
}

// A full disk shows only when the output is flushed; a command whose output did not arrive has
// failed, and says why. A reader that went away ends the program quietly.
int writeOut(const QByteArray& bytes) {
    // Maps the write's result to a status: 0 when every byte arrived, Failed otherwise.
    return toolio::writeStandardOutput("zervo-netdb", bytes) ? 0 : Failed;
}

// Help as the user typed the program, not as the kernel started it.
int printHelp(const QCommandLineParser& parser, const QString& command) {
    QString text = parser.helpText();
    // The program as invoked, for example ./zervo-netdb. Every "Usage: ./zervo-netdb" in the help
    // becomes "Usage: zervo-netdb list" for the list command, and text without that prefix is left
    // unchanged.
    const QString program = QCoreApplication::arguments().constFirst();
    const QString shown =
        command.isEmpty() ? QStringLiteral("zervo-netdb") : QStringLiteral("zervo-netdb ") + command;
    text.replace(QStringLiteral("Usage: ") + program, QStringLiteral("Usage: ") + shown);
    return writeOut(text.toLocal8Bit());
}

// The description, read up to the size an import accepts: /dev/zero or an endless pipe is
// refused once it passes that size, not when memory runs out.
std::optional<QByteArray> readDescription(const QString& fileName) {
    QFile file;
    // For "-", the file is opened on stdin rather than by name. Otherwise the comma expression
    // sets the name first and then opens the file.
    const bool opened = fileName == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(fileName), file.open(QIODevice::ReadOnly));
    const QString shown = fileName == QLatin1String("-") ? QStringLiteral("standard input") : fileName;
    if (!opened) {
        printError(QStringLiteral("%1: %2").arg(shown, file.errorString()));
        return std::nullopt;
    }
    const qint64 limit = objectserver::detail::MaxDescriptionBytes;
    QByteArray json;
    // Space is reserved only for a regular file within the limit. A sequential device's size is
    // not the length of its contents, and a larger file is refused in any case.
    if (!file.isSequential() && file.size() <= limit)
        json.reserve(file.size());
    while (json.size() <= limit) {
        // Each read asks for at most 1 MiB and never for more than one byte past the limit. With a
        // limit of 10 bytes and 8 already read, the next request is 3, so the loop ends once json
        // holds 11 bytes.
        const QByteArray chunk = file.read(std::min<qint64>(qint64(1) << 20, limit + 1 - json.size()));
        // An empty read means either the end of input, which returns what was read (possibly
        // nothing), or a read error.
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                printError(QStringLiteral("%1: %2").arg(shown, file.errorString()));
                return std::nullopt;
            }
            return json;
        }
        json += chunk;
    }
    // Reached only once json holds more than limit bytes.
    printError(QStringLiteral("%1: the description is larger than %2 MiB, the most an import reads")
                   .arg(shown)
                   .arg(limit / (1024 * 1024)));
    return std::nullopt;
}

int usageError(const QString& text, const QString& command) {
    return toolio::usageError("zervo-netdb", text, command);
}

// Parses a command's own arguments; returns false after printing the problem.
bool parseCommand(QCommandLineParser& parser, const QStringList& arguments, const QString& command,
                  int expectedPositionals, int& status) {
    // Every command's parser gets its own --help, so "zervo-netdb import --help" is answered here
    // with the import command's text.
    parser.addHelpOption();
    if (!parser.parse(arguments)) {
        status = usageError(parser.errorText(), command);
        return false;
    }
    // Help ends the command with printHelp's status, before the positional count is checked.
    if (parser.isSet(QStringLiteral("help"))) {
        status = printHelp(parser, command);
        return false;
    }
    // The count must match exactly: import, export, generate, push and pull take one, list and
    // init none.
    if (parser.positionalArguments().size() != expectedPositionals) {
        // For example, "export" alone reports a missing argument and "export a b" too many.
        status = usageError(parser.positionalArguments().size() < expectedPositionals
                                ? QStringLiteral("%1: missing argument").arg(command)
                                : QStringLiteral("%1: too many arguments").arg(command),
                            command);
        return false;
    }
    return true;
}

int runImport(const Database& database, const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Adds the networks of a JSON network description to the database. A network whose name the\n"
        "database holds already is refused. All or nothing: on any error the database is unchanged.\n"
        "A description may be at most 256 MiB and nest subsystems at most 100 deep."));
    parser.addPositionalArgument(QStringLiteral("FILE.json"),
                                 QStringLiteral("The network description; - reads standard input."));
    int status = 0;
    if (!parseCommand(parser, arguments, QStringLiteral("import"), 1, status))
        return status;
    const QString fileName = parser.positionalArguments().at(0);
    // The description is read in full before either database is touched, so a read failure changes
    // nothing.
    const std::optional<QByteArray> json = readDescription(fileName);
    if (!json)
        return Failed;
    // The same description goes to whichever database was chosen, and an error is prefixed with
    // the file name as given ("-" for standard input).
    const ImportResult result = database.server ? importDescription(*database.server, *json)
                                                : importDescription(database.path(), *json);
    if (!result.ok) {
        printError(QStringLiteral("%1: %2").arg(fileName, result.error));
        return Failed;
    }
    return 0;
}

int runExport(const Database& database, const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the description of one network, with the database's network interfaces."));
    parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("The network's name (exact)."));
    int status = 0;
    if (!parseCommand(parser, arguments, QStringLiteral("export"), 1, status))
        return status;
    const QString name = parser.positionalArguments().at(0);
    // Both branches give the bytes to print, and writeOut's status becomes the command's status.
    return writeOut(database.server ? exportNetwork(*database.server, name)
                                    : exportNetwork(database.path(), name));
}

int runList(const Database& database, const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the network names in the object server's order, one a line."));
    int status = 0;
    if (!parseCommand(parser, arguments, QStringLiteral("list"), 0, status))
        return status;
    QByteArray names;
    // An empty database gives an empty list, so nothing is printed and the command still succeeds.
    const QStringList listed =
        database.server ? listNetworks(*database.server) : listNetworks(database.path());
    // Each name is printed as UTF-8, followed by a newline.
    for (const QString& name : listed)
        names += name.toUtf8() + '\n';
    return writeOut(names);
}

int runGenerate(const Database& database, const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Adds a synthetic network: S top-level subsystems, each with a chain of L nested ones, D devices in\n"
        "every subsystem, each device with N NVs shared out among O Corlex objects, and every K-th device\n"
        "a Tavik device."));
    parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("The new network's name."));
    const QCommandLineOption subsystems(QStringLiteral("subsystems"), QStringLiteral("Top-level subsystems."),
                                        QStringLiteral("S"));
    const QCommandLineOption devices(QStringLiteral("devices"), QStringLiteral("Devices in each subsystem."),
                                     QStringLiteral("D"));
    const QCommandLineOption objects(QStringLiteral("objects"), QStringLiteral("Corlex objects per device."),
                                     QStringLiteral("O"));
    const QCommandLineOption nvs(QStringLiteral("nvs"), QStringLiteral("NVs per device."),
                                 QStringLiteral("N"));
    const QCommandLineOption tavikEvery(
        QStringLiteral("tavik-every"), QStringLiteral("Every K-th device is a Tavik device (default: none)."),
        QStringLiteral("K"), QStringLiteral("0"));
    const QCommandLineOption depth(
        QStringLiteral("depth"),
        QStringLiteral("Nested subsystems below each top-level one (default: 0, at most 99)."),
        QStringLiteral("L"), QStringLiteral("0"));
    parser.addOptions({subsystems, devices, objects, nvs, tavikEvery, depth});
    int status = 0;
    if (!parseCommand(parser, arguments, QStringLiteral("generate"), 1, status))
        return status;

    GenerateOptions options;
    options.name = parser.positionalArguments().at(0);
    // Each option is paired with the field it fills, so one loop checks them all in this order,
    // and the first bad value ends the command.
    const std::pair<const QCommandLineOption*, int*> counts[] = {
        {&subsystems, &options.subsystems}, {&devices, &options.devices},
        {&objects, &options.objects},       {&nvs, &options.nvs},
        {&tavikEvery, &options.tavikEvery}, {&depth, &options.depth}};
    for (const auto& [option, target] : counts) {
        const QString name = option->names().constFirst();
        // An option without a default is required. subsystems, devices, objects and nvs have none,
        // while tavik-every and depth default to "0".
        const bool required = option->defaultValues().isEmpty();
        if (required && !parser.isSet(*option))
            return usageError(QStringLiteral("generate: --%1 is required").arg(name),
                              QStringLiteral("generate"));
        bool ok = false;
        *target = parser.value(*option).toInt(&ok);
        if (!ok || *target < 0)
            return usageError(QStringLiteral("generate: --%1 needs a whole number of 0 or more, not '%2'")
                                  .arg(name, parser.value(*option)),
                              QStringLiteral("generate"));
    }
    const ImportResult result = database.server ? generateNetwork(*database.server, options)
                                                : generateNetwork(database.path(), options);
    if (!result.ok) {
        printError(result.error);
        return Failed;
    }
    return 0;
}

std::optional<ServerAddress> requireServer(const Database& database, const QString& command, int& status) {
    // Without a server, status is set to the usage error and an empty optional is returned, so the
    // caller just returns status.
    if (!database.server)
        status = usageError(
            QStringLiteral("%1: works on a site server only; give --server or set ZERVO_SERVER").arg(command),
            command);
    return database.server;
}

int runInit(const Database& database, const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates the network database's tables on the server's database. A database that holds\n"
        "any other table is refused and left as it is."));
    int status = 0;
    if (!parseCommand(parser, arguments, QStringLiteral("init"), 0, status))
        return status;
    const std::optional<ServerAddress> server = requireServer(database, QStringLiteral("init"), status);
    if (!server)
        return status;
    initServer(*server);
    return 0;
}

int runCopy(const Database& database, const QStringList& arguments, bool push) {
    const QString command = push ? QStringLiteral("push") : QStringLiteral("pull");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        push
            ? QStringLiteral("Copies every network of a network database file up to the server. All or\n"
                             "nothing: a network name the server holds already refuses the whole copy.")
            : QStringLiteral("Copies every network of the server down into a network database file\n"
                             "(created when missing). All or nothing: a network name the file holds already\n"
                             "refuses the whole copy."));
    parser.addPositionalArgument(QStringLiteral("FILE.db"), QStringLiteral("The network database file."));
    int status = 0;
    if (!parseCommand(parser, arguments, command, 1, status))
        return status;
    const std::optional<ServerAddress> server = requireServer(database, command, status);
    if (!server)
        return status;
    const QString file = parser.positionalArguments().at(0);
    // push reads the file and writes to the server, and pull does the reverse, hence the swapped
    // argument order.
    const ImportResult result = push ? pushNetworks(file, *server) : pullNetworks(*server, file);
    if (!result.ok) {
        // A pull's failure says itself whether the server or the file failed.
        printError(push ? QStringLiteral("%1: %2").arg(file, result.error) : result.error);
        return Failed;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    toolio::letClosedOutputEndProgram();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zervo-netdb"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Manages a network database.\n\n"
        "Commands:\n"
        "  import FILE.json   add the networks of a description\n"
        "  export NAME        print a network's description\n"
        "  list               print the network names\n"
        "  generate NAME ...  add a synthetic network\n"
        "  init               create the tables on a site server (--server)\n"
        "  push FILE.db       copy every network of a file up to the site server\n"
        "  pull FILE.db       copy every network of the site server down into a file\n\n"
        "'zervo-netdb COMMAND --help' describes a command. With --server (or $ZERVO_SERVER) the\n"
        "commands work on a site database server; otherwise on the file --database names, else the\n"
        "global network database: $ZERVO_DATABASE, else network.db in the per-user data folder."));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"), QStringLiteral("The network database file."), QStringLiteral("FILE"));
    const QCommandLineOption serverOption(
        QStringLiteral("server"),
        QStringLiteral("The site database server: a libpq connection string or service=NAME. Passwords\n"
                       "come from ~/.pgpass, PGPASSFILE or the server's own authentication."),
        QStringLiteral("CONNINFO"));
    parser.addOption(databaseOption);
    parser.addOption(serverOption);
    parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("import, export, list, generate, init, push or pull."));
    // Everything after the command word counts as positional, so a command's own options such as
    // --nvs reach that command's parser instead of being refused here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // parse is used rather than process, so an unknown global option becomes this tool's usage
    // error.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText(), {});
    // The arguments are taken before hidePasswords is run on argv, and the program name is needed
    // from them below.
    const QStringList given = QCoreApplication::arguments();
    hidePasswords(argc, argv);
    const QStringList positionals = parser.positionalArguments();
    if (positionals.isEmpty()) {
        // Help and version count only when there is no command. After a command word they are
        // positionals passed on to that command.
        if (parser.isSet(QStringLiteral("help")))
            return printHelp(parser, {});
        if (parser.isSet(versionOption))
            return writeOut(toolio::versionLine("zervo-netdb"));
        return usageError(QStringLiteral("no command given"), {});
    }

    const QString command = positionals.first();
    // A command's parser expects the program name first.
    const QStringList commandArguments = QStringList{given.constFirst()} + positionals.mid(1);
    if (parser.isSet(serverOption) && parser.isSet(databaseOption))
        return usageError(QStringLiteral("--server and --database name two databases; give one of them"), {});
    // choice.server may be set even when --server is not given, which the help text ties to
    // $ZERVO_SERVER.
    const DatabaseChoice choice = chooseDatabase(
        parser.isSet(serverOption) ? std::optional(parser.value(serverOption)) : std::nullopt,
        parser.isSet(databaseOption) ? std::optional(parser.value(databaseOption)) : std::nullopt);
    Database database;
    // The chosen file is captured by value, and the global path is computed only when path() is
    // called.
    database.path = [file = choice.file] { return file ? *file : globalDatabasePath(); };
    database.server = choice.server;
    // An Error thrown by any command's operation ends the program with Failed and its description.
    try {
        if (command == QLatin1String("import"))
            return runImport(database, commandArguments);
        if (command == QLatin1String("export"))
            return runExport(database, commandArguments);
        if (command == QLatin1String("list"))
            return runList(database, commandArguments);
        if (command == QLatin1String("generate"))
            return runGenerate(database, commandArguments);
        if (command == QLatin1String("init"))
            return runInit(database, commandArguments);
        if (command == QLatin1String("push") || command == QLatin1String("pull"))
            return runCopy(database, commandArguments, command == QLatin1String("push"));
    } catch (const Error& e) {
        printError(e.description());
        return Failed;
    }
    // Reached only when the command name matches none of the seven commands.
    return usageError(QStringLiteral("unknown command '%1'").arg(command), {});
}
