#pragma once

// The command-line habits the five programs share.
//
// A reader that goes away (`sketra-page --list-paths | head -1`) ends the program as it ends the
// shell's own tools: by the broken-pipe signal, without a word; a shell shows status 141. The signal
// is set to its default action first, since a parent that ignores it passes that on. A write that
// fails for any other cause (a full disk, /dev/full as --output) stays an error with its cause.

#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace toolio {

constexpr int UsageStatus = 2;

// First thing in main.
inline void letClosedOutputEndProgram() {
    std::signal(SIGPIPE, SIG_DFL);
}

// For a write that came back with EPIPE all the same: Qt's sockets set the signal aside once they
// write, so a server's closed standard output is seen as an error; it ends the program as the
// signal would have.
[[noreturn]] inline void closedOutputSeen() {
    std::fflush(stderr);
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);
}

// Writes the bytes and flushes them. False after "PROGRAM: cannot write to standard output: CAUSE"
// on standard error; a closed standard output ends the program instead.
inline bool writeStandardOutput(const char* program, QByteArrayView bytes) {
    errno = 0;
    // Nothing to write may come as a null pointer, which fwrite must never be given.
    if ((bytes.isEmpty() || std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())) &&
        std::fflush(stdout) == 0)
        return true;
    const int cause = errno;
    if (cause == EPIPE)
        closedOutputSeen();
    const QString reason = cause ? QString::fromLocal8Bit(std::strerror(cause))
                                 : QCoreApplication::translate("toolio", "write error");
    std::fprintf(
        stderr, "%s: %s\n", program,
        qPrintable(QCoreApplication::translate("toolio", "cannot write to standard output: %1").arg(reason)));
    return false;
}

// "PROGRAM (Orvane Sketra Utility) 7.0" and a line end.
inline QByteArray versionLine(const char* program) {
    return QByteArray(program) + " (Orvane Sketra Utility) " SKETRA_SHOWN_VERSION "\n";
}

// A wrong command line, worded the same by every program:
//   PROGRAM: PROBLEM
//   Try 'PROGRAM [COMMAND ]--help' for more information.
// Returns the status for it, 2.
inline int usageError(const char* program, const QString& problem, const QString& command = {}) {
    const QString typed = QString::fromLocal8Bit(program) + (command.isEmpty() ? QString() : u' ' + command);
    std::fprintf(
        stderr, "%s: %s\n%s\n", program, qPrintable(problem),
        qPrintable(
            QCoreApplication::translate("toolio", "Try '%1 --help' for more information.").arg(typed)));
    return UsageStatus;
}

// A command's --help as the user typed it: Qt's usage line names the program by the path it was
// started from. The path is looked for, not the words around it, which follow the user's language.
inline void showCommandInUsage(QString& help, const QString& typed) {
    const QString started = QCoreApplication::arguments().value(0);
    const qsizetype at = started.isEmpty() ? -1 : help.indexOf(started);
    if (at >= 0)
        help.replace(at, started.size(), typed);
}

} // namespace toolio
