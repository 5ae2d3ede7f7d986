// The system lock between processes: a system open in one process cannot be opened in another
// until it is closed there or that process ends; within one process the lock is shared.

#include "objectserver.h"
#include "testdatabase.h"

#include <QProcess>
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
        QCOMPARE(errorOf([&] { plant.system.open(); }, errors::SystemLocked), lockedPlant);
        QVERIFY(!plant.system.isOpen());
        annex.system.open(); // the lock is per network

        holder.send("close");
        QCOMPARE(holder.nextLine(), QStringLiteral("closed"));
        plant.system.open();
        QVERIFY(plant.system.isOpen());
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
        const QString refused = QStringLiteral("failed 80040430 ") + lockedPlant;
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
};

QTEST_GUILESS_MAIN(TestSystemLock)
#include "tst_systemlock.moc"
