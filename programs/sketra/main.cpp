#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "accessiblenames.h"
#include "busservice.h"
#include "databasechoice.h"
#include "fmain.h"
#include "objectserver.h"
#include "programstate.h"
#include "siteserver.h"
#include "startup.h"
#include "toolio.h"
#include "wizardhost.h"

namespace {

QStringList rawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void printError(const QString& text) {
    std::fprintf(stderr, "sketra: %s\n", qPrintable(text));
}

// The switches need no display: they run before any window system is asked for, and end.
std::optional<int> runSwitch(const ProgramState& probe, int& argc, char** argv) {
    const StartOutcome outcome = decideStart(probe.startedByDirector(), probe.argumentText());
    if (outcome == StartOutcome::Wizard || outcome == StartOutcome::Director)
        return std::nullopt;
    if (outcome == StartOutcome::Help || outcome == StartOutcome::Version)
        return printInformation(outcome);
    QCoreApplication app(argc, argv);
    return runRegistrationSwitch(outcome);
}

// "--server CONNINFO" points the wizard at a site database server, ahead of ZERVO_SERVER. It is
// taken out of the command line the program reads, and a password in it out of the process list.
std::optional<QString> takeServerArgument(int& argc, char** argv) {
    std::optional<QString> server;
    for (int i = 1; i < argc; ++i) {
        const QByteArray word(argv[i]);
        int used = 0;
        QByteArray value;
        char* shown = nullptr;
        if (word == "--server" && i + 1 < argc) {
            value = argv[i + 1];
            shown = argv[i + 1];
            used = 2;
        } else if (word.startsWith("--server=")) {
            value = word.mid(9);
            shown = argv[i];
            used = 1;
        }
        if (used == 0)
            continue;
        server = QString::fromLocal8Bit(value);
        // Only the value is masked: the other arguments are still to be read.
        objectserver::hidePassword(shown);
        for (int j = i; j + used <= argc; ++j)
            argv[j] = argv[j + used];
        argc -= used;
        --i;
    }
    return server;
}

// Without a usable display, Qt ends the program in QApplication's constructor with a fatal message
// (and an abort) that tells the user to reinstall. The messages of the construction are held back:
// a fatal one is replaced by one line naming what is missing and status 1; the rest are passed on
// once the window system is up.
QtMessageHandler g_usualHandler = nullptr;
QList<std::pair<QtMsgType, QString>> g_heldMessages;

QString displayProblem() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!platform.isEmpty())
        return QStringLiteral("cannot start the window system '%1' that QT_QPA_PLATFORM names").arg(platform);
    if (x11.isEmpty() && wayland.isEmpty())
        return QStringLiteral("no display to show the wizard on: DISPLAY and WAYLAND_DISPLAY are not set");
    return QStringLiteral("cannot open the display '%1' for the wizard").arg(x11.isEmpty() ? wayland : x11);
}

void holdConstructionMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Q_UNUSED(context); // its texts live only as long as the call: a held message goes on without them
    if (type != QtFatalMsg) {
        g_heldMessages.append({type, text});
        return;
    }
    std::fprintf(stderr, "sketra: %s (QT_QPA_PLATFORM=offscreen runs it without a screen)\n",
                 qPrintable(displayProblem()));
    std::fflush(stderr);
    std::quick_exit(1);
}

void passHeldMessages() {
    qInstallMessageHandler(g_usualHandler);
    const QMessageLogContext context;
    for (const auto& [type, text] : std::as_const(g_heldMessages)) {
        if (g_usualHandler)
            g_usualHandler(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    g_heldMessages.clear();
}

// A bus that started us may have given only its starter address.
void useStarterBus() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        qEnvironmentVariable("DBUS_STARTER_BUS_TYPE") == QLatin1String("session") &&
        !qEnvironmentVariableIsEmpty("DBUS_STARTER_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", qgetenv("DBUS_STARTER_ADDRESS"));
}

} // namespace

int main(int argc, char** argv) {
    toolio::letClosedOutputEndProgram();
    const std::optional<QString> server = takeServerArgument(argc, argv);
    // The switches and the start are decided on one text, the command line as typed: Qt takes its
    // own options (-platform ...) out of its arguments, and "/regplugin -platform offscreen"
    // would then read as a plain "/regplugin".
    const QStringList arguments = rawArguments(argc, argv);
    const ProgramState probe(arguments);
    if (const std::optional<int> status = runSwitch(probe, argc, argv))
        return *status;
    if (probe.startedByDirector())
        useStarterBus();

    g_usualHandler = qInstallMessageHandler(holdConstructionMessage);
    QApplication app(argc, argv);
    passHeldMessages();
    QApplication::setApplicationName(QStringLiteral("Sketra7"));
    accessiblenames::install();
    // A director's process lives without any window; the wizard's own unload ends a user's run.
    QApplication::setQuitOnLastWindowClosed(false);

    ProgramState state(arguments);
    state.database = objectserver::chooseDatabase(server, std::nullopt);
    WizardHost host(state);
    host.onLoad([&state](fMain& wizard) {
        QObject::connect(&wizard, &fMain::unloaded, qApp, [&state] {
            if (state.directorCount == 0)
                QCoreApplication::quit();
        });
    });

    // Every start serves directors when it can, so a director reaches a running wizard too.
    plugin::BusService bus(host);
    QString problem;
    if (!bus.start(&problem)) {
        if (state.startedByDirector()) {
            printError(QStringLiteral("cannot serve directors: ") + problem);
            return 1;
        }
        if (QDBusConnection::sessionBus().isConnected())
            printError(problem + QStringLiteral("; going on as a plain wizard"));
    }
    host.adopt(startProgram(state));
    return QApplication::exec();
}
