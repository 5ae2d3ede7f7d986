// The headless page tool, run as a separate process on the sample network, read from the file and
// from a site server: every case of the table runs on both stores, against the same golden files.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <objectserver.h>

#include "fixturenetwork.h"
#include "testserver.h"

#include <memory>

namespace {

// The outcome of one run of the tool. exitCode stays -1 when the process does not exit normally.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

class TestSketraPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listsTreePaths_data();
    void listsTreePaths();
    void writesPages_data();
    void writesPages();
    void savesAsSaveAsDoes();
    void failuresWriteNothing_data();
    void failuresWriteNothing();

private:
    // Starts the tool with the store's arguments first, then the given ones, and waits for it to
    // finish.
    Run run(const QStringList& arguments, const QString& store = QStringLiteral("file")) const;
    // A row of a table whose first column is the store: "file" or "server".
    static QTestData& row(const QString& store, const char* name) {
        return QTest::newRow(qPrintable(store + QStringLiteral(": ") + QLatin1String(name))) << store;
    }
    // Every data table that loops over these runs each case once per store.
    const QStringList m_stores{QStringLiteral("file"), QStringLiteral("server")};

    QTemporaryDir m_dir;
    QString m_database;
    // The site server, created in initTestCase.
    std::unique_ptr<testserver::Database> m_server;
};

// Imports the same sample JSON into a database file and into the site server, so both stores hold
// the same network. Then writes two path lists for the --nv-file rows.
void TestSketraPage::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_database = m_dir.filePath(QStringLiteral("sample.db"));
    QFile sample(QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray json = sample.readAll();
    const objectserver::ImportResult imported = objectserver::importDescription(m_database, json);
    QVERIFY2(imported.ok, qPrintable(imported.error));
    m_server = std::make_unique<testserver::Database>();
    const objectserver::ImportResult uploaded = objectserver::importDescription(m_server->server(), json);
    QVERIFY2(uploaded.ok, qPrintable(uploaded.error));

    QFile list(m_dir.filePath(QStringLiteral("nvs.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The blank line between the paths adds no path: the rows reading this file match the same
    // golden as the --nv rows.
    list.write("Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint\n\n"
               "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText\n");
    QFile more(m_dir.filePath(QStringLiteral("more.txt")));
    QVERIFY(more.open(QIODevice::WriteOnly));
    more.write("Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp\n");
}

Run TestSketraPage::run(const QStringList& arguments, const QString& store) const {
    QProcess process;
    const QStringList database = store == QLatin1String("server")
                                     ? QStringList{QStringLiteral("--server"), m_server->conninfo}
                                     : QStringList{QStringLiteral("--database"), m_database};
    process.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"), database + arguments);
    // A run that takes over 60 s aborts the whole test program, not just the case.
    if (!process.waitForFinished(60000))
        qFatal("sketra-page did not finish");
    // Stdout and stderr are read only after the process has finished. A crash gives -1, so it
    // cannot pass as a real exit code.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

void TestSketraPage::listsTreePaths_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("golden");
    for (const QString& store : m_stores) {
        row(store, "elsewhere") << "elsewhere"
                                << "sample-paths-elsewhere.txt";
        row(store, "tavik") << "tavik"
                            << "sample-paths-tavik.txt";
    }
}

void TestSketraPage::listsTreePaths() {
    QFETCH(QString, store);
    QFETCH(QString, location);
    QFETCH(QString, golden);
    // Lists the tree paths for the location, with nothing on stderr.
    const Run r = run({"--network", "Harbour Office", "--list-paths", "--location", location}, store);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, webpageTestData(golden));
}

void TestSketraPage::writesPages_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("golden");

    // Given out of order and twice: the page follows the verified list's order, once each.
    const QStringList nvs{"--nv", "Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp",
                          "--nv", "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText",
                          "--nv", "Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint",
                          "--nv", "Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp"};
    // The first three rows of each store share one golden page: the --nv list, a file plus --nv,
    // and two files all name the same three NVs, and duplicates are dropped.
    for (const QString& store : m_stores) {
        row(store, "elsewhere, formatted") << nvs << "sample-elsewhere-formatted.html";
        row(store, "paths from a file")
            << QStringList{"--nv-file", m_dir.filePath("nvs.txt"), "--nv",
                           "Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp"}
            << "sample-elsewhere-formatted.html";
        row(store, "paths from several files")
            << QStringList{"--nv-file", m_dir.filePath("nvs.txt"), "--nv-file", m_dir.filePath("more.txt")}
            << "sample-elsewhere-formatted.html";
        // The same NVs with --kind raw give the raw golden page.
        row(store, "elsewhere, raw") << (nvs + QStringList{"--kind", "raw"}) << "sample-elsewhere-raw.html";
        // The Tavik location uses other NVs and its own golden page.
        row(store, "tavik, formatted")
            << QStringList{"--location", "tavik",
                           "--nv",       "Building\\Floor 2\\Tavik Display 2\\nvoCallButton",
                           "--nv",       "Building\\Floor 2\\Tavik Display 2\\nviTempDisplay"}
            << "sample-tavik-formatted.html";
    }
}

void TestSketraPage::writesPages() {
    QFETCH(QString, store);
    QFETCH(QStringList, arguments);
    QFETCH(QString, golden);
    const Run r = run(QStringList{"--network", "Harbour Office"} + arguments, store);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, webpageTestData(golden));
}

// With --output, stdout stays empty, and the file holds the shown page with the form action set to
// the file's name and one CRLF added at the end.
void TestSketraPage::savesAsSaveAsDoes() {
    const QStringList page{"--network", "Harbour Office",
                           "--kind",    "raw",
                           "--nv",      "Building\\Web Gateway\\[All Network Variables]\\nvoBoilerEnable"};
    const Run shown = run(page);
    QCOMPARE(shown.exitCode, 0);

    const QString path = m_dir.filePath(QStringLiteral("floor.html"));
    const Run saved = run(page + QStringList{"--output", path});
    QCOMPARE(saved.exitCode, 0);
    QCOMPARE(saved.out, QByteArray());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray expected = shown.out;
    expected.replace("<FORM action=\"your_webpage_here.html\"", "<FORM action=\"floor.html\"");
    // Makes sure the shown page held the placeholder action, so the replacement really changed
    // something.
    QVERIFY(expected != shown.out);
    QCOMPARE(file.readAll(), expected + "\r\n");
}

// Network and lookup failures exit with 1; option and argument errors exit with 2. The message is
// matched as a substring of stderr.
void TestSketraPage::failuresWriteNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown network") << QStringList{"--network", "Nowhere", "--nv", "A\\B\\C"} << 1
                                     << "no network named \"Nowhere\"";
    QTest::newRow("NV that cannot be reached")
        << QStringList{"--network", "Harbour Office", "--nv", "Building\\Web Gateway\\nvoNothing"} << 1
        << "Error in generateHTML().getNvInfo(): The collection holds no item named 'nvoNothing'. "
           "(#-2147220479)   Exiting...";
    // The Tavik tree lists a device's NVs without its Corlex objects: such a path cannot be reached.
    QTest::newRow("Tavik path on a device with objects")
        << QStringList{"--network", "Harbour Office", "--location",
                       "tavik",     "--nv",           "Building\\Web Gateway\\nvoBoilerEnable"}
        << 1 << "Error in generateHTML().getNvInfo(): The collection holds no item named 'nvoBoilerEnable'.";
    QTest::newRow("no NV given") << QStringList{"--network", "Harbour Office"} << 2 << "no NV path given";
    QTest::newRow("bad page kind") << QStringList{"--network", "Harbour Office", "--kind",
                                                  "fancy",     "--nv",           "A"}
                                   << 2 << "--kind must be raw or formatted";
    QTest::newRow("unknown option") << QStringList{"--network", "Harbour Office", "--nv", "A", "--colour"}
                                    << 2 << "Unknown option 'colour'";
}

// Runs only on the file store. Each failure must give the expected exit code and message, write
// nothing to stdout and never create the output file.
void TestSketraPage::failuresWriteNothing() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const QString path = m_dir.filePath(QStringLiteral("never.html"));
    const Run r = run(arguments + QStringList{"--output", path});
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QCOMPARE(r.out, QByteArray());
    // No partial file is left behind.
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestSketraPage)
#include "tst_sketrapage.moc"
