// The zervo-reg tool: its commands, output formats and exit statuses, run as a separate process on
// real hive files.

#include "registry.h"
#include "testhive.h"

#include <QProcess>
#include <QSqlError>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

namespace {

// Path of the program under test, formed by pasting the build directory macro before the file
// name; every helper starts this same binary as a separate process.
const QString tool = QStringLiteral(SKETRA_BIN_DIR "/zervo-reg");

// Outcome of one run. status stays -1 when the process did not end normally (for example, killed
// by a signal), so a crash never matches any expected exit code.
struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

// Starts the tool with the given environment and blocks for up to 60 seconds; a hang aborts the
// whole test run through qFatal instead of letting later checks read partial output. When
// outputFile is given, standard output goes to that file, so out comes back empty.
Run runTool(const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
            const QString& outputFile = {}) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(tool, arguments);
    if (!process.waitForFinished(60000))
        qFatal("zervo-reg did not finish");
    // Both streams are read only after the process has finished. err is decoded as UTF-8, while
    // out stays raw bytes because listings carry ISO-8859-1 bytes that must be compared exactly.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// Each slot makes a fresh hive in its own temporary folder through TestHive, so no test depends on
// another's data. Several slots also set ZERVO_REGISTRY to that hive before calling the registry
// API in this process.
class TestZervoReg : public QObject {
    Q_OBJECT

    // Runs the tool on the test's hive and expects it to succeed; gives its output.
    static QByteArray ok(const TestHive& hive, QStringList arguments) {
        // --registry always comes first, so the hive is chosen explicitly whatever ZERVO_REGISTRY
        // holds in the test's environment.
        const Run run = runTool(QStringList{QStringLiteral("--registry"), hive.path} + arguments);
        if (run.status != 0)
            qWarning("zervo-reg %s: status %d: %s", qPrintable(arguments.join(QLatin1Char(' '))), run.status,
                     qPrintable(run.err));
        // A failed run yields "<failed>" rather than its empty output, so a comparison against an
        // expected empty QByteArray cannot pass by accident.
        return run.status == 0 ? run.out : QByteArray("<failed>");
    }

private slots:
    // Writes values of each type, then checks that list shows them as a type number and hex bytes
    // and that query prints them as text. The type numbers in the expectations are sz 1, expand_sz
    // 2, binary 3 and dword 4.
    void setListAndQuery() {
        TestHive hive;
        const QString key = QStringLiteral("Software\\Orvane\\Sketra");
        // A successful set prints nothing. sz is the type used when --type is left out.
        QCOMPARE(ok(hive, {"set", key, "Version", "7.0"}), QByteArray());
        // Hex digits are accepted in either case and listed in lower case: "0102fF" comes back as
        // 0102ff.
        QCOMPARE(ok(hive, {"set", key, "Flags", "0102fF", "--type", "binary"}), QByteArray());
        // 258 is 0x102, stored as the four little-endian bytes 02 01 00 00, which list shows as
        // 02010000.
        QCOMPARE(ok(hive, {"set", key, "Count", "258", "--type", "dword"}), QByteArray());
        // --type=expand_sz is the one-argument form of the same option. The %ROOT% text is stored
        // as it is, not expanded.
        QCOMPARE(ok(hive, {"set", key, "Home", "%ROOT%\\bin", "--type=expand_sz"}), QByteArray());
        QCOMPARE(ok(hive, {"set", key, "Empty", ""}), QByteArray());
        // The binary bytes 61 62 00 63 hold a zero in the middle, which the query below relies on.
        QCOMPARE(ok(hive, {"set", key, "Mixed", "61620063", "--type", "binary"}), QByteArray());
        // An empty value name sets the key's default value.
        QCOMPARE(ok(hive, {"set", key, "", "Sketra"}), QByteArray());
        // The missing Plugins and Web keys are created along the way. The non-ASCII name and data
        // stay within ISO-8859-1.
        QCOMPARE(ok(hive, {"set", key + "\\Plugins\\Web", "Gr\u00fc\u00dfe", "\u00e9t\u00e9"}), QByteArray());
        // This "version" belongs to Logs, so it must stay apart from Sketra's own Version.
        QCOMPARE(ok(hive, {"set", key + "\\Logs", "version", "2", "--type", "dword"}), QByteArray());
        QCOMPARE(ok(hive, {"set", key, "VERSION", "7.1"}), QByteArray()); // keeps its place and spelling

        // Subkeys come first in creation order (Plugins before Logs), then values in creation
        // order. Each value line holds name, type and hex data separated by tabs; the default
        // value is the line with an empty name.
        QCOMPARE(ok(hive, {"list", key}), QByteArray("key Plugins\n"
                                                     "key Logs\n"
                                                     "value\tVersion\t1\t372e31\n"
                                                     "value\tFlags\t3\t0102ff\n"
                                                     "value\tCount\t4\t02010000\n"
                                                     "value\tHome\t2\t25524f4f54255c62696e\n"
                                                     "value\tEmpty\t1\t\n"
                                                     "value\tMixed\t3\t61620063\n"
                                                     "value\t\t1\t536b65747261\n"));
        // Key lookup ignores case, and a trailing backslash is accepted.
        QCOMPARE(ok(hive, {"list", "software\\"}), QByteArray("key Orvane\n"));
        // An empty path names the root, which here holds only Software.
        QCOMPARE(ok(hive, {"list", ""}), QByteArray("key Software\n"));
        // Names and texts go out as their ISO-8859-1 bytes.
        QCOMPARE(ok(hive, {"list", key + "\\Plugins\\Web"}), QByteArray("value\tGr\xfc\xdf"
                                                                        "e\t1\t"
                                                                        "e974e9\n"));
        // Value names match without regard to ASCII case: "GR..E" finds "Gr..e".
        QCOMPARE(ok(hive, {"query", key + "\\Plugins\\Web", "GR\u00fc\u00dfE"}), QByteArray("\xe9t\xe9\n"));

        // Finds Version, which holds 7.1 after the last set.
        QCOMPARE(ok(hive, {"query", key, "version"}), QByteArray("7.1\n"));
        // The default value is queried with an empty name.
        QCOMPARE(ok(hive, {"query", key, ""}), QByteArray("Sketra\n"));
        QCOMPARE(ok(hive, {"query", key, "Mixed"}), QByteArray("ab\n")); // up to the first zero byte
        // An empty sz prints just the line break.
        QCOMPARE(ok(hive, {"query", key, "Empty"}), QByteArray("\n"));
        // Exactly the text's bytes are stored: no terminating zero.
        QCOMPARE(rawValue(hive.path, QStringLiteral("SELECT length(data) FROM value WHERE name = 'Version'"))
                     .toInt(),
                 3);
    }

    // Each row gives the arguments, the expected status and a piece of text that must appear in
    // the output. Help exits with 0 and writes to standard output, mistakes in the command line
    // exit with 2, and failures while working on the hive exit with 1.
    void failuresAndWrongCommandLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: zervo-reg [options] command";
        QTest::newRow("list help") << QStringList{"list", "--help"} << 0 << "Usage: zervo-reg list";
        QTest::newRow("query help") << QStringList{"query", "--help"} << 0 << "Usage: zervo-reg query";
        QTest::newRow("set help") << QStringList{"set", "--help"} << 0 << "--type <TYPE>";
        QTest::newRow("delete help") << QStringList{"delete", "--help"} << 0 << "Usage: zervo-reg delete";
        QTest::newRow("protect help") << QStringList{"protect", "--help"} << 0 << "Usage: zervo-reg protect";
        QTest::newRow("unprotect help")
            << QStringList{"unprotect", "--help"} << 0 << "Usage: zervo-reg unprotect";
        QTest::newRow("no command") << QStringList{} << 2 << "zervo-reg: no command given\n";
        QTest::newRow("unknown command")
            << QStringList{"drop", "x"} << 2 << "zervo-reg: unknown command 'drop'\n";
        QTest::newRow("unknown option")
            << QStringList{"--all", "list", ""} << 2 << "zervo-reg: Unknown option 'all'.\n";
        QTest::newRow("unknown command option")
            << QStringList{"list", "x", "--type", "sz"} << 2 << "zervo-reg: Unknown option 'type'.\n";
        QTest::newRow("missing argument")
            << QStringList{"query", "Software"} << 2 << "zervo-reg: query: missing argument\n";
        QTest::newRow("extra argument")
            << QStringList{"list", "a", "b"} << 2 << "zervo-reg: list: too many arguments\n";
        QTest::newRow("set without data")
            << QStringList{"set", "k", "v"} << 2 << "zervo-reg: set: missing argument\n";
        QTest::newRow("unknown type")
            << QStringList{"set", "k", "v", "1", "--type", "qword"} << 2
            << "zervo-reg: set: unknown type 'qword' (sz, expand_sz, binary or dword)\n";
        // "abc" has an odd number of digits, so it cannot form whole bytes.
        QTest::newRow("odd hex") << QStringList{"set", "k", "v", "abc", "--type", "binary"} << 2
                                 << "binary data must be pairs of hexadecimal digits, not 'abc'";
        QTest::newRow("not hex") << QStringList{"set", "k", "v", "zz", "--type", "binary"} << 2 << "not 'zz'";
        // 4294967296 is one past the largest unsigned 32-bit value.
        QTest::newRow("dword too big")
            << QStringList{"set", "k", "v", "4294967296", "--type", "dword"} << 2
            << "a dword must be a whole number from 0 to 4294967295, not '4294967296'";
        // "--" ends option parsing, so "-1" reaches the tool as data, which is then refused as
        // negative.
        QTest::newRow("dword negative")
            << QStringList{"set", "k", "v", "--type", "dword", "--", "-1"} << 2 << "not '-1'";
        // Only plain decimal digits are taken. A sign, surrounding blanks or an empty text make
        // the number invalid, as the following rows check.
        QTest::newRow("dword with a plus")
            << QStringList{"set", "k", "v", "+5", "--type", "dword"} << 2 << "not '+5'";
        QTest::newRow("dword with a blank before")
            << QStringList{"set", "k", "v", " 5", "--type", "dword"} << 2 << "not ' 5'";
        QTest::newRow("dword with a blank after")
            << QStringList{"set", "k", "v", "5 ", "--type", "dword"} << 2 << "not '5 '";
        QTest::newRow("empty dword") << QStringList{"set", "k", "v", "", "--type", "dword"} << 2 << "not ''";
        // The euro sign has no ISO-8859-1 byte, so the text cannot be stored.
        QTest::newRow("outside ISO-8859-1")
            << QStringList{"set", "k", "v", "\u20ac"} << 2 << "has characters outside ISO-8859-1";
        QTest::newRow("delete the root")
            << QStringList{"delete", ""} << 2
            << "zervo-reg: delete: HKEY_LOCAL_MACHINE itself cannot be deleted\n";
        // A lone backslash passes the command line but fails as a path because its key name is
        // empty, hence status 1 rather than 2.
        QTest::newRow("delete a lone backslash")
            << QStringList{"delete", "\\"} << 1 << "zervo-reg: \\: a key name in the path is empty\n";
        // Messages spell out keys from HKEY_LOCAL_MACHINE. The later rows check only the end of
        // the message.
        QTest::newRow("list missing key")
            << QStringList{"list", "Software\\Nowhere"} << 1
            << "zervo-reg: HKEY_LOCAL_MACHINE\\Software\\Nowhere: no such key\n";
        QTest::newRow("query missing key")
            << QStringList{"query", "Nowhere", "v"} << 1 << "Nowhere: no such key";
        QTest::newRow("query missing value")
            << QStringList{"query", "Software", "Nothing"} << 1
            << "zervo-reg: HKEY_LOCAL_MACHINE\\Software: the value 'Nothing' does not exist\n";
        QTest::newRow("delete missing key")
            << QStringList{"delete", "Nowhere"} << 1 << "Nowhere: no such key";
        QTest::newRow("protect missing key")
            << QStringList{"protect", "Nowhere"} << 1 << "Nowhere: no such key";
        QTest::newRow("unprotect missing key")
            << QStringList{"unprotect", "Nowhere"} << 1 << "Nowhere: no such key";
    }
    // The hive gets one value first, so the file exists and its bytes can be compared. A failing
    // run must leave standard output empty and the file unchanged byte for byte.
    void failuresAndWrongCommandLines() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        TestHive hive;
        QCOMPARE(ok(hive, {"set", "Software", "Kept", "1"}), QByteArray());
        const QByteArray before = fileBytes(hive.path);
        const Run run = runTool(QStringList{"--registry", hive.path} + arguments);
        QCOMPARE(run.status, status);
        // Help goes to standard output and errors to standard error, so the text is looked for in
        // the stream that the status implies.
        const QString shown = status == 0 ? QString::fromUtf8(run.out) : run.err;
        QVERIFY2(shown.contains(output), qPrintable(shown));
        if (status != 0) {
            QCOMPARE(run.out, QByteArray());
            QCOMPARE(fileBytes(hive.path), before);
        }
    }

    // A protected key anywhere below the target blocks the whole delete, so nothing of the tree
    // goes. A set on the protected key also fails until the key is unprotected.
    void deleteTakesTheTreeOrNothing() {
        TestHive hive;
        QCOMPARE(ok(hive, {"set", "Orvane\\Sketra\\Plugins\\Web", "v", "1"}), QByteArray());
        QCOMPARE(ok(hive, {"set", "Orvane\\Sketra\\Logs", "v", "1"}), QByteArray());
        QCOMPARE(ok(hive, {"set", "Orvane\\Sketra", "Version", "7.0"}), QByteArray());
        QCOMPARE(ok(hive, {"set", "Orvane\\Other", "v", "1"}), QByteArray());
        QCOMPARE(ok(hive, {"protect", "Orvane\\Sketra\\Logs"}), QByteArray());

        // The path is given in lower case, yet the message names the protected key with its stored
        // spelling.
        Run run = runTool({"--registry", hive.path, "delete", "orvane\\sketra"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral(
                              "zervo-reg: HKEY_LOCAL_MACHINE\\Orvane\\Sketra\\Logs: the key is protected\n"));
        // Version and both subkeys are still there, and Plugins still holds Web: nothing was
        // removed before the protected key was found.
        QCOMPARE(ok(hive, {"list", "Orvane\\Sketra"}),
                 QByteArray("key Plugins\nkey Logs\nvalue\tVersion\t1\t372e30\n"));
        QCOMPARE(ok(hive, {"list", "Orvane\\Sketra\\Plugins"}), QByteArray("key Web\n"));
        run = runTool({"--registry", hive.path, "set", "Orvane\\Sketra\\Logs", "v", "2"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QLatin1String("the key is protected")), qPrintable(run.err));
        QCOMPARE(ok(hive, {"query", "Orvane\\Sketra\\Logs", "v"}), QByteArray("1\n"));

        QCOMPARE(ok(hive, {"unprotect", "Orvane\\Sketra\\Logs"}), QByteArray());
        // With the protection lifted, the delete succeeds; a trailing backslash is accepted here
        // too.
        QCOMPARE(ok(hive, {"delete", "Orvane\\Sketra\\"}), QByteArray());
        QCOMPARE(ok(hive, {"list", "Orvane"}), QByteArray("key Other\n"));
        // Only Orvane\Other's value remains, so the subtree's values are gone from the table, not
        // just unreachable.
        QCOMPARE(rawValue(hive.path, QStringLiteral("SELECT count(*) FROM value")).toInt(), 1);
    }

    // Each row pairs a kind of file for writeRefusedFile with the start of the expected error. The
    // damaged kinds share the text up to the parenthesis, where the detail follows.
    void refusedHiveIsLeftAlone_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("message");
        const QString notAHive = QStringLiteral("not a registry hive");
        QTest::newRow("foreign") << QByteArray("foreign") << notAHive;
        QTest::newRow("plain SQLite") << QByteArray("plain SQLite") << notAHive;
        QTest::newRow("one byte") << QByteArray("one byte") << notAHive;
        const QString damaged = QStringLiteral("a damaged registry hive (");
        for (const char* kind :
             {"column missing", "empty key name", "backslash in a key name", "loop of parents"})
            QTest::newRow(kind) << QByteArray(kind) << damaged;
    }
    // Whatever the command, it ends at once with status 1 and the file as it was.
    void refusedHiveIsLeftAlone() {
        QFETCH(QByteArray, kind);
        QFETCH(QString, message);
        TestHive hive;
        writeRefusedFile(hive.path, kind);
        const QByteArray before = fileBytes(hive.path);
        // The commands include ones that would create several keys or delete whole trees, so every
        // writing path is checked to refuse before touching the file.
        for (const QStringList& arguments :
             {QStringList{"list", ""}, QStringList{"list", "A"}, QStringList{"set", "A\\D", "v", "1"},
              QStringList{"set", "A\\B\\C\\New", "v", "1"}, QStringList{"delete", "A\\D"},
              QStringList{"delete", "A"}, QStringList{"protect", "A\\B"}}) {
            const Run run = runTool(QStringList{"--registry", hive.path} + arguments);
            QCOMPARE(run.status, 1);
            // Refusals name the hive file, not a key, in the form "zervo-reg: <path>: <message>".
            QVERIFY2(run.err.startsWith(QStringLiteral("zervo-reg: %1: %2").arg(hive.path, message)),
                     qPrintable(run.err));
            QCOMPARE(run.out, QByteArray());
        }
        // Compared once after all seven runs, so no command, the reading ones included, may have
        // changed the file.
        QCOMPARE(fileBytes(hive.path), before);
    }

    // A name can hold anything but a zero byte: a line break must not make a line of its own.
    void listShowsOddNamesEscaped() {
        TestHive hive;
        // The key path splits only at the backslash, so K gets a subkey whose name holds a line
        // break and a space.
        QCOMPARE(ok(hive, {"set", "K\\line\nkey v", "v", "1"}), QByteArray());
        QCOMPARE(ok(hive, {"set", "K\\\"quoted", "v", "1"}), QByteArray());
        // A value name may hold a backslash, since only key paths are split at it.
        QCOMPARE(ok(hive, {"set", "K", "tab\there\r\x01\\", "1"}), QByteArray());
        QCOMPARE(ok(hive, {"set", "K", "plain \\ \" name", "2"}), QByteArray());
        // The expected lines show that a name is quoted when it holds a control character or
        // starts with a quote. Inside the quotes, line break, tab, carriage return, other control
        // bytes, quote and backslash are escaped, while a name with only spaces, a backslash and
        // an inner quote is printed plain.
        QCOMPARE(ok(hive, {"list", "K"}), QByteArray("key \"line\\nkey v\"\n"
                                                     "key \"\\\"quoted\"\n"
                                                     "value\t\"tab\\there\\r\\x01\\\\\"\t1\t31\n"
                                                     "value\tplain \\ \" name\t1\t32\n"));
    }

    // query prints dword and qword values as unsigned decimal numbers and other data as its bytes.
    void queryPrintsNumbers() {
        TestHive hive;
        QCOMPARE(ok(hive, {"set", "K", "d", "4294967295", "--type", "dword"}), QByteArray());
        QCOMPARE(ok(hive, {"set", "K", "short", "0102", "--type", "binary"}), QByteArray());
        // The qword and the two-byte dword cannot be made with the tool's set, so they are written
        // through the registry API in this process against the same hive.
        qputenv("ZERVO_REGISTRY", hive.path.toLocal8Bit());
        registry::HKEY key = 0;
        QCOMPARE(registry::RegOpenKeyA(registry::HKEY_LOCAL_MACHINE, "K", &key), registry::ERROR_SUCCESS);
        // Read little-endian, the low 32 bits hold 1 and the high 32 bits hold 2, so the value is
        // 2 × 4294967296 + 1 = 8589934593.
        const QByteArray qword("\x01\x00\x00\x00\x02\x00\x00\x00", 8);
        QCOMPARE(registry::RegSetValueExA(key, "q", 0, registry::REG_QWORD,
                                          reinterpret_cast<const quint8*>(qword.constData()), 8),
                 registry::ERROR_SUCCESS);
        // A dword of the wrong size is shown as the bytes it holds.
        QCOMPARE(registry::RegSetValueExA(key, "odd", 0, registry::REG_DWORD,
                                          reinterpret_cast<const quint8*>("ab"), 2),
                 registry::ERROR_SUCCESS);
        registry::RegCloseKey(key);
        // The largest dword prints as unsigned, not as -1.
        QCOMPARE(ok(hive, {"query", "K", "d"}), QByteArray("4294967295\n"));
        QCOMPARE(ok(hive, {"query", "K", "q"}), QByteArray("8589934593\n"));
        QCOMPARE(ok(hive, {"query", "K", "odd"}), QByteArray("ab\n"));
        // Binary data is printed as its raw bytes 01 02, not as hex.
        QCOMPARE(ok(hive, {"query", "K", "short"}), QByteArray("\x01\x02\n"));
    }

    // The tree goes in one transaction: a writer that adds a subkey to it meanwhile comes either
    // before (its key goes too) or after (its key is gone, so its handle fails); never half-way.
    void deleteIsOneTransaction() {
        TestHive hive;
        qputenv("ZERVO_REGISTRY", hive.path.toLocal8Bit());
        {
            // The 2000 keys go in as one committed batch. This gives the delete a whole tree to
            // remove while the loop below keeps adding to it.
            registry::Transaction batch;
            for (int i = 0; i < 2000; ++i) {
                registry::HKEY key = 0;
                const QByteArray path = "Tree\\K" + QByteArray::number(i);
                QCOMPARE(registry::RegCreateKeyA(registry::HKEY_LOCAL_MACHINE, path.constData(), &key),
                         registry::ERROR_SUCCESS);
                registry::RegCloseKey(key);
            }
            QCOMPARE(batch.commit(), registry::ERROR_SUCCESS);
        }
        // A handle to the last key created, held open across the delete; the loop adds New<i>
        // subkeys through it.
        registry::HKEY last = 0;
        QCOMPARE(registry::RegOpenKeyA(registry::HKEY_LOCAL_MACHINE, "Tree\\K1999", &last),
                 registry::ERROR_SUCCESS);
        QProcess process;
        process.start(tool, {"--registry", hive.path, "delete", "Tree"});
        QVERIFY(process.waitForStarted());
        // Adds one subkey per pass until the tool exits or a create fails; a failure means the
        // delete has committed and the key behind the handle is gone. qWait(1) runs the event loop
        // so that the process state gets updated.
        for (int i = 0; process.state() != QProcess::NotRunning; ++i) {
            registry::HKEY added = 0;
            const QByteArray name = "New" + QByteArray::number(i);
            if (registry::RegCreateKeyA(last, name.constData(), &added) != registry::ERROR_SUCCESS)
                break;
            registry::RegCloseKey(added);
            QTest::qWait(1);
        }
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
        QCOMPARE(process.exitCode(), 0);
        registry::RegCloseKey(last);
        // The root is empty at the end: every subkey added before the commit went with the tree,
        // and none survived after it.
        QCOMPARE(ok(hive, {"list", ""}), QByteArray());
    }

    // The reader goes away before the output is written: the program ends quietly, as the shell's
    // tools do, by the broken-pipe signal (141 in the shell).
    void closedPipeEndsQuietly() {
        TestHive hive;
        qputenv("ZERVO_REGISTRY", hive.path.toLocal8Bit());
        {
            registry::Transaction batch;
            registry::HKEY key = 0;
            QCOMPARE(registry::RegCreateKeyA(registry::HKEY_LOCAL_MACHINE, "Big", &key),
                     registry::ERROR_SUCCESS);
            // 2000 values of 100 bytes each make a listing of about 2000 lines of over 200 hex
            // characters each.
            const QByteArray data(100, 'x');
            for (int i = 0; i < 2000; ++i) // far more than a pipe holds
                QCOMPARE(registry::RegSetValueExA(key, QByteArray::number(i).constData(), 0, registry::REG_SZ,
                                                  reinterpret_cast<const quint8*>(data.constData()), 100),
                         registry::ERROR_SUCCESS);
            registry::RegCloseKey(key);
            QCOMPARE(batch.commit(), registry::ERROR_SUCCESS);
        }
        if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
            QSKIP("no bash for the pipeline");
        // Started with the signal ignored, as some parents pass it on: the tool sets it back.
        QProcess shell;
        // In bash -c, the words after the script become $0 and $1, here the tool and the hive
        // path. head reads one byte and exits, closing the pipe, and PIPESTATUS[0] is the tool's
        // status: 128 plus SIGPIPE's number 13 gives 141.
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"),
                     QStringLiteral(
                         "env --ignore-signal=PIPE \"$0\" --registry \"$1\" list Big | head -c1 >/dev/null;"
                         " echo ${PIPESTATUS[0]}"),
                     tool, hive.path});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.readAllStandardOutput(), QByteArray("141\n"));
        // An empty standard error shows the tool printed no message about the failed write.
        QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), QString());
    }

    void hiveChoiceAndReadOnlySwitch() {
        TestHive hive;
        // other.db is named in ZERVO_REGISTRY but does not exist yet.
        const QString other = hive.dir.filePath(QStringLiteral("other.db"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZERVO_REGISTRY"), other);
        // --registry wins over the environment.
        QCOMPARE(runTool({"--registry", hive.path, "set", "Software", "v", "1"}, environment).status, 0);
        // The file named by the environment was not even created.
        QVERIFY(!QFileInfo::exists(other));
        // Without --registry, the environment's file is used, and set creates it.
        QCOMPARE(runTool({"set", "Software", "w", "2"}, environment).status, 0);
        // Only w is there, since v went to the other hive.
        QCOMPARE(runTool({"list", "Software"}, environment).out, QByteArray("value\tw\t1\t32\n"));

        // With ZERVO_REGISTRY_READONLY set to 1, reads still work, but each writing command fails
        // with status 1 and the file's bytes stay unchanged.
        environment.insert(QStringLiteral("ZERVO_REGISTRY_READONLY"), QStringLiteral("1"));
        const QByteArray before = fileBytes(hive.path);
        Run run = runTool({"--registry", hive.path, "list", "Software"}, environment);
        QCOMPARE(run.out, QByteArray("value\tv\t1\t31\n"));
        run = runTool({"--registry", hive.path, "set", "Software", "v", "3"}, environment);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("zervo-reg: %1: ").arg(hive.path)), qPrintable(run.err));
        QCOMPARE(runTool({"--registry", hive.path, "protect", "Software"}, environment).status, 1);
        QCOMPARE(runTool({"--registry", hive.path, "delete", "Software"}, environment).status, 1);
        QCOMPARE(fileBytes(hive.path), before);
    }

    // A file the user may not write, not just one opened read-only on request. Root writes any
    // file, so as root the tool runs as nobody.
    void fileWithoutWritePermission() {
        TestHive hive;
        QCOMPARE(ok(hive, {"set", "Software", "v", "1"}), QByteArray());
        // The hive becomes read-only for everyone, and the folder is writable only by its owner,
        // so another user cannot create files beside it either.
        QVERIFY(QFile::setPermissions(hive.path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(hive.dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ExeOwner | QFile::ReadOther |
                                                           QFile::ExeOther));
        const QByteArray before = fileBytes(hive.path);
        // Runs the tool as the current user. As root, it runs through setpriv with uid and gid
        // 65534 and no supplementary groups.
        auto asUser = [&](const QStringList& arguments) {
            if (::geteuid() != 0)
                return runTool(QStringList{"--registry", hive.path} + arguments);
            QProcess process;
            process.start(QStringLiteral("setpriv"),
                          QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", tool, "--registry",
                                      hive.path} +
                              arguments);
            process.waitForFinished(60000);
            return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                       process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
        };
        // Checked after the lambda is defined but before its first use.
        if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("running as root without setpriv: no user to whom the file is read-only");

        // Reading needs no write permission.
        Run run = asUser({"list", "Software"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("value\tv\t1\t31\n"));
        for (const QStringList& arguments :
             {QStringList{"set", "Software", "v", "2"}, QStringList{"set", "New", "v", "2"},
              QStringList{"delete", "Software"}, QStringList{"protect", "Software"}}) {
            run = asUser(arguments);
            QCOMPARE(run.status, 1);
            // The message ends with the database's own error text in parentheses.
            QCOMPARE(run.err,
                     QStringLiteral("zervo-reg: %1: the hive cannot be written (attempt to write a readonly "
                                    "database)\n")
                         .arg(hive.path));
        }
        QCOMPARE(fileBytes(hive.path), before);
    }

    // /dev/full accepts the open, but every write fails with "No space left on device". list and
    // query must notice the failed write and exit with 1, not 0.
    void outputThatCannotBeWrittenFails() {
        TestHive hive;
        QCOMPARE(ok(hive, {"set", "Software", "v", "1"}), QByteArray());
        for (const char* command : {"list", "query"}) {
            QStringList arguments{"--registry", hive.path, QLatin1String(command), "Software"};
            // query takes the value name as one more argument.
            if (arguments.contains(QLatin1String("query")))
                arguments.append(QStringLiteral("v"));
            const Run run =
                runTool(arguments, QProcessEnvironment::systemEnvironment(), QStringLiteral("/dev/full"));
            QCOMPARE(run.status, 1);
            QCOMPARE(run.err, QStringLiteral("zervo-reg: cannot write to standard output: No space left on device\n"));
        }
    }

    void waitsForAnotherWriter() {
        TestHive hive;
        QCOMPARE(ok(hive, {"set", "Software", "v", "1"}), QByteArray());
        const QString name = QStringLiteral("holder");
        {
            // A second connection of the test's own, apart from the registry code.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(hive.path);
            QVERIFY(db.open());
            QSqlQuery hold(db);
            // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until COMMIT.
            QVERIFY2(hold.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(hold.lastError().text()));

            QProcess process;
            process.start(tool, {"--registry", hive.path, "set", "Software", "v", "2"});
            QVERIFY(process.waitForStarted());
            // One second without finishing shows that the tool waits for the lock instead of
            // failing at once.
            QVERIFY(!process.waitForFinished(1000)); // still waiting for the lock
            QVERIFY(hold.exec(QStringLiteral("COMMIT")));
            QVERIFY(process.waitForFinished(30000));
            QCOMPARE(process.exitCode(), 0);
        }
        // Called after the block, once db and hold are destroyed, so the connection is no longer
        // in use.
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(ok(hive, {"query", "Software", "v"}), QByteArray("2\n"));
    }
};

QTEST_GUILESS_MAIN(TestZervoReg)
#include "tst_zervoreg.moc"
