// The five programs' shared command-line habits, through the real programs: --version, the wording
// and status of a wrong command line, a reader that goes away, and a full disk.

#include "fixturedatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QStringList programs{QStringLiteral("sketra"), QStringLiteral("sketra-page"),
                           QStringLiteral("zervo-netdb"), QStringLiteral("zervo-reg"),
                           QStringLiteral("sketra-director")};

enum class Output { Pipe, ClosedPipe, Full };

struct Run {
    QProcess::ExitStatus how = QProcess::CrashExit;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Without a display or a session bus: none of these needs one. A closed pipe is one whose reader
// is gone before the program starts, and the program is started with the broken-pipe signal
// ignored, as some parents pass it on.
Run run(const QString& program, const QStringList& arguments, const QString& database, Output output) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("ZERVO_DATABASE"), database);
    process.setProcessEnvironment(environment);
    if (output == Output::Full)
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    if (output == Output::ClosedPipe) {
        process.setChildProcessModifier([] {
            int ends[2];
            if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0)
                ::_exit(99);
            ::close(ends[0]);
            ::close(ends[1]);
            std::signal(SIGPIPE, SIG_IGN);
        });
    }
    process.start(QStringLiteral(SKETRA_BIN_DIR "/") + program, arguments);
    Run result;
    if (!process.waitForFinished(60000))
        return result;
    result.how = process.exitStatus();
    result.code = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

class TestCommandLines : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_database = importFixture(m_dir, testData(QStringLiteral("app/data/wizard.json")),
                                   QStringLiteral("wizard.db"));
    }

    void version() {
        for (const QString& program : programs) {
            const Run r = run(program, {QStringLiteral("--version")}, m_database, Output::Pipe);
            QCOMPARE(r.how, QProcess::NormalExit);
            QCOMPARE(r.code, 0);
            QCOMPARE(r.out, program.toUtf8() + " (Orvane Sketra Utility) 7.0\n");
            QCOMPARE(r.err, QByteArray());
        }
    }

    // One wording and status 2. (The wizard has none: anything but a whole-line switch starts it.)
    void unknownOption_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        const QString bogus = QStringLiteral("--bogus");
        const QString text = QStringLiteral("%1: Unknown option 'bogus'.\nTry '%2 --help' for more information.\n");
        for (const QString& program : programs.mid(1))
            QTest::newRow(qPrintable(program)) << program << QStringList{bogus} << text.arg(program, program);
        for (const char* command : {"check", "serve"}) {
            const QString shown = QStringLiteral("sketra-page ") + QLatin1String(command);
            QTest::newRow(qPrintable(shown)) << QStringLiteral("sketra-page")
                                             << QStringList{QLatin1String(command), bogus}
                                             << text.arg(QStringLiteral("sketra-page"), shown);
        }
        QTest::newRow("zervo-netdb list") << QStringLiteral("zervo-netdb") << QStringList{"list", bogus}
                                          << text.arg(QStringLiteral("zervo-netdb"), QStringLiteral("zervo-netdb list"));
        QTest::newRow("sketra-director step") << QStringLiteral("sketra-director") << QStringList{"get"}
                                              << QStringLiteral("sketra-director: unknown step: get\nTry "
                                                                "'sketra-director --help' for more information.\n");
    }

    void unknownOption() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const Run r = run(program, arguments, m_database, Output::Pipe);
        QCOMPARE(r.how, QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(r.err), expected);
        QCOMPARE(r.code, 2);
        QCOMPARE(r.out, QByteArray());
    }

    void output_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        for (const QString& program : programs)
            QTest::newRow(qPrintable(program + QStringLiteral(" --help"))) << program << QStringList{"--help"};
        QTest::newRow("sketra-page --list-paths")
            << QStringLiteral("sketra-page") << QStringList{"--network", "Plant", "--list-paths"};
        for (const char* command : {"check", "serve"})
            QTest::newRow(qPrintable(QStringLiteral("sketra-page %1 --help").arg(QLatin1String(command))))
                << QStringLiteral("sketra-page") << QStringList{QLatin1String(command), "--help"};
        QTest::newRow("zervo-netdb export") << QStringLiteral("zervo-netdb") << QStringList{"export", "Plant"};
        QTest::newRow("zervo-netdb list") << QStringLiteral("zervo-netdb") << QStringList{"list"};
    }

    // A reader that went away ends the program quietly, as the broken-pipe signal ends the shell's
    // tools (status 141 in a shell); a full disk stays an error that says so.
    void output() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const Run written = run(program, arguments, m_database, Output::Pipe);
        QCOMPARE(written.code, 0);
        QVERIFY(!written.out.isEmpty());

        const Run closed = run(program, arguments, m_database, Output::ClosedPipe);
        QCOMPARE(closed.how, QProcess::CrashExit);
        QCOMPARE(closed.code, SIGPIPE);
        QCOMPARE(closed.err, QByteArray());

        const Run full = run(program, arguments, m_database, Output::Full);
        QCOMPARE(full.how, QProcess::NormalExit);
        QCOMPARE(full.code, 1);
        QCOMPARE(full.err, program.toUtf8() + ": cannot write to standard output: No space left on device\n");
    }

    // A file named on the command line is not standard output: its failure is an error.
    void fullOutputFileIsAnError() {
        const Run r = run(QStringLiteral("sketra-page"),
                          {"--network", "Plant", "--nv", "Hall\\Gateway\\nvoTemp", "--output", "/dev/full"},
                          m_database, Output::Pipe);
        QCOMPARE(r.how, QProcess::NormalExit);
        QCOMPARE(r.code, 1);
        QVERIFY2(!r.err.isEmpty(), r.err.constData());
    }

private:
    QTemporaryDir m_dir;
    QString m_database;
};

QTEST_GUILESS_MAIN(TestCommandLines)
#include "tst_commandlines.moc"
