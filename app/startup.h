#pragma once
// The start-up decision: what a process does, from how it was started and its command line.

#include <QString>

enum class StartOutcome {
    Register,
    Deregister,
    RegisterServer,
    UnregisterServer,
    Help,
    Version,
    Wizard,
    Director
};

// A process started by the bus serves directors; otherwise the whole argument text, trimmed
// and lowered, must be exactly one of the switches to (de)register the plug-in or its bus
// activation, or --help or --version; anything else, a switch followed by further words
// included, starts the wizard. The text is the command line as typed, Qt's own options
// (-platform ...) included, so that the switches and the start are decided on the same text.
StartOutcome decideStart(bool startedByDirector, const QString& argumentText);

// --help and --version: the text on standard output, and the exit status (1 with the reason on
// standard error when it could not be written).
int printInformation(StartOutcome outcome);

#include <memory>

// The switches from the command line: nothing is shown; the exit status is 0 when the plug-in
// (or its bus activation) ends up as asked, 1 with the reason on standard error otherwise.
// --help and --version print their text (printInformation).
int runRegistrationSwitch(StartOutcome outcome);

class ProgramState;
class fMain;

// Main: runs the outcome of decideStart for this process. The registration switches run and end
// the process. The wizard outcome loads fMain on the
// given database (empty: the global one), sets step 0 and page 0 and shows it; the window is
// returned. A director start shows nothing and returns no window.
std::unique_ptr<fMain> startProgram(ProgramState& state, const QString& databasePath = {});
