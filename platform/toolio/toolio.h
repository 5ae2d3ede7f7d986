#pragma once

// The command-line habits the five programs share.
//
// A reader that goes away (`sketra-page --list-paths | head -1`) ends the program as it ends the
// shell's own tools: by the broken-pipe signal, without a word; a shell shows status 141. The signal
// is set to its default action first, since a parent that ignores it passes that on. A write that
// fails for any other cause (a full disk, /dev/full as --output) stays an error with its cause.

#include <QByteArrayView>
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
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                 cause ? std::strerror(cause) : "write error");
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
    std::fprintf(stderr, "%s: %s\nTry '%s %s--help' for more information.\n", program, qPrintable(problem),
                 program, qPrintable(command.isEmpty() ? QString() : command + QLatin1Char(' ')));
    return UsageStatus;
}

} // namespace toolio
