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
    void checksAPageAgainstEitherStore_data();
    void checksAPageAgainstEitherStore();
    void failuresWriteNothing_data();
    void failuresWriteNothing();

private:
    Run run(const QStringList& arguments, const QString& store = QStringLiteral("file"),
            const QByteArray& input = {}) const;
    void writeFile(const char* name, const QByteArray& bytes);
    // A row of a table whose first column is the store: "file" or "server".
    static QTestData& row(const QString& store, const char* name) {
        return QTest::newRow(qPrintable(store + QStringLiteral(": ") + QLatin1String(name))) << store;
    }
    const QStringList m_stores{QStringLiteral("file"), QStringLiteral("server")};

    QTemporaryDir m_dir;
    QString m_database;
    std::unique_ptr<testserver::Database> m_server;
};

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
    list.write("Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint\n\n"
               "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText\n");
    QFile more(m_dir.filePath(QStringLiteral("more.txt")));
    QVERIFY(more.open(QIODevice::WriteOnly));
    more.write("Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp\n");

    // A whole domain's list is larger than the 16 MiB a list was once read whole up to.
    QByteArray many;
    const QByteArray three[] = {"Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp\n",
                                "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText\n",
                                "Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint\n"};
    for (int line = 0; many.size() <= 17 * 1024 * 1024; ++line)
        many += three[line % 3];
    writeFile("many.txt", many);
    // A line is at most 64 KiB without its end; the second line here is one byte more.
    writeFile("long-line.txt", "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText\n" +
                                   QByteArray(64 * 1024 + 1, 'x') + "\n");
    writeFile("at-bound.txt", QByteArray(64 * 1024, 'x'));
}

void TestSketraPage::writeFile(const char* name, const QByteArray& bytes) {
    QFile file(m_dir.filePath(QLatin1String(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

Run TestSketraPage::run(const QStringList& arguments, const QString& store, const QByteArray& input) const {
    QProcess process;
    const QStringList database = store == QLatin1String("server")
                                     ? QStringList{QStringLiteral("--server"), m_server->conninfo}
                                     : QStringList{QStringLiteral("--database"), m_database};
    // A command's options come after its name.
    QStringList words = arguments;
    for (qsizetype i = 0; i < database.size(); ++i)
        words.insert(words.value(0) == QLatin1String("check") ? 1 + i : i, database.at(i));
    process.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"), words);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        qFatal("sketra-page did not finish");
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
    const Run r = run({"--network", "Harbour Office", "--list-paths", "--location", location}, store);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, webpageTestData(golden));
}

void TestSketraPage::checksAPageAgainstEitherStore_data() {
    QTest::addColumn<QString>("store");
    for (const QString& store : m_stores)
        row(store, "check");
}

// The golden page was made from this network: every tag is ok, and the report is the same whichever
// store the network is read from.
void TestSketraPage::checksAPageAgainstEitherStore() {
    QFETCH(QString, store);
    const QString page = QStringLiteral(SKETRA_SOURCE_DIR "/tests/webpage/data/sample-elsewhere-formatted.html");
    const Run r = run({"check", "--network", "Harbour Office", page}, store);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(" ok, 0 changed, 0 missing, 0 ambiguous"), r.out.constData());
    QCOMPARE(r.out, run({"check", "--network", "Harbour Office", page}, QStringLiteral("file")).out);
    if (store != QLatin1String("server"))
        return;
    // Without either option the server ZERVO_SERVER names is read.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZERVO_SERVER"), m_server->conninfo);
    environment.insert(QStringLiteral("ZERVO_DATABASE"), m_dir.filePath(QStringLiteral("missing.db")));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"), {"check", "--network", "Harbour Office", page});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), r.out);
}

void TestSketraPage::writesPages_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("golden");

    // Given out of order and twice: the page follows the verified list's order, once each.
    const QStringList nvs{"--nv", "Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp",
                          "--nv", "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText",
                          "--nv", "Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint",
                          "--nv", "Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp"};
    for (const QString& store : m_stores) {
        row(store, "elsewhere, formatted") << nvs << QByteArray() << "sample-elsewhere-formatted.html";
        row(store, "paths from a file")
            << QStringList{"--nv-file", m_dir.filePath("nvs.txt"), "--nv",
                           "Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp"}
            << QByteArray() << "sample-elsewhere-formatted.html";
        row(store, "paths from several files")
            << QStringList{"--nv-file", m_dir.filePath("nvs.txt"), "--nv-file", m_dir.filePath("more.txt")}
            << QByteArray() << "sample-elsewhere-formatted.html";
        row(store, "a file of many lines") << QStringList{"--nv-file", m_dir.filePath("many.txt")}
                                           << QByteArray() << "sample-elsewhere-formatted.html";
        // CR LF line ends, an empty line and a last line without its end, as a list from Windows has.
        row(store, "paths from standard input")
            << QStringList{"--nv-file", "-", "--nv-file", m_dir.filePath("more.txt")}
            << QByteArray("Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint\r\n\r\n"
                          "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText")
            << "sample-elsewhere-formatted.html";
        row(store, "elsewhere, raw") << (nvs + QStringList{"--kind", "raw"}) << QByteArray()
                                     << "sample-elsewhere-raw.html";
        row(store, "tavik, formatted")
            << QStringList{"--location", "tavik",
                           "--nv",       "Building\\Floor 2\\Tavik Display 2\\nvoCallButton",
                           "--nv",       "Building\\Floor 2\\Tavik Display 2\\nviTempDisplay"}
            << QByteArray() << "sample-tavik-formatted.html";
    }
}

void TestSketraPage::writesPages() {
    QFETCH(QString, store);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, golden);
    const Run r = run(QStringList{"--network", "Harbour Office"} + arguments, store, input);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, webpageTestData(golden));
}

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
    QVERIFY(expected != shown.out);
    QCOMPARE(file.readAll(), expected + "\r\n");
}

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
    QTest::newRow("endless line")
        << QStringList{"--network", "Harbour Office", "--nv-file", "/dev/zero"} << 1
        << "line 1 of \"/dev/zero\" is longer than 64 KiB, the most read for an NV path";
    QTest::newRow("line over the bound")
        << QStringList{"--network", "Harbour Office", "--nv-file", m_dir.filePath("long-line.txt")} << 1
        << "line 2 of \"" + m_dir.filePath("long-line.txt") + "\" is longer than 64 KiB";
    // A line of the bound's length is read, and then fails as the path it is.
    QTest::newRow("line at the bound")
        << QStringList{"--network", "Harbour Office", "--nv-file", m_dir.filePath("at-bound.txt")} << 1
        << "Error in generateHTML().getNvInfo()";
    QTest::newRow("unknown option") << QStringList{"--network", "Harbour Office", "--nv", "A", "--colour"}
                                    << 2 << "Unknown option 'colour'";
}

void TestSketraPage::failuresWriteNothing() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const QString path = m_dir.filePath(QStringLiteral("never.html"));
    const Run r = run(arguments + QStringList{"--output", path});
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QCOMPARE(r.out, QByteArray());
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestSketraPage)
#include "tst_sketrapage.moc"
