// Two workstations on one plant's network on one site server, at once: each a user of its own
// (home, settings, registry hive and session bus), each running the real wizard on the server.
// One pages while the other imports another network, and a director on each registers the
// component application on the same network. The wizards' boxes are answered as a user would,
// with a key press on the virtual display this suite runs on (tests/common/under-window-manager.sh).

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <QHash>
#include <QElapsedTimer>

#include <memory>

#include "networkgenerator.h"
#include "testserver.h"

namespace {

const QString bin = QStringLiteral(SKETRA_BIN_DIR);
const QString busName = QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI");
const QString plant = QStringLiteral("Harbour Office");
// The title of the wizard's message boxes (the wizard's own window adds its version).
const QString boxTitle = QStringLiteral("Orvane Sketra Utility");

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

struct Finished {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Finished finish(QProcess& process, int timeoutMs = 120000) {
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// One integrator's machine: its own user environment and session bus, the site server from
// ZERVO_SERVER, and the wizard running on it.
class Workstation {
public:
    Workstation(const QString& name, const QString& server)
        : m_name(name) {
        if (!m_home.isValid())
            qFatal("no home for %s", qPrintable(name));
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable :
             {"DBUS_SESSION_BUS_ADDRESS", "ZERVO_DATABASE", "ZERVO_REGISTRY", "SKETRA_DBUS_SERVICE_DIR",
              "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
              "PGPASSFILE", "PGSERVICEFILE"})
            m_environment.remove(QLatin1String(variable));
        const QString home = m_home.path();
        QDir().mkpath(home + QStringLiteral("/runtime"));
        QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner |
                                                                     QFile::ExeOwner);
        m_environment.insert(QStringLiteral("HOME"), home);
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        m_environment.insert(QStringLiteral("ZERVO_SERVER"), server);
        // A real display: the boxes must be answerable from outside the program.
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    ~Workstation() {
        for (QProcess* process : {&m_wizard, &m_bus}) {
            process->kill();
            process->waitForFinished();
        }
        QDBusConnection::disconnectFromBus(m_name);
    }

    // Its session bus, then the wizard, which serves directors on it once its network list is read.
    bool start() {
        QByteArray config = readFile(QStringLiteral(SKETRA_SOURCE_DIR "/tests/session-bus.conf.in"));
        const QString services = m_home.filePath(QStringLiteral("bus-services"));
        QDir().mkpath(services);
        config.replace("@SERVICE_DIR@", QFile::encodeName(services));
        writeFile(m_home.filePath(QStringLiteral("bus.conf")), config);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + m_home.filePath(QStringLiteral("bus.conf")),
                     QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_bus.waitForStarted() || !QTest::qWaitFor([&] { return m_bus.canReadLine(); }, 30000))
            return false;
        const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        m_connection = QDBusConnection::connectToBus(address, m_name);
        if (!m_connection.isConnected())
            return false;

        m_wizard.setProcessEnvironment(m_environment);
        m_wizard.start(bin + QStringLiteral("/sketra"), QStringList());
        if (!m_wizard.waitForStarted())
            return false;
        return QTest::qWaitFor(
            [&] {
                return m_wizard.state() == QProcess::Running &&
                       m_connection.interface()->isServiceRegistered(busName).value();
            },
            60000);
    }

    // A program of this workstation, started and left running.
    std::unique_ptr<QProcess> run(const QString& program, const QStringList& arguments,
                                  const QByteArray& input = {}) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_environment);
        process->start(bin + QLatin1Char('/') + program, arguments);
        if (!process->waitForStarted())
            qFatal("%s did not start", qPrintable(program));
        process->write(input);
        process->closeWriteChannel();
        return process;
    }

    // Presses Enter on every box the wizard shows now, once (again only if it is still up after a
    // few seconds); how many boxes it had not seen before.
    int answerBoxes() {
        QProcess search;
        search.setProcessEnvironment(m_environment);
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(m_wizard.processId()),
                                                 QStringLiteral("--name"), boxTitle});
        search.waitForFinished(10000);
        int added = 0;
        for (const QByteArray& window : search.readAllStandardOutput().split('\n')) {
            if (window.isEmpty() || (m_answered.contains(window) && m_answered[window].elapsed() < 5000))
                continue;
            QProcess name;
            name.setProcessEnvironment(m_environment);
            name.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::fromLatin1(window)});
            name.waitForFinished(10000);
            if (name.readAllStandardOutput().trimmed() != boxTitle.toUtf8())
                continue;
            if (!m_answered.contains(window))
                ++added;
            m_answered[window].start();
            QProcess press;
            press.setProcessEnvironment(m_environment);
            press.start(QStringLiteral("xdotool"),
                        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(window),
                         QStringLiteral("key"), QStringLiteral("Return")});
            press.waitForFinished(10000);
        }
        return added;
    }

    QProcess& wizard() { return m_wizard; }

private:
    QString m_name;
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_bus;
    QProcess m_wizard;
    QDBusConnection m_connection{QString()};
    QHash<QByteArray, QElapsedTimer> m_answered;
};

} // namespace

class TestWorkstations : public QObject {
    Q_OBJECT
private slots:
    void twoWorkstationsOnOnePlantAtOnce();
};

void TestWorkstations::twoWorkstationsOnOnePlantAtOnce() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on a display (tests/common/under-window-manager.sh)");
    QTemporaryDir dir;
    testserver::Database site;
    // Over TCP on the loopback address, as a workstation reaches the site server.
    const QString server = site.asRole(QStringLiteral("zervo"));
    const QString sample = QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json");

    // The plant on the server, and the same network in a local file for the reference page.
    QProcess import;
    import.start(bin + QStringLiteral("/zervo-netdb"), {"--server", server, "import", sample});
    const Finished imported = finish(import);
    QVERIFY2(imported.status == 0, imported.err.constData());
    const QString local = dir.filePath(QStringLiteral("local.db"));
    QVERIFY(objectserver::importDescription(local, readFile(sample)).ok);

    // The other network: large enough that its import is still going while the rest happens.
    const QString extraFile = dir.filePath(QStringLiteral("extra.db"));
    objectserver::GenerateOptions options;
    options.name = QStringLiteral("Pumping Station");
    options.subsystems = 20, options.devices = 50, options.objects = 2, options.nvs = 30;
    QVERIFY(objectserver::generateNetwork(extraFile, options).ok);
    const QByteArray extraJson = objectserver::exportNetwork(extraFile, options.name);
    const QString extraPath = dir.filePath(QStringLiteral("pumping-station.json"));
    writeFile(extraPath, extraJson);

    // Every NV of the plant, and its page from the local file.
    QProcess listing;
    listing.start(bin + QStringLiteral("/sketra-page"), {"--database", local, "--network", plant, "--list-paths"});
    const Finished paths = finish(listing);
    QCOMPARE(paths.status, 0);
    QVERIFY(paths.out.count('\n') > 10);
    const QString pathsFile = dir.filePath(QStringLiteral("paths.txt"));
    writeFile(pathsFile, paths.out);
    QProcess reference;
    reference.start(bin + QStringLiteral("/sketra-page"),
                    {"--database", local, "--network", plant, "--nv-file", pathsFile});
    const Finished localPage = finish(reference);
    QCOMPARE(localPage.status, 0);
    QVERIFY(localPage.out.contains("<OrvaneWeb"));

    // Both wizards come up on the server's network list.
    Workstation first(QStringLiteral("first workstation"), server);
    Workstation second(QStringLiteral("second workstation"), server);
    QVERIFY(first.start());
    QVERIFY(second.start());

    // All at once: the first pages, the second imports, a director on each registers.
    const QStringList register50{"create", "set", "networkname", plant, "command", "50", "release", "quit"};
    auto firstDirector = first.run(QStringLiteral("sketra-director"), register50);
    auto secondDirector = second.run(QStringLiteral("sketra-director"), register50);
    auto page = first.run(QStringLiteral("sketra-page"), {"--server", server, "--network", plant, "--nv-file", "-"},
                          paths.out);
    auto importing = second.run(QStringLiteral("zervo-netdb"), {"import", extraPath});

    // A director hears back once its box is closed: the integrator at each wizard closes it.
    int boxes = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            boxes += first.answerBoxes() + second.answerBoxes();
            return firstDirector->state() == QProcess::NotRunning &&
                   secondDirector->state() == QProcess::NotRunning;
        },
        120000));

    for (auto* director : {firstDirector.get(), secondDirector.get()}) {
        const Finished told = finish(*director);
        QVERIFY2(told.status == 0, told.err.constData());
        const QList<QByteArray> lines = told.out.split('\n');
        QVERIFY2(lines.value(0).startsWith("/KalvexOrvaneSketraUtility/ZervoPlugInAPI/"), told.out.constData());
        QCOMPARE(lines.value(1), QByteArray("50\t0\t"));
    }
    // One box for each: "registered" for one, "already registered" for the other.
    QCOMPARE(boxes, 2);
    const Finished paged = finish(*page);
    QVERIFY2(paged.status == 0, paged.err.constData());
    QCOMPARE(paged.out, localPage.out);
    const Finished extra = finish(*importing);
    QVERIFY2(extra.status == 0, extra.err.constData());

    // The component application is there once, on the plant's network.
    QCOMPARE(site.sql(QStringLiteral("SELECT count(*) FROM component_app c JOIN network n ON n.id = c.network_id"
                                     " WHERE n.name = '%1' AND c.name = 'Launch Orvane Sketra Utility'")
                          .arg(plant)),
             QStringLiteral("1"));
    QCOMPARE(site.sql(QStringLiteral("SELECT count(*) FROM component_app WHERE name = "
                                     "'Launch Orvane Sketra Utility'")),
             QStringLiteral("1"));
    QCOMPARE(objectserver::listNetworks(site.server()),
             QStringList({plant, QStringLiteral("Riverside Warehouse"), options.name}));
    // Whole, as the same description makes it in a file.
    QVERIFY(objectserver::importDescription(local, extraJson).ok);
    QCOMPARE(objectserver::exportNetwork(site.server(), options.name), objectserver::exportNetwork(local, options.name));

    // The second workstation pages the plant too, through ZERVO_SERVER alone; the same page.
    auto later = second.run(QStringLiteral("sketra-page"), {"--network", plant, "--nv-file", "-"}, paths.out);
    const Finished secondPage = finish(*later);
    QVERIFY2(secondPage.status == 0, secondPage.err.constData());
    QCOMPARE(secondPage.out, localPage.out);

    // Both wizards are still up, with nothing to complain about.
    for (Workstation* workstation : {&first, &second}) {
        QCOMPARE(workstation->wizard().state(), QProcess::Running);
        const QByteArray said = workstation->wizard().readAllStandardError();
        QVERIFY2(!said.contains("sketra:"), said.constData());
    }
}

QTEST_GUILESS_MAIN(TestWorkstations)
#include "tst_workstations.moc"
