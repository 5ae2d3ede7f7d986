// The system lock between processes: a system open in one process cannot be opened in another
// until it is closed there or that process ends; within one process the lock is shared. A refusal
// names the holder; the lock file is there only while the lock is held; a program that only reads
// takes no lock.

#include "objectserver.h"
#include "testdatabase.h"

#include <QProcess>
#include <QTranslator>
#include <QtTest>

using namespace objectserver;

namespace {

const QByteArray twoNetworks = R"({"networks": [{"name": "Plant", "subsystems": [{"name": "Hall"}]},
                                                {"name": "Annex"}]})";

// A second process holding (or trying to hold) a system.
class Holder {
public:
    Holder(const QString& database, const QString& network) {
        m_process.start(QStringLiteral(SKETRA_BIN_DIR "/systemholder"), {database, network});
    }
    ~Holder() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }
    bool ended() {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::NormalExit;
    }
    QString nextLine() {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return QStringLiteral("(no answer)");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void send(const char* command) { m_process.write(QByteArray(command) + '\n'); }
    void kill() {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

struct OpenedNetwork {
    Network network;
    System system;
    OpenedNetwork(ObjectServer& server, const QString& name)
        : network(server.networks().item(name))
        , system(network.systems().item(1)) {
        network.open();
    }
};

const QString lockedPlant = QStringLiteral("The network 'Plant' is opened by another application.");
QString lockedPlantBy(const QString& program, qint64 pid) {
    return lockedPlant + QStringLiteral(" It is held by %1 (process %2).").arg(program).arg(pid);
}

// What the database's folder holds besides the database and SQLite's own files.
QStringList leftBeside(const TestDatabase& db) {
    QStringList left = QDir(db.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeIf([](const QString& name) { return name.startsWith(QLatin1String("network.db")) &&
                                                   !name.endsWith(QLatin1String(".lock")); });
    return left;
}

const QByteArray plantWithNv = R"({"networks": [{"name": "Plant", "subsystems": [{"name": "Hall",
    "devices": [{"name": "Pump", "nvs": [{"name": "nvoFlow", "index": 1, "direction": 1}]}]}]}]})";

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};
Run runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(SKETRA_BIN_DIR "/") + program, arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

class TestSystemLock : public QObject {
    Q_OBJECT

private slots:
    void anotherProcessHoldsTheSystem() {
        TestDatabase db(twoNetworks);
        ObjectServer server(db.path);
        server.open();
        OpenedNetwork plant(server, QStringLiteral("Plant"));
        OpenedNetwork annex(server, QStringLiteral("Annex"));

        Holder holder(db.path, QStringLiteral("Plant"));
        QCOMPARE(holder.nextLine(), QStringLiteral("opened"));
        QCOMPARE(errorOf([&] { plant.system.open(); }, errors::SystemLocked),
                 lockedPlantBy(QStringLiteral("systemholder"), holder.pid()));
        QVERIFY(!plant.system.isOpen());
        annex.system.open(); // the lock is per network

        holder.send("close");
        QCOMPARE(holder.nextLine(), QStringLiteral("closed"));
        plant.system.open();
        QVERIFY(plant.system.isOpen());
    }

    // The holder's record is read in the reader's language, whatever the holder's was.
    void holderNamedInTheReadersLanguage() {
        TestDatabase db(twoNetworks);
        ObjectServer server(db.path);
        server.open();
        OpenedNetwork plant(server, QStringLiteral("Plant"));
        Holder holder(db.path, QStringLiteral("Plant"));
        QCOMPARE(holder.nextLine(), QStringLiteral("opened"));

        QTranslator german;
        QVERIFY(german.load(QStringLiteral("sketra-tools_de"),
                            QCoreApplication::applicationDirPath() +
                                QStringLiteral("/" SKETRA_TRANSLATIONS_FROM_BIN)));
        QCoreApplication::installTranslator(&german);
        const QString refusal = errorOf([&] { plant.system.open(); }, errors::SystemLocked);
        QCoreApplication::removeTranslator(&german);
        QVERIFY2(refusal.contains(QStringLiteral("systemholder (Prozess %1)").arg(holder.pid())),
                 qPrintable(refusal));
    }

    void processEndReleasesTheLock() {
        TestDatabase db(twoNetworks);
        ObjectServer server(db.path);
        server.open();
        OpenedNetwork plant(server, QStringLiteral("Plant"));
        Holder holder(db.path, QStringLiteral("Plant"));
        QCOMPARE(holder.nextLine(), QStringLiteral("opened"));
        holder.kill();
        plant.system.open();
        QVERIFY(plant.system.isOpen());
    }

    void oneProcessSharesItsLock() {
        TestDatabase db(twoNetworks);
        ObjectServer first(db.path);
        ObjectServer second(db.path);
        first.open();
        second.open();
        OpenedNetwork a(first, QStringLiteral("Plant"));
        OpenedNetwork b(second, QStringLiteral("Plant"));
        a.system.open();
        b.system.open();
        const QString refused = QStringLiteral("failed 80040430 ") +
                                lockedPlantBy(QStringLiteral("tst_systemlock"), QCoreApplication::applicationPid());
        QCOMPARE(Holder(db.path, QStringLiteral("Plant")).nextLine(), refused);

        a.system.close();
        QCOMPARE(Holder(db.path, QStringLiteral("Plant")).nextLine(), refused);
        b.network.close(); // closing the network closes its system
        QVERIFY(!b.system.isOpen());
        QCOMPARE(Holder(db.path, QStringLiteral("Plant")).nextLine(), QStringLiteral("opened"));

        // Closing the server lets go of its systems too.
        b.network.open();
        b.system.open();
        second.close();
        QCOMPARE(Holder(db.path, QStringLiteral("Plant")).nextLine(), QStringLiteral("opened"));
    }

    void lockFileIsThereOnlyWhileHeld() {
        TestDatabase db(twoNetworks);
        const QString lockFile = db.path + QStringLiteral(".network-1.lock");
        {
            ObjectServer server(db.path);
            server.open();
            OpenedNetwork plant(server, QStringLiteral("Plant"));
            plant.system.open();
            QVERIFY(QFile::exists(lockFile));
            plant.system.close();
            QCOMPARE(leftBeside(db), QStringList());
            plant.system.open();
        } // the server goes with the system open
        QCOMPARE(leftBeside(db), QStringList());

        // However a holding process ends: its end of input, exit(), or quick_exit() as the wizard's
        // own end does.
        for (const char* end : {"", "exit", "quick-exit"}) {
            Holder holder(db.path, QStringLiteral("Plant"));
            QCOMPARE(holder.nextLine(), QStringLiteral("opened"));
            QVERIFY(!leftBeside(db).isEmpty());
            if (*end)
                holder.send(end);
            QVERIFY(holder.ended());
            QVERIFY2(leftBeside(db).isEmpty(), end);
        }

        // A killed holder leaves its file; the next holder takes it over and removes it.
        Holder killed(db.path, QStringLiteral("Plant"));
        QCOMPARE(killed.nextLine(), QStringLiteral("opened"));
        killed.kill();
        QCOMPARE(leftBeside(db), QStringList{QFileInfo(lockFile).fileName()});
        Holder next(db.path, QStringLiteral("Plant"));
        QCOMPARE(next.nextLine(), QStringLiteral("opened"));
        next.send("close");
        QCOMPARE(next.nextLine(), QStringLiteral("closed"));
        QCOMPARE(leftBeside(db), QStringList());
    }

    // The removal does not let two holders in: while one holds the network, every other opening is
    // refused, also one that opened the file just before the holder before it let go.
    void takeOversStayExclusive() {
        TestDatabase db(twoNetworks);
        for (int round = 0; round < 20; ++round) {
            Holder first(db.path, QStringLiteral("Plant"));
            Holder second(db.path, QStringLiteral("Plant"));
            const QStringList answers{first.nextLine(), second.nextLine()};
            QCOMPARE(answers.count(QStringLiteral("opened")), 1);
        }
        QCOMPARE(leftBeside(db), QStringList());
    }

    void readingOnlyTakesNoLock() {
        TestDatabase db(twoNetworks);
        Holder holder(db.path, QStringLiteral("Plant"));
        QCOMPARE(holder.nextLine(), QStringLiteral("opened"));
        ObjectServer reader(db.path);
        reader.setReadsOnly(true);
        reader.open();
        OpenedNetwork plant(reader, QStringLiteral("Plant"));
        plant.system.open();
        QCOMPARE(plant.system.subsystems().count(), 3); // ALL, the second built-in and Hall
        plant.system.close();
        // The reader took nothing from the holder: another opening is refused still.
        QCOMPARE(Holder(db.path, QStringLiteral("Plant")).nextLine().left(16), QStringLiteral("failed 80040430 "));
    }

    // The programs that only read work beside the program that holds the network.
    void pageToolWorksBesideTheHolder() {
        TestDatabase db(plantWithNv);
        const QString base = QStringLiteral("--database=") + db.path;
        Holder holder(db.path, QStringLiteral("Plant"));
        QCOMPARE(holder.nextLine(), QStringLiteral("opened"));

        const Run paths = runTool(QStringLiteral("sketra-page"), {base, QStringLiteral("--network=Plant"),
                                                                  QStringLiteral("--list-paths")});
        QVERIFY2(paths.status == 0, paths.err.constData());
        QCOMPARE(paths.out, QByteArray("Hall\\Pump\\nvoFlow\n"));

        const QString page = db.dir.filePath(QStringLiteral("page.html"));
        const Run made = runTool(QStringLiteral("sketra-page"),
                                 {base, QStringLiteral("--network=Plant"), QStringLiteral("--nv"),
                                  QStringLiteral("Hall\\Pump\\nvoFlow"), QStringLiteral("--output"), page});
        QVERIFY2(made.status == 0, made.err.constData());
        const Run checked = runTool(QStringLiteral("sketra-page"),
                                    {QStringLiteral("check"), base, QStringLiteral("--network=Plant"), page});
        QVERIFY2(checked.status == 0, QByteArray(checked.err + checked.out).constData());

        const Run exported = runTool(QStringLiteral("zervo-netdb"), {base, QStringLiteral("export"),
                                                                     QStringLiteral("Plant")});
        QVERIFY2(exported.status == 0, exported.err.constData());
        QVERIFY(QFile::remove(page));
        // Nobody but the holder left a lock file.
        QCOMPARE(leftBeside(db), QStringList{QStringLiteral("network.db.network-1.lock")});
    }
};

QTEST_GUILESS_MAIN(TestSystemLock)
#include "tst_systemlock.moc"
