#include <QApplication>

#include <cstdio>
#include <optional>

#include "accessiblenames.h"
#include "busservice.h"
#include "databasechoice.h"
#include "fmain.h"
#include "objectserver.h"
#include "programstate.h"
#include "startup.h"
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
        if (word == "--server" && i + 1 < argc) {
            value = argv[i + 1];
            used = 2;
        } else if (word.startsWith("--server=")) {
            value = word.mid(9);
            used = 1;
        }
        if (used == 0)
            continue;
        server = QString::fromLocal8Bit(value);
        objectserver::hidePasswords(argc, argv);
        for (int j = i; j + used <= argc; ++j)
            argv[j] = argv[j + used];
        argc -= used;
        --i;
    }
    return server;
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

    QApplication app(argc, argv);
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
