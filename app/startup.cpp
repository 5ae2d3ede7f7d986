/*
 * Decides what this process does from how it was started and its command line, then does it.
 * decideStart turns the director flag and the argument text into a StartOutcome, and startProgram
 * acts on that outcome. The registration, help and version switches go through
 * runRegistrationSwitch, which passes --help and --version on to printInformation; the process
 * then ends with that status. The wizard outcome builds, loads and shows fMain, and a director
 * start returns no window.
 */
#include "startup.h"

#include <QCoreApplication>

#include "busactivation.h"
#include "fmain.h"
#include "programstate.h"
#include "registration.h"
#include "services.h"
#include "toolio.h"

#include <cstdio>

namespace {
// Only spaces are trimmed: a tab or a line break is part of the text.
QString trimSpaces(const QString& text) {
    // Example: "  /regplugin " has 13 characters, so first stops at 2 and last at 12, and mid(2,
    // 10) gives "/regplugin". Text made only of spaces ends with first equal to last and gives an
    // empty string.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}
} // namespace

// The director check comes before any text is read, so a process the bus started ignores its
// arguments.
StartOutcome decideStart(bool startedByDirector, const QString& argumentText) {
    if (startedByDirector)
        return StartOutcome::Director;
    // Case is folded only after trimming, so "/RegPlugin " matches. "\t/regplugin" keeps its tab,
    // matches nothing and starts the wizard.
    const QString command = trimSpaces(argumentText).toLower();
    if (command == QLatin1String("/regplugin"))
        return StartOutcome::Register;
    if (command == QLatin1String("/deregplugin"))
        return StartOutcome::Deregister;
    if (command == QLatin1String("/regserver"))
        return StartOutcome::RegisterServer;
    if (command == QLatin1String("/unregserver"))
        return StartOutcome::UnregisterServer;
    if (command == QLatin1String("--help"))
        return StartOutcome::Help;
    if (command == QLatin1String("--version"))
        return StartOutcome::Version;
    return StartOutcome::Wizard;
}

// The version line is written untranslated. The help text is translated and then encoded in the
// local 8-bit encoding, and a failed write turns into status 1.
int printInformation(StartOutcome outcome) {
    if (outcome == StartOutcome::Version)
        return toolio::writeStandardOutput("sketra", "sketra (Orvane Sketra Utility) 7.0\n") ? 0 : 1;
    // The switches and variable names stay as typed in every language.
    const QString text = QCoreApplication::translate(
        "sketra", "Usage: sketra [SWITCH]\n"
                  "The Orvane Sketra Utility 7.0: a wizard that writes HTML pages for the Orvane web\n"
                  "server from the NVs of a Zervo network database.\n"
                  "\n"
                  "Without a switch the wizard starts. A switch must be the whole command line (letter\n"
                  "case and blanks around it do not matter); anything more starts the wizard.\n"
                  "  /regplugin     register the plug-in for directors (and its bus activation)\n"
                  "  /deregplugin   deregister it\n"
                  "  /regserver     write the session bus's activation file of the plug-in\n"
                  "  /unregserver   remove that file\n"
                  "  --help         show this text\n"
                  "  --version      show the version\n"
                  "  --server CONNINFO  start the wizard on a site database server (a PostgreSQL\n"
                  "                 connection string or service=NAME) instead of the file\n"
                  "\n"
                  "Environment: ZERVO_DATABASE (the network database), ZERVO_SERVER (a site database\n"
                  "server), ZERVO_REGISTRY (the registry hive), BROWSER (the browser that \"Preview in\n"
                  "browser\" starts).\n");
    return toolio::writeStandardOutput("sketra", text.toLocal8Bit()) ? 0 : 1;
}

// failure stays empty unless an operation reports a reason, and an empty failure means exit status
// 0.
int runRegistrationSwitch(StartOutcome outcome) {
    QString failure;
    switch (outcome) {
    case StartOutcome::Register:
        failure = registration::failureText(registration::registerPlugIn(false));
        break;
    case StartOutcome::Deregister:
        failure = registration::failureText(registration::deregisterPlugIn(false));
        break;
    case StartOutcome::RegisterServer:
        // The bus activation is given this executable's own path and the director marker, so a
        // process the bus starts is recognised as serving directors.
        busactivation::registerServer(QCoreApplication::applicationFilePath(),
                                      QLatin1String(ProgramState::directorMarker), &failure);
        break;
    case StartOutcome::UnregisterServer:
        busactivation::unregisterServer(&failure);
        break;
    // Help and Version return printInformation's status directly and skip the failure check below.
    case StartOutcome::Help:
    case StartOutcome::Version:
        return printInformation(outcome);
    // These two outcomes have nothing to run here and give status 0.
    case StartOutcome::Wizard:
    case StartOutcome::Director:
        break;
    }
    if (failure.isEmpty())
        return 0;
    std::fprintf(stderr, "sketra: %s\n", qPrintable(failure));
    return 1;
}

std::unique_ptr<fMain> startProgram(ProgramState& state, const QString& databasePath) {
    const StartOutcome outcome = decideStart(state.startedByDirector(), state.argumentText());
    switch (outcome) {
    case StartOutcome::Director:
        // The bus started us for a director: no window until the director asks for one.
        return nullptr;
    case StartOutcome::Register:
    case StartOutcome::Deregister:
    case StartOutcome::RegisterServer:
    case StartOutcome::UnregisterServer:
    case StartOutcome::Help:
    case StartOutcome::Version:
        // The switch's status becomes the process's exit status, and no window is built for it.
        services::exitProcess(runRegistrationSwitch(outcome));
    case StartOutcome::Wizard:
        break;
    }
    auto window = std::make_unique<fMain>(state, databasePath);
    // The window is loaded before step 0 and page 0 are set, so its load behaviour cannot leave a
    // different page showing.
    window->load();
    state.wizardStep = 0;
    window->showPage(0);
    window->show();
    return window;
}
