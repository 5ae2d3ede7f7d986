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

// Runs the sketra program under a private dbus-daemon so that bus activation, not the test, starts
// it. initTestCase writes a bus configuration that points at a temporary service folder, starts
// the daemon, gives it the environment an activated program gets, and runs "sketra /regserver" to
// fill that folder. The tests then call CreateObject on the factory path, which makes the daemon
// start the program, and watch who owns the bus name to see the program come and go. createObject
// records each owner's pid in m_started so cleanupTestCase can kill anything a failing test left
// running. directorStartsAHiddenProgram first checks that the name has no owner, and each later
// test ends by waiting for the name to go, so the next CreateObject starts a fresh program.
const QString busName = QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI");
const QString factoryPath = QStringLiteral("/KalvexOrvaneSketraUtility/ZervoPlugInAPI");
const QString factoryInterface = QStringLiteral("KalvexOrvaneSketraUtility.ClassFactory");
// Built from the compile-time SKETRA_BIN_DIR; the service file check compares its Exec line
// against this path's canonical form.
const QString sketra = QStringLiteral(SKETRA_BIN_DIR "/sketra");

} // namespace

class TestActivation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void serviceFileNamesThisProgram();
    void directorStartsAHiddenProgram();
    void visibleWizardOutlivesItsObjects();
    void secondProgramGoesOnAsPlainWizard();
    void directorByHand();

private:
    // Sends a blocking method call and returns the reply, or the error message, instead of
    // throwing.
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QList<QVariant>& arguments = {});
    // Reads one property of the plug-in interface through org.freedesktop.DBus.Properties.Get on
    // the given object path. An error reply carries no arguments, so value(0) yields an empty
    // QVariant and the result is an invalid QVariant, which then fails the callers' comparisons.
    QVariant property(const QString& object, const QString& name);
    QString createObject();
    bool nameOwned();
    qint64 ownerPid();
    QProcessEnvironment programEnvironment() const;

    // Holds the service folder, the imported database and bus.conf; all of them go when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    QString m_services;
    QString m_database;
    QProcess m_daemon;
    QString m_address;
    // Starts as an unconnected default and is replaced in initTestCase by the connection named
    // "director", which is the name cleanupTestCase disconnects.
    QDBusConnection m_bus{QString()};
    // Pids of programs the bus started, without duplicates, so one program serving several
    // CreateObject calls is killed only once.
    QList<qint64> m_started;
};

// The order of steps matters: the service folder must exist before the daemon reads its
// configuration, the daemon's address is needed by programEnvironment, and registration has to
// fill the folder before any test asks for activation.
void TestActivation::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Registers the string-to-string map type so that QVariant::fromValue on the map below is sent
    // as the dictionary UpdateActivationEnvironment expects.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    m_services = m_dir.filePath(QStringLiteral("services"));
    QVERIFY(QDir().mkpath(m_services));
    m_database = importFixture(m_dir, testData(QStringLiteral("plugin/data/director.json")));

    // The tests' bus configuration, with this test's own service folder.
    QFile templateFile(QStringLiteral(SKETRA_SOURCE_DIR "/tests/session-bus.conf.in"));
    QVERIFY(templateFile.open(QIODevice::ReadOnly));
    QByteArray config = templateFile.readAll();
    // Puts the temporary service folder, in local file-name encoding, where the template's
    // placeholder stands.
    config.replace("@SERVICE_DIR@", QFile::encodeName(m_services));
    QFile configFile(m_dir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(configFile.open(QIODevice::WriteOnly));
    configFile.write(config);
    configFile.close();

    // With --nofork the daemon stays the QProcess child, so cleanupTestCase can kill it. With
    // --print-address it writes its address as one line on standard output, which is read just
    // below.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + configFile.fileName(), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
    QVERIFY(m_daemon.waitForStarted());
    // Gives the daemon up to 10 seconds to print its address before the test case fails.
    QVERIFY(QTest::qWaitFor([&] { return m_daemon.canReadLine(); }, 10000));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    m_bus = QDBusConnection::connectToBus(m_address, QStringLiteral("director"));
    QVERIFY(m_bus.isConnected());

    // What a started program finds in its environment comes from the bus.
    const QDBusMessage reply =
        call(QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
             QStringLiteral("UpdateActivationEnvironment"),
             {QVariant::fromValue(
                 QMap<QString, QString>{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                                        {QStringLiteral("ZERVO_DATABASE"), m_database},
                                        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address}})});
    // Any reply other than a normal reply fails the test case here, before a program could be
    // activated without the database or the offscreen platform.
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);

    // Runs the registration with the environment an activated program gets, plus the service
    // folder variable. It must finish within 30 seconds and exit normally with code 0.
    QProcess registration;
    registration.setProcessEnvironment(programEnvironment());
    registration.start(sketra, {QStringLiteral("/regserver")});
    QVERIFY(registration.waitForFinished(30000));
    QCOMPARE(registration.exitStatus(), QProcess::NormalExit);
    QCOMPARE(registration.exitCode(), 0);
}

// Sends SIGKILL to every recorded pid, then drops the connection before killing the daemon it
// uses.
void TestActivation::cleanupTestCase() {
    for (qint64 pid : m_started)
        ::kill(pid_t(pid), SIGKILL);
    QDBusConnection::disconnectFromBus(QStringLiteral("director"));
    m_daemon.kill();
    m_daemon.waitForFinished();
}

// The system environment with four variables set on top. Three of them match the map given to
// UpdateActivationEnvironment; SKETRA_DBUS_SERVICE_DIR is added only here.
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
    // Picks the destination: only the bus daemon's own interfaces on its own path go to
    // org.freedesktop.DBus. For example, property() uses org.freedesktop.DBus.Properties but an
    // object path, so it goes to busName, and the daemon starts the program if the name has no
    // owner.
    const QString service = interface.startsWith(QLatin1String("org.freedesktop.DBus")) &&
                                    path == QLatin1String("/org/freedesktop/DBus")
                                ? QStringLiteral("org.freedesktop.DBus")
                                : busName;
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // QDBus::Block waits without running the event loop; the 30-second timeout leaves time for an
    // activation to start the program.
    return m_bus.call(message, QDBus::Block, 30000);
}

QVariant TestActivation::property(const QString& object, const QString& name) {
    const QDBusMessage reply =
        call(object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI"), name});
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// Returns an empty path after logging the error name and text when CreateObject fails. The pid is
// read only after a successful reply, once activation has given the name an owner; a failed lookup
// returns 0 and is not recorded.
QString TestActivation::createObject() {
    const QDBusMessage reply = call(factoryPath, factoryInterface, QStringLiteral("CreateObject"));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning("CreateObject: %s %s", qPrintable(reply.errorName()), qPrintable(reply.errorMessage()));
        return QString();
    }
    const qint64 pid = ownerPid();
    if (pid > 0 && !m_started.contains(pid))
        m_started.append(pid);
    // The factory's reply carries the new object's path as its first argument.
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}

bool TestActivation::nameOwned() {
    // QDBusReply::value() gives false when the query itself fails, which reads the same as "not
    // owned".
    return m_bus.interface()->isServiceRegistered(busName).value();
}

qint64 TestActivation::ownerPid() {
    return m_bus.interface()->servicePid(busName).value();
}

// Compares the whole service file exactly. The Exec line uses the canonical path, so symlinks in
// the build folder are resolved, and it ends with the --activated-by-bus flag.
void TestActivation::serviceFileNamesThisProgram() {
    QFile file(m_services + QStringLiteral("/KalvexOrvaneSketraUtility.ZervoPlugInAPI.service"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("[D-BUS Service]\nName=KalvexOrvaneSketraUtility.ZervoPlugInAPI\nExec=") +
                 QFileInfo(sketra).canonicalFilePath() + QStringLiteral(" --activated-by-bus\n"));
    // The interface description goes with it, and is the one the program serves.
    QFile description(m_services + QStringLiteral("/KalvexOrvaneSketraUtility.ZervoPlugInAPI.xml"));
    QVERIFY(description.open(QIODevice::ReadOnly));
    const QByteArray text = description.readAll();
    // Each snippet is checked on its own, and QVERIFY2 names the snippet that is missing.
    for (const char* member : {"name=\"SendCommand\"", "name=\"Setnetworkname\"",
                               "<property name=\"Visible\" type=\"b\" access=\"read\"/>"})
        QVERIFY2(text.contains(member), member);
}

void TestActivation::directorStartsAHiddenProgram() {
    QVERIFY(!nameOwned());
    const QString object = createObject();
    QVERIFY(!object.isEmpty());
    const qint64 pid = ownerPid();
    // /proc/<pid>/cmdline lists the arguments separated by NUL bytes, so splitting on '\0' gives
    // one entry per argument (Linux only).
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
    // Reads back the value Setnetworkname just wrote on the same object.
    QCOMPARE(property(object, QStringLiteral("networkname")), QVariant(QStringLiteral("Plant")));

    // The last object goes while the wizard is hidden: the program ends.
    QCOMPARE(call(factoryPath, factoryInterface, QStringLiteral("Release"),
                  {QVariant::fromValue(QDBusObjectPath(object))})
                 .type(),
             QDBusMessage::ReplyMessage);
    // The program ends some time after Release has replied, so the name is polled for up to 10
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!nameOwned(), 10000);
}

// A program made visible by command 23 keeps running after its last object is released, and
// CreateObject then reaches that same program.
void TestActivation::visibleWizardOutlivesItsObjects() {
    QString object = createObject();
    QVERIFY(!object.isEmpty());
    const qint64 pid = ownerPid();
    // The arguments go out as int32, int16 and string (23, short(0), QString()), and that is the
    // signature SendCommand takes.
    const QDBusMessage shown =
        call(object, QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI"),
             QStringLiteral("SendCommand"), {23, QVariant::fromValue(short(0)), QString()});
    QCOMPARE(shown.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(property(object, QStringLiteral("Visible")), QVariant(true));
    call(factoryPath, factoryInterface, QStringLiteral("Release"),
         {QVariant::fromValue(QDBusObjectPath(object))});
    // A fixed half-second gives the program time to end if it were going to; the name still owned
    // by the same pid shows it stayed.
    QTest::qWait(500);
    QVERIFY(nameOwned());
    QCOMPARE(ownerPid(), pid);

    // The same program serves the next director; hidden again, its last object ends it.
    object = createObject();
    // The pid is unchanged: the daemon passed CreateObject to the running program instead of
    // activating a new one.
    QCOMPARE(ownerPid(), pid);
    // Hiding the wizard again is what lets the following Release end the program.
    call(object, QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI"), QStringLiteral("SetVisible"),
         {false});
    call(factoryPath, factoryInterface, QStringLiteral("Release"),
         {QVariant::fromValue(QDBusObjectPath(object))});
    QTRY_VERIFY_WITH_TIMEOUT(!nameOwned(), 10000);
}

// A second sketra, started by hand and without --activated-by-bus while the activated one owns the
// name, reports "plain wizard" on standard error and keeps running. The activated program still
// ends on its last Release after the second one is killed.
void TestActivation::secondProgramGoesOnAsPlainWizard() {
    const QString object = createObject();
    QVERIFY(nameOwned());
    QProcess wizard;
    wizard.setProcessEnvironment(programEnvironment());
    wizard.start(sketra, {});
    QVERIFY(wizard.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return wizard.readAllStandardError().contains("plain wizard"); }, 15000));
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
    // The command-line steps create an object, set networkname to Plant, read it back, and then
    // wait; the lines written to standard input below run after them.
    director.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-director"),
                   {QStringLiteral("create"), QStringLiteral("set"), QStringLiteral("networkname"),
                    QStringLiteral("Plant"), QStringLiteral("get"), QStringLiteral("networkname"),
                    QStringLiteral("wait")});
    QVERIFY(director.waitForStarted());
    // A step that fails on standard input is reported, and the next one runs.
    director.write("set Width 9\n");
    // Writing Width fails with E20002 on standard error, and the process goes on to the next step
    // instead of exiting.
    QVERIFY(QTest::qWaitFor([&] { return director.readAllStandardError().contains("E20002"); }, 30000));
    director.write("get Visible\nrelease\nquit\n");
    // Closing the write channel gives the director end-of-file after "quit".
    director.closeWriteChannel();
    QVERIFY(director.waitForFinished(30000));
    QCOMPARE(director.exitCode(), 0);
    const QList<QByteArray> lines = director.readAllStandardOutput().split('\n');
    QVERIFY(lines.value(0).startsWith("/KalvexOrvaneSketraUtility/ZervoPlugInAPI/"));
    QCOMPARE(lines.value(1), QByteArray("Plant"));
    QCOMPARE(lines.value(2), QByteArray("false"));
    // release dropped the last object of a hidden program, so the activated program ends and its
    // name goes.
    QTRY_VERIFY_WITH_TIMEOUT(!nameOwned(), 10000);
}

QTEST_MAIN(TestActivation)
#include "tst_activation.moc"
