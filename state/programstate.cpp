/*
 * Both questions read the recorded command line from index 1 on, so the program name never counts
 * as an argument.
 */
#include "programstate.h"

ProgramState::ProgramState(QStringList arguments)
    : m_arguments(std::move(arguments)) {}

bool ProgramState::startedByDirector() const {
    return m_arguments.mid(1).contains(QLatin1String(directorMarker));
}

QString ProgramState::argumentText() const {
    QStringList words = m_arguments.mid(1);
    words.removeAll(QLatin1String(directorMarker));
    return words.join(QLatin1Char(' '));
}
