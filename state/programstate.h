#pragma once
// The state the whole program shares for one run: the wizard's step, the chosen network, the
// directors' hold on the object server and on their network. One object, created at start-up
// with the initial values below and handed to every window that needs it; nothing else keeps
// a copy.

#include <QString>
#include <QStringList>

#include <optional>

#include "databasechoice.h"
#include "objectserver.h"

class ProgramState {
public:
    // The argument the bus's activation service file puts on the command line: the only
    // reliable sign that the bus, not a user, started the process.
    static constexpr const char* directorMarker = "--activated-by-bus";

    // The process's arguments, program name first, as QCoreApplication::arguments() gives them.
    explicit ProgramState(QStringList arguments = {});

    // True when the automation bus started the process for a director. Asked anew each time;
    // it reads the command line recorded at start, so it never changes during a run.
    bool startedByDirector() const;
    // The command line's argument text (everything after the program name, the start-up
    // marker left out), as the user typed it.
    QString argumentText() const;

    int wizardStep = 0;
    int chosenNetworkIndex = 0;
    int directorCount = 0;
    QString networkName;
    objectserver::ObjectServer* objectServer = nullptr;
    std::optional<objectserver::Network> openNetwork;
    std::optional<objectserver::System> openSystem;
    bool networkOpened = false;
    bool serverOpened = false;
    // The network database the command line and the environment chose at the start; unset, the
    // wizard chooses by the environment when its window is made.
    std::optional<objectserver::DatabaseChoice> database;

private:
    QStringList m_arguments;
};
