#pragma once
// The start-up decision: what a process does, from how it was started and its command line.

#include <QString>

enum class StartOutcome { Register, Deregister, RegisterServer, UnregisterServer, Wizard, Director };

// A process started by the bus serves directors; otherwise the whole argument text, trimmed
// and lowered, must be exactly one of the switches to (de)register the plug-in or its bus
// activation; anything else, a switch followed by further words included, starts the wizard.
StartOutcome decideStart(bool startedByDirector, const QString& argumentText);

#include <memory>

// The registration switches from the command line: nothing is shown; the exit status is 0 when
// the plug-in (or its bus activation) ends up as asked, 1 with the reason on standard error
// otherwise.
int runRegistrationSwitch(StartOutcome outcome);

class ProgramState;
class fMain;

// Main: runs the outcome of decideStart for this process. The registration switches run and end
// the process. The wizard outcome loads fMain on the
// given database (empty: the global one), sets step 0 and page 0 and shows it; the window is
// returned. A director start shows nothing and returns no window.
std::unique_ptr<fMain> startProgram(ProgramState& state, const QString& databasePath = {});
