// The bus starts the plug-in: a private bus whose service folder "sketra /regserver" fills, a
// director whose first call starts the program hidden, and the program's end with its last object.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "fixturedatabase.h"

namespace {

// Calls from the director to this name start the program when no process owns it, because the
// registration's service file maps the name to the sketra executable.
const QString busName = QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI");
const QString factoryPath = QStringLiteral("/KalvexOrvaneSketraUtility/ZervoPlugInAPI");
const QString factoryInterface = QStringLiteral("KalvexOrvaneSketraUtility.ClassFactory");
const QString sketra = QStringLiteral(SKETRA_BIN_DIR "/sketra");

// Gone, or a zombie nobody reaps: either way it runs no more.
bool processGone(qint64 pid) {
    // A missing stat file means the process has been reaped and no longer exists.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state field follows the ") " that closes the command name, and the last ')' is used
    // because the name itself may contain one; for "4711 (sketra) Z 1 ..." the byte after ") " is
    // 'Z'.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

// QTest runs the private slots in the order they are declared, and each test after the first
// expects the previous one to have ended the program, so a test that leaves the name owned makes
// the next one's opening check fail.
class TestActivation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void serviceFileNamesThisProgram();
    void directorStartsAHiddenProgram();
    void lookWithoutObjectEnds();
    void lostBusEndsTheProgram();
    void visibleWizardOutlivesItsObjects();
    void secondProgramGoesOnAsPlainWizard();
    void directorByHand();

private:
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QList<QVariant>& arguments = {});
    QVariant property(const QString& object, const QString& name);
    QString createObject();
    bool nameOwned();
    qint64 ownerPid();
    QProcessEnvironment programEnvironment() const;
    // A bus daemon on this test's configuration; its address, or empty.
    QString startDaemon(QProcess& daemon);
    bool setActivationEnvironment(QDBusConnection& bus, const QString& address);

    // The services folder, the database and bus.conf all live here, so they last exactly as long
    // as the test object.
    QTemporaryDir m_dir;
    QString m_services;
    QString m_database;
    QProcess m_daemon;
    QString m_address;
    // An unconnected placeholder that initTestCase replaces with the connection named "director".
    QDBusConnection m_bus{QString()};
    // Process numbers of bus-started programs, checked again in cleanupTestCase.
    QList<qint64> m_started;
};

void TestActivation::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The argument of UpdateActivationEnvironment is a string-to-string map, and the type must be
    // registered before it can be marshalled.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    m_services = m_dir.filePath(QStringLiteral("services"));
    QVERIFY(QDir().mkpath(m_services));
    // This path reaches programs as ZERVO_DATABASE, both through the bus and through
    // programEnvironment.
    m_database = importFixture(m_dir, testData(QStringLiteral("plugin/data/director.json")));

    // The tests' bus configuration, with this test's own service folder.
    QFile templateFile(QStringLiteral(SKETRA_SOURCE_DIR "/tests/session-bus.conf.in"));
    QVERIFY(templateFile.open(QIODevice::ReadOnly));
    QByteArray config = templateFile.readAll();
    // The daemon reads service files from the folder that replaces the placeholder, which is the
    // same folder that "sketra /regserver" is pointed at below.
    config.replace("@SERVICE_DIR@", QFile::encodeName(m_services));
    QFile configFile(m_dir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(configFile.open(QIODevice::WriteOnly));
    configFile.write(config);
    configFile.close();

    m_address = startDaemon(m_daemon);
    QVERIFY(!m_address.isEmpty());
    m_bus = QDBusConnection::connectToBus(m_address, QStringLiteral("director"));
    QVERIFY(m_bus.isConnected());
    // This must come before any call to busName, because a program the daemon starts gets its
    // environment from the daemon and not from this test process.
    QVERIFY(setActivationEnvironment(m_bus, m_address));

    // The registration runs with SKETRA_DBUS_SERVICE_DIR set to m_services, so it writes the
    // service and interface files that serviceFileNamesThisProgram checks.
    QProcess registration;
    registration.setProcessEnvironment(programEnvironment());
    registration.start(sketra, {QStringLiteral("/regserver")});
    QVERIFY(registration.waitForFinished(30000));
    QCOMPARE(registration.exitStatus(), QProcess::NormalExit);
    QCOMPARE(registration.exitCode(), 0);
}

QString TestActivation::startDaemon(QProcess& daemon) {
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + m_dir.filePath(QStringLiteral("bus.conf")),
                  QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    // With --print-address the daemon writes its address as one line on standard output, and the
    // function waits up to 30 s for that line; if the daemon never starts or prints nothing, the
    // result is empty.
    if (!daemon.waitForStarted() || !QTest::qWaitFor([&] { return daemon.canReadLine(); }, 30000)) {
        qWarning("dbus-daemon: %s", daemon.readAllStandardError().constData());
        return QString();
    }
    // trimmed() drops the newline so the address can be passed to connectToBus as it is.
    return QString::fromUtf8(daemon.readLine()).trimmed();
}

// What a started program finds in its environment comes from the bus.
bool TestActivation::setActivationEnvironment(QDBusConnection& bus, const QString& address) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    message.setArguments({QVariant::fromValue(
        QMap<QString, QString>{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                               {QStringLiteral("ZERVO_DATABASE"), m_database},
                               {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address}})});
    // Only a proper reply counts as success; an error reply or the 30 s timeout gives false.
    return bus.call(message, QDBus::Block, 30000).type() == QDBusMessage::ReplyMessage;
}

void TestActivation::cleanupTestCase() {
    // Only a program of ours still running: a number that has gone may name another process now.
    for (qint64 pid : m_started) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!processGone(pid) && commandLine.open(QIODevice::ReadOnly) &&
            commandLine.readAll().split('\0').contains("--activated-by-bus"))
            ::kill(pid_t(pid), SIGKILL);
    }
    // The named connection is dropped before the daemon is killed.
    QDBusConnection::disconnectFromBus(QStringLiteral("director"));
    m_daemon.kill();
    m_daemon.waitForFinished();
}

// This is for programs the test starts itself (the registration, the plain wizard,
// sketra-director); programs the bus starts get their values from setActivationEnvironment
// instead.
QProcessEnvironment TestActivation::programEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SKETRA_DBUS_SERVICE_DIR"), m_services);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("ZERVO_DATABASE"), m_database);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

QDBusMessage TestActivation::call(const QString& path, const QString& interface, const QString& method,
                                  const QList<QVariant>& arguments) {
    // Only calls to the daemon's own interface at its own path go to the daemon; Properties and
    // Introspectable calls on plug-in objects have other paths, so they go to busName.
    const QString service = interface.startsWith(QLatin1String("org.freedesktop.DBus")) &&
                                    path == QLatin1String("/org/freedesktop/DBus")
                                ? QStringLiteral("org.freedesktop.DBus")
                                : busName;
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // On a timeout the blocking call returns an error message, which callers see as a type other
    // than ReplyMessage.
    return m_bus.call(message, QDBus::Block, 30000);
}

QVariant TestActivation::property(const QString& object, const QString& name) {
    const QDBusMessage reply =
        call(object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI"), name});
    // Get wraps the value in a QDBusVariant; an error reply has no arguments, so the result is an
    // invalid QVariant that fails any comparison with a real value.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QString TestActivation::createObject() {
    const QDBusMessage reply = call(factoryPath, factoryInterface, QStringLiteral("CreateObject"));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning("CreateObject: %s %s", qPrintable(reply.errorName()), qPrintable(reply.errorMessage()));
        return QString();
    }
    // The pid is taken after the reply because only then has the call surely started the program.
    const qint64 pid = ownerPid();
    if (pid > 0 && !m_started.contains(pid))
        m_started.append(pid);
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}

bool TestActivation::nameOwned() {
    // When the query fails, value() yields the default, false, so such a failure reads as "not
    // owned".
    return m_bus.interface()->isServiceRegistered(busName).value();
}

qint64 TestActivation::ownerPid() {
    // This gives 0 when nobody owns the name or the query fails, which is why createObject records
    // only positive numbers.
    return m_bus.interface()->servicePid(busName).value();
}

void TestActivation::serviceFileNamesThisProgram() {
    QFile file(m_services + QStringLiteral("/KalvexOrvaneSketraUtility.ZervoPlugInAPI.service"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The Exec line must hold the canonical path of the built executable followed by the
    // activation switch, byte for byte.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("[D-BUS Service]\nName=KalvexOrvaneSketraUtility.ZervoPlugInAPI\nExec=") +
                 QFileInfo(sketra).canonicalFilePath() + QStringLiteral(" --activated-by-bus\n"));
    // The interface description goes with it, and is the one the program serves.
    QFile description(m_services + QStringLiteral("/KalvexOrvaneSketraUtility.ZervoPlugInAPI.xml"));
    QVERIFY(description.open(QIODevice::ReadOnly));
    const QByteArray text = description.readAll();
    // The interface description is checked only for these markers, not for its full text.
    for (const char* member : {"name=\"SendCommand\"", "name=\"Setnetworkname\"",
                               "<property name=\"Visible\" type=\"b\" access=\"read\"/>"})
        QVERIFY2(text.contains(member), member);
}

void TestActivation::directorStartsAHiddenProgram() {
    QVERIFY(!nameOwned());
    const QString object = createObject();
    QVERIFY(!object.isEmpty());
    // Only the Exec line of the service file adds "--activated-by-bus", so finding it on the
    // owner's command line proves the bus started this process.
    const qint64 pid = ownerPid();
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    QVERIFY(commandLine.open(QIODevice::ReadOnly));
    QVERIFY(commandLine.readAll().split('\0').contains("--activated-by-bus"));

    // Started for a director: no window until it asks for one.
    QCOMPARE(property(object, QStringLiteral("Visible")), QVariant(false));
    QCOMPARE(property(object, QStringLiteral("Name")),
             QVariant(QStringLiteral("Kalvex Orvane Sketra Utility")));
    QCOMPARE(call(object, QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI"),
                  QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})
                 .type(),
             QDBusMessage::ReplyMessage);
    QCOMPARE(property(object, QStringLiteral("networkname")), QVariant(QStringLiteral("Plant")));

    // The last object goes while the wizard is hidden: the program ends.
    QCOMPARE(call(factoryPath, factoryInterface, QStringLiteral("Release"),
                  {QVariant::fromValue(QDBusObjectPath(object))})
                 .type(),
             QDBusMessage::ReplyMessage);
    // The program ends asynchronously after the release, so the test polls for up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(!nameOwned(), 10000);
}

// A mere look at the name starts the program too; holding no object, it ends on its own.
void TestActivation::lookWithoutObjectEnds() {
    QVERIFY(!nameOwned());
    // Introspecting the factory path starts the program just as CreateObject does.
    const QDBusMessage look = call(factoryPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                   QStringLiteral("Introspect"));
    QCOMPARE(look.type(), QDBusMessage::ReplyMessage);
    QVERIFY(look.arguments().value(0).toString().contains(QLatin1String("CreateObject")));
    QVERIFY(nameOwned());
    // The pid is recorded so cleanupTestCase can kill the program if it fails to end.
    m_started.append(ownerPid());
    // The program holds no object and ends by itself, so the wait is longer than after a release.
    QTRY_VERIFY_WITH_TIMEOUT(!nameOwned(), 20000);
}

// The bus goes away under a program it started: nobody can reach it any more, and it ends.
void TestActivation::lostBusEndsTheProgram() {
    // A second daemon on the same bus.conf, and so the same services folder, that can be killed
    // without touching m_bus.
    QProcess daemon;
    const QString address = startDaemon(daemon);
    QVERIFY(!address.isEmpty());
    // The director stays connected: its object is what keeps the program, until the bus goes.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("short-lived"));
    // This daemon starts with an empty activation environment, so it needs its own values, with
    // its own address.
    QVERIFY(setActivationEnvironment(bus, address));
    const QDBusMessage created =
        bus.call(QDBusMessage::createMethodCall(busName, factoryPath, factoryInterface,
                                                QStringLiteral("CreateObject")),
                 QDBus::Block, 30000);
    QCOMPARE(created.type(), QDBusMessage::ReplyMessage);
    // The pid must be asked of the short-lived bus, because m_bus's daemon does not know this
    // program.
    const qint64 pid = bus.interface()->servicePid(busName).value();
    QVERIFY(pid > 0);
    m_started.append(pid);
    daemon.kill();
    daemon.waitForFinished();
    // The daemon is gone and can no longer report the name, so the test watches the process
    // itself.
    QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 10000);
    QDBusConnection::disconnectFromBus(QStringLiteral("short-lived"));
}

void TestActivation::visibleWizardOutlivesItsObjects() {
    QString object = createObject();
    QVERIFY(!object.isEmpty());
    const qint64 pid = ownerPid();
    const QDBusMessage shown =
        call(object, QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI"),
             QStringLiteral("SendCommand"), {23, QVariant::fromValue(short(0)), QString()});
    QCOMPARE(shown.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(property(object, QStringLiteral("Visible")), QVariant(true));
    call(factoryPath, factoryInterface, QStringLiteral("Release"),
         {QVariant::fromValue(QDBusObjectPath(object))});
    // The test is checking that something does not happen, so it waits a fixed time in which a
    // hidden program would have ended.
    QTest::qWait(500);
    QVERIFY(nameOwned());
    // The same pid proves the program was kept running and was not started anew.
    QCOMPARE(ownerPid(), pid);

    // The same program serves the next director; hidden again, its last object ends it.
    object = createObject();
    // The running visible program answers the new CreateObject; no second process is started.
    QCOMPARE(ownerPid(), pid);
    call(object, QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI"), QStringLiteral("SetVisible"),
         {false});
    call(factoryPath, factoryInterface, QStringLiteral("Release"),
         {QVariant::fromValue(QDBusObjectPath(object))});
    QTRY_VERIFY_WITH_TIMEOUT(!nameOwned(), 10000);
}

void TestActivation::secondProgramGoesOnAsPlainWizard() {
    const QString object = createObject();
    QVERIFY(nameOwned());
    QProcess wizard;
    wizard.setProcessEnvironment(programEnvironment());
    wizard.start(sketra, {});
    QVERIFY(wizard.waitForStarted());
    // The second instance reports on standard error that it goes on as a plain wizard while the
    // first one owns the name.
    QVERIFY(QTest::qWaitFor([&] { return wizard.readAllStandardError().contains("plain wizard"); }, 15000));
    // It keeps running rather than exiting because the name is taken.
    QCOMPARE(wizard.state(), QProcess::Running);
    wizard.kill();
    wizard.waitForFinished();
    call(factoryPath, factoryInterface, QStringLiteral("Release"),
         {QVariant::fromValue(QDBusObjectPath(object))});
    QTRY_VERIFY_WITH_TIMEOUT(!nameOwned(), 10000);
}

// sketra-director holds its objects on one connection from step to step.
void TestActivation::directorByHand() {
    QProcess director;
    director.setProcessEnvironment(programEnvironment());
    // The argument steps run first on one connection, and lines from standard input follow; "wait"
    // comes last among them.
    director.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-director"),
                   {QStringLiteral("create"), QStringLiteral("set"), QStringLiteral("networkname"),
                    QStringLiteral("Plant"), QStringLiteral("get"), QStringLiteral("networkname"),
                    QStringLiteral("wait")});
    QVERIFY(director.waitForStarted());
    // A step that fails on standard input is reported, and the next one runs.
    director.write("set Width 9\n");
    // The failing "set Width 9" is expected to report E20002 on standard error while the director
    // keeps running.
    QVERIFY(QTest::qWaitFor([&] { return director.readAllStandardError().contains("E20002"); }, 30000));
    // A command prints what came back: the command, the object class and the object name.
    director.write("command 23 5 the object\nget Visible\nset Visible false\nrelease\nquit\n");
    // Closing standard input after "quit" leaves the director nothing more to read.
    director.closeWriteChannel();
    QVERIFY(director.waitForFinished(30000));
    QCOMPARE(director.exitCode(), 0);
    const QList<QByteArray> lines = director.readAllStandardOutput().split('\n');
    QVERIFY(lines.value(0).startsWith("/KalvexOrvaneSketraUtility/ZervoPlugInAPI/"));
    QCOMPARE(lines.value(1), QByteArray("Plant"));
    QCOMPARE(lines.value(2), QByteArray("23\t5\tthe object"));
    QCOMPARE(lines.value(3), QByteArray("true"));
    // The release in the input came after Visible was set to false, so the program ends.
    QTRY_VERIFY_WITH_TIMEOUT(!nameOwned(), 10000);
}

QTEST_MAIN(TestActivation)
#include "tst_activation.moc"
