// Hostile input to the object server and zervo-netdb: descriptions that must be refused (the file
// left byte for byte as it was), sizes that must stay bounded, output that did not arrive, and a
// database that is busy, damaged or read-only, each named with its real cause.

#include "damage.h"
#include "networkgenerator.h"
#include "objectserver.h"
#include "testdatabase.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

using namespace objectserver;

namespace {

// The tool is run as a separate process, so its exit status, stderr and effect on the file can be
// checked.
const QString tool = QStringLiteral(SKETRA_BIN_DIR "/zervo-netdb");

// A small valid database, with one interface, one network and a device whose NV is listed by an
// object, that each test starts from; refusals are checked against its bytes.
const QByteArray plant = R"({"networkInterfaces": ["FW1"], "networks": [{"name": "Plant", "subsystems": [
  {"name": "Building", "devices": [{"name": "Gateway", "nvs": [{"name": "nviA", "direction": 0}],
   "objects": [{"name": "Block", "nvs": ["nviA"]}]}]}]}]})";

struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

// Runs a program to its end; stdoutFile (e.g. /dev/full) takes its output when given.
Run run(const QString& program, const QStringList& arguments, const QString& stdoutFile = {},
        const QByteArray& input = {}) {
    QProcess process;
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(program, arguments);
    // The input is written and the write channel closed, so a program reading stdin sees the end
    // of its input; without the close, "import -" would wait until the 120-second limit.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        qFatal("%s did not finish", qPrintable(program));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// A file that vanished yields "<missing>", so it compares unequal to the bytes read before.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds depth levels of subsystems named "s" under network Deep; nested(1), for example, gives
// {"networks": [{"name": "Deep", "subsystems": [{"name": "s", "subsystems": []}]}]}.
QByteArray nested(int depth) {
    QByteArray json = R"({"networks": [{"name": "Deep", "subsystems": [)";
    for (int i = 0; i < depth; ++i)
        json += R"({"name": "s", "subsystems": [)";
    for (int i = 0; i < depth; ++i)
        json += "]}";
    return json + "]}]}";
}

} // namespace

class TestHostileInput : public QObject {
    Q_OBJECT

private slots:
    void refusedDescriptionsLeaveTheFileAsItWas_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        // The template's first NV is valid and %1 becomes the second, so NV errors are reported at
        // nvs[1].
        const QByteArray nvs = R"({"networks": [{"name": "N", "subsystems": [{"name": "S", "devices": [
          {"name": "D", "nvs": [{"name": "a"}, %1]}]}]}]})";
        // nvs is copied before replace(), since replace() changes the array it is called on and
        // the template serves several rows.
        auto nv = [&](const char* text) { return QByteArray(nvs).replace("%1", text); };
        // The explicit length of 31 keeps the NUL and the text after it, which the const char*
        // constructor alone would cut off; counting from 1, the NUL is byte 26, the column the
        // message names.
        QTest::newRow("raw NUL byte") << QByteArray("{\"networks\": [{\"name\": \"A\0B\"}]}", 31)
                                      << "networks[0].name (line 1, column 26): a text holds a raw control";
        // The escape parses to a valid JSON string, so the refusal comes from the character check,
        // which counts positions within the name: 'A' is 1, U+0000 is 2.
        QTest::newRow("escaped NUL")
            << QByteArray(R"({"networks": [{"name": "A\u0000B"}]})")
            << "networks[0].name: must not hold the character U+0000 (at character 2)";
        QTest::newRow("NUL in a component text")
            << QByteArray(R"({"networks": [{"name": "N", "componentApps": [{"name": "T", "progId": "P",
                 "text1": "\u0000"}]}]})")
            << "networks[0].componentApps[0].text1: must not hold the character U+0000";
        // Only the prefix up to "column " is required, without a column number.
        QTest::newRow("lone high surrogate")
            << QByteArray(R"({"networks": [{"name": "A\ud800"}]})") << "networks[0].name (line 1, column ";
        QTest::newRow("lone low surrogate")
            << nv(R"({"name": "\udc00x"})") << "a text holds a lone surrogate";
        // A field given twice is refused, not resolved by keeping one of the values.
        QTest::newRow("name twice") << QByteArray(R"({"networks": [{"name": "A", "name": "B"}]})")
                                    << "networks[0].name: the field \"name\" appears twice in one object";
        QTest::newRow("networks twice") << QByteArray(R"({"networks": [], "networks": [{"name": "B"}]})")
                                        << "networks: the field \"networks\" appears twice";
        QTest::newRow("field twice in an NV")
            << nv(R"({"name": "b", "direction": 0, "direction": 1})")
            << "networks[0].subsystems[0].devices[0].nvs[1].direction: the field \"direction\" appears twice";
        // The position counts characters from 1: H, a, l, l, then the line feed at 5.
        QTest::newRow("line feed in a subsystem name")
            << QByteArray(R"({"networks": [{"name": "N", "subsystems": [{"name": "Hall\nEast"}]}]})")
            << "networks[0].subsystems[0].name: must not hold a control character (U+000A at character 5)";
        QTest::newRow("tab in an NV name")
            << nv(R"({"name": "nvo\tA"})")
            << "devices[0].nvs[1].name: must not hold a control character (U+0009";
        // DEL, U+007F, counts as a control character, like C0 and C1.
        QTest::newRow("DEL in a network name") << QByteArray(R"({"networks": [{"name": "N\u007f"}]})")
                                               << "networks[0].name: must not hold a control";
        QTest::newRow("C1 control in an object name")
            << QByteArray(R"({"networks": [{"name": "N", "subsystems": [{"name": "S", "devices": [
                 {"name": "D", "objects": [{"name": "O\u0085"}]}]}]}]})")
            << "devices[0].objects[0].name: must not hold a control character (U+0085";
        QTest::newRow("carriage return in a format type")
            << nv(R"({"name": "b", "formatType": "temp\r"})") << "nvs[1].formatType: must not hold a control";
        QTest::newRow("line feed in an interface name")
            << QByteArray(R"({"networkInterfaces": ["FW\n2"], "networks": []})")
            << "networkInterfaces[0]: must not hold a control character";
        QTest::newRow("subsystems 101 deep") << nested(101) << "subsystems may be nested at most 100 deep";
        // 300 nested arrays as the value of subsystems hit the general limit of 256 levels before
        // any check of what the fields hold.
        QTest::newRow("arrays 300 deep") << QByteArray(R"({"networks": [{"name": "N", "subsystems": )") +
                                                QByteArray(300, '[') + QByteArray(300, ']') + "}]}"
                                         << "nested more than 256 levels deep";
    }
    void refusedDescriptionsLeaveTheFileAsItWas() {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        TestDatabase db(plant);
        // The bytes of the whole file are taken, so any write, even one left behind by a
        // rolled-back transaction, would show.
        const QByteArray before = fileBytes(db.path);
        const ImportResult result = importDescription(db.path, json);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QCOMPARE(fileBytes(db.path), before);

        // Into a file that did not exist: refused, and no file is left behind.
        const QString fresh = db.dir.filePath(QStringLiteral("fresh.db"));
        // A refused import into a new path must not leave an empty database file behind.
        QVERIFY(!importDescription(fresh, json).ok);
        QVERIFY(!QFile::exists(fresh));
    }

    void nestingAndSizesStayBounded() {
        TestDatabase db(plant);
        // The deepest nesting allowed goes out and back in unchanged.
        GenerateOptions deep{QStringLiteral("Deep"), 2, 99, 1, 1, 2, 0};
        ImportResult result = generateNetwork(db.path, deep);
        QVERIFY2(result.ok, qPrintable(result.error));
        // Exporting, importing the result into a second file and exporting again must give the
        // same bytes, a round trip at the deepest nesting allowed.
        const QByteArray exported = exportNetwork(db.path, QStringLiteral("Deep"));
        TestDatabase second(exported);
        QCOMPARE(exportNetwork(second.path, QStringLiteral("Deep")), exported);
        // nested(100) is exactly at the limit that nested(101) breaks, so it must import.
        QVERIFY(importDescription(second.dir.filePath(QStringLiteral("n.db")), nested(100)).ok);

        // One level more, and sizes the generator cannot build, are refused before any work.
        const QByteArray before = fileBytes(db.path);
        deep.name = QStringLiteral("Deeper");
        // The message expected below names --depth 99 as the most allowed, so this value is one
        // level past it.
        deep.depth = 100;
        result = generateNetwork(db.path, deep);
        QVERIFY2(result.error.contains(u"at most 100 levels are allowed (--depth 99)"),
                 qPrintable(result.error));
        result = generateNetwork(db.path, {QStringLiteral("Huge"), 1000, 0, 1000, 1, 1000, 0});
        QVERIFY2(result.error.contains(u"at most 2000000 are generated"), qPrintable(result.error));
        // Both generator refusals happen before any write, so the file keeps its bytes.
        QCOMPARE(fileBytes(db.path), before);

        // Shares computed past 32 bits: every NV in exactly one object, none left outside.
        const int count = 46400; // i * objects passes 2^31 from NV 46,283 on
        result = generateNetwork(db.path, {QStringLiteral("Wide"), 1, 0, 1, count, count, 0});
        QVERIFY2(result.ok, qPrintable(result.error));
        {
            QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            sql.setDatabaseName(db.path);
            QVERIFY(sql.open());
            QSqlQuery q(sql);
            // The three counts together show one link per NV, no NV in two objects and every
            // object used once.
            QVERIFY(q.exec(QStringLiteral(
                "SELECT count(*), count(DISTINCT l.nv_id), count(DISTINCT l.object_id) FROM object_nv l JOIN"
                " corlex_object o ON o.id = l.object_id JOIN network n ON n.id = o.network_id WHERE n.name = "
                "'Wide'")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), count);
            QCOMPARE(q.value(1).toInt(), count);
            QCOMPARE(q.value(2).toInt(), count);
        }
        // The connection is removed only after the block has destroyed sql and q, so no handle to
        // it is still alive.
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    void toolBoundsItsInputAndChecksItsOutput_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("stdoutFile");
        QTest::addColumn<QString>("error");
        // /dev/zero never ends, so only the 256 MiB read limit can end this import.
        QTest::newRow("endless input") << QStringList{"import", "/dev/zero"} << QString()
                                       << "zervo-netdb: /dev/zero: the description is larger than 256 MiB, "
                                          "the most an import reads\n";
        QTest::newRow("generate too deep")
            << QStringList{"generate",  "G", "--subsystems", "1", "--devices", "1",
                           "--objects", "0", "--nvs",        "1", "--depth",   "100000"}
            << QString() << "at most 100 levels are allowed (--depth 99)\n";
        // Each command writes to a full device and must report the failed write with exit status
        // 1, not end as if its output had arrived.
        for (const QStringList& command :
             {QStringList{"export", "Plant"}, QStringList{"list"}, QStringList{"--help"}})
            QTest::newRow(qPrintable(command.join(u' ') + QStringLiteral(" to a full disk")))
                << command << "/dev/full"
                << "zervo-netdb: cannot write to standard output: No space left on device\n";
    }
    void toolBoundsItsInputAndChecksItsOutput() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, stdoutFile);
        QFETCH(QString, error);
        TestDatabase db(plant);
        const QByteArray before = fileBytes(db.path);
        // The database is passed before the command, and the file must come out unchanged even
        // when the command fails.
        const Run r = run(tool, QStringList{"--database", db.path} + arguments, stdoutFile);
        QCOMPARE(r.status, 1);
        // The message must be the last thing on stderr.
        QVERIFY2(r.err.endsWith(error), qPrintable(r.err));
        QCOMPARE(fileBytes(db.path), before);
    }

    void importReadsStandardInput() {
        TestDatabase db(plant);
        // "-" makes the tool read the description from stdin, which run() writes and then closes.
        const Run r =
            run(tool, {"--database", db.path, "import", "-"}, {}, R"({"networks": [{"name": "Piped"}]})");
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // The piped network comes after Plant, which the database already held.
        QCOMPARE(listNetworks(db.path), QStringList({"Plant", "Piped"}));
    }

    // Another program's write transaction: a writer waits for it (the busy timeout), and one that
    // lasts longer is reported as a busy file, by whom, not as a foreign one.
    void busyDatabase() {
        TestDatabase db(plant);
        QProcess holder;
        // The holder keeps an immediate transaction for 1500 ms; the import below must wait it out
        // and succeed, so the busy timeout is longer than that.
        holder.start(QStringLiteral(SKETRA_BIN_DIR "/dbholder"), {db.path, "immediate", "1500"});
        // Waiting for "held" ensures that the lock is taken before the import starts.
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readLine(), QByteArray("held\n"));
        const ImportResult waited = importDescription(db.path, R"({"networks": [{"name": "After"}]})");
        QVERIFY2(waited.ok, qPrintable(waited.error));
        QVERIFY(holder.waitForFinished(20000));

        // An exclusive transaction kept for 13000 ms outlasts the 10 s the expected message names,
        // so the waiting writer has to give up.
        holder.start(QStringLiteral(SKETRA_BIN_DIR "/dbholder"), {db.path, "exclusive", "13000"});
        QVERIFY(holder.waitForReadyRead(20000));
        const QByteArray before = fileBytes(db.path);
        QProcess list;
        // The list command is started without waiting, so it meets the lock while the import in
        // this process also waits on it.
        list.start(tool, {"--database", db.path, "list"});
        const ImportResult refused = importDescription(db.path, R"({"networks": [{"name": "Late"}]})");
        QVERIFY(list.waitForFinished(30000));
        // The message names the holder's program and its process id.
        const QString expected =
            QStringLiteral("The network database '%1' is in use by another program "
                           "(dbholder, process %2) and stayed busy for 10 s; nothing was changed.")
                .arg(db.path)
                .arg(holder.processId());
        QCOMPARE(refused.error, expected);
        QCOMPARE(list.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(list.readAllStandardError()),
                 QStringLiteral("zervo-netdb: ") + expected + u'\n');
        QVERIFY(holder.waitForFinished(20000));
        // The bytes read while the holder had the lock still match after the holder commits and
        // the import was refused.
        QCOMPARE(fileBytes(db.path), before);
        // "After" came from the import that waited; "Late" from the refused one is absent.
        QCOMPARE(listNetworks(db.path), QStringList({"Plant", "After"}));
    }

    // A zeroed table page: reading that table fails as a damaged database, never as an empty network.
    void damagedDatabase() {
        TestDatabase db(plant);
        // Zeroes the root page of the nv table, leaving the rest of the file as it was.
        zeroTableRootPage(db.path, QStringLiteral("nv"));
        ObjectServer server(db.path);
        server.open();
        Network network = server.networks().item(QStringLiteral("Plant"));
        network.open();
        System system = network.systems().item(1);
        system.open();
        // Opening the server, network and system still succeeds; reading the subsystems touches
        // the nv table and must fail as damage.
        const QString reading = errorOf([&] { system.subsystems(); }, errors::DatabaseFailure);
        QVERIFY2(reading.startsWith(QStringLiteral("The network database '%1' is damaged: ").arg(db.path)),
                 qPrintable(reading));
        const Run r = run(tool, {"--database", db.path, "export", "Plant"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("'%1' is damaged").arg(db.path)), qPrintable(r.err));
        // No partial export reaches stdout before the error.
        QCOMPARE(r.out, QByteArray());
    }

    void readOnlyDatabase() {
        // For root, file permissions do not stop writes, so the tool has to run as another user
        // through setpriv; without setpriv the test is skipped.
        if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("running as root without setpriv: no user to whom the file is read-only");
        TestDatabase db(plant);
        // Others may read and enter the directory but not create files in it, so a user other than
        // the owner cannot write a journal beside the database.
        QFile::setPermissions(db.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                 QFile::ReadOther | QFile::ExeOther);
        const QString json = db.dir.filePath(QStringLiteral("more.json"));
        QFile file(json);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"networks": [{"name": "More"}]})");
        file.close();
        // The description stays readable to other users, so the other user's import fails at the
        // database, not at reading its input.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        const QByteArray before = fileBytes(db.path);
        const QStringList command{tool, "--database", db.path, "import", json};
        // As root the command runs through setpriv with uid and gid 65534 and no extra groups;
        // otherwise command.mid(1) drops the program path, which run() takes on its own.
        const Run r = ::geteuid() == 0
                          ? run(QStringLiteral("setpriv"),
                                QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + command)
                          : run(tool, command.mid(1));
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("The network database '%1'").arg(db.path)), qPrintable(r.err));
        QVERIFY2(r.err.contains(u"read-only"), qPrintable(r.err));
        // The error must give the read-only cause, not the database driver's generic "Unable to
        // fetch row".
        QVERIFY2(!r.err.contains(u"Unable to fetch row"), qPrintable(r.err));
        QCOMPARE(fileBytes(db.path), before);
    }
};

QTEST_GUILESS_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
