#include "startup.h"

#include "fmain.h"
#include "programstate.h"

namespace {
// Only spaces are trimmed: a tab or a line break is part of the text.
QString trimSpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}
} // namespace

StartOutcome decideStart(bool startedByDirector, const QString& argumentText) {
    if (startedByDirector)
        return StartOutcome::Director;
    const QString command = trimSpaces(argumentText).toLower();
    if (command == QLatin1String("/regplugin"))
        return StartOutcome::Register;
    if (command == QLatin1String("/deregplugin"))
        return StartOutcome::Deregister;
    return StartOutcome::Wizard;
}

std::unique_ptr<fMain> startProgram(ProgramState& state, const QString& databasePath) {
    switch (decideStart(state.startedByDirector(), state.argumentText())) {
    case StartOutcome::Director:
        // The bus started us for a director: no window until the director asks for one.
        return nullptr;
    case StartOutcome::Register:
    case StartOutcome::Deregister:
        // The plug-in's registration is not part of this program yet: the switches start the
        // wizard like any other text.
    case StartOutcome::Wizard:
        break;
    }
    auto window = std::make_unique<fMain>(state, databasePath);
    window->load();
    state.wizardStep = 0;
    window->showPage(0);
    window->show();
    return window;
}
