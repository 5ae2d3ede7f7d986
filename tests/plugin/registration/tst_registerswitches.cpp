// The registration switches of the real sketra, run without any display or session bus: the
// plug-in key they leave in a hive, the bus service file they write or remove, and their exit
// statuses and messages.

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "pluginfixture.h"

using namespace pluginfixture;

namespace {

// sketra with the case's hive and service folder, and nothing a window or a bus would need.
Run runSketra(const Places& places, const QStringList& arguments, const QString& program = Sketra,
              const QString& serviceFolder = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("ZERVO_REGISTRY"), places.hive);
    environment.insert(QStringLiteral("SKETRA_DBUS_SERVICE_DIR"),
                       serviceFolder.isEmpty() ? places.serviceFolder : serviceFolder);
    return runProgram(program, arguments, environment);
}

QByteArray serviceText(const QByteArray& exec) {
    return "[D-BUS Service]\nName=KalvexOrvaneSketraUtility.ZervoPlugInAPI\nExec=" + exec +
           " --activated-by-bus\n";
}

QByteArray sketraPath() {
    return QFileInfo(Sketra).canonicalFilePath().toUtf8();
}

} // namespace

class TestRegisterSwitches : public QObject {
    Q_OBJECT
private slots:
    void registerAndDeregister();
    void protectedFolderFails();
    void unreadableHiveFails();
    void damagedHiveIsLeftAlone_data();
    void damagedHiveIsLeftAlone();
    void serverSwitches();
    void unwritableServiceFolderFails();
    void blankInExecutablePath();
    void installedServiceFileIsKept_data();
    void installedServiceFileIsKept();
};

void TestRegisterSwitches::registerAndDeregister() {
    Places places;
    // Capitals and blanks around the switch are allowed.
    QCOMPARE(runSketra(places, {QStringLiteral(" /REGPLUGIN ")}), (Run{0, {}, {}}));
    QCOMPARE(listKey(places.hive, PlugInKey), (Run{0, registeredListing(), {}}));
    // The bus activation is registered by a second run of the program, which we do not wait for.
    QTRY_VERIFY(QFile::exists(places.serviceFile));
    QCOMPARE(fileBytes(places.serviceFile), serviceText(sketraPath()));

    // Registered already: nothing to do, and that is a success.
    QCOMPARE(runSketra(places, {QStringLiteral("/regplugin")}), (Run{0, {}, {}}));
    QCOMPARE(listKey(places.hive, PlugInKey), (Run{0, registeredListing(), {}}));

    QCOMPARE(runSketra(places, {QStringLiteral("/deregplugin")}), (Run{0, {}, {}}));
    QCOMPARE(listKey(places.hive, PlugInKey).status, 1);
    QTRY_VERIFY(!QFile::exists(places.serviceFile));
    // The plug-in is not registered, as asked.
    QCOMPARE(runSketra(places, {QStringLiteral("/deregplugin")}), (Run{0, {}, {}}));
}

void TestRegisterSwitches::protectedFolderFails() {
    Places places;
    zervoRegOk(places.hive, {QStringLiteral("set"), PlugInsFolder + QStringLiteral("\\Other Plug-In"),
                             QStringLiteral("Name"), QStringLiteral("other")});
    zervoRegOk(places.hive, {QStringLiteral("protect"), PlugInsFolder});

    const Run run = runSketra(places, {QStringLiteral("/regplugin")});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith("sketra: "), run.err.constData());
    for (const char* name : {"(default)", "\"Name\"", "\"Version\"", "\"SingleInstance\""})
        QVERIFY2(run.err.contains(name), run.err.constData());
    QCOMPARE(listKey(places.hive, PlugInKey).status, 1);
    // The bus activation was started before the writes, and is undone: the machine as it was.
    QVERIFY(!QFileInfo::exists(places.serviceFolder));
}

// A hive that cannot be read may hold the key: neither switch may say the plug-in ends up as asked.
void TestRegisterSwitches::unreadableHiveFails() {
    Places places;
    const QByteArray garbage = QByteArray("not a registry hive\n").repeated(400);
    QFile hive(places.hive);
    QVERIFY(hive.open(QIODevice::WriteOnly) && hive.write(garbage) == garbage.size());
    hive.close();
    QVERIFY(QDir().mkpath(places.serviceFolder));
    QFile service(places.serviceFile);
    QVERIFY(service.open(QIODevice::WriteOnly));
    service.close();

    const Run deregistered = runSketra(places, {QStringLiteral("/deregplugin")});
    QCOMPARE(deregistered.status, 1);
    QCOMPARE(deregistered.err.count('\n'), 1);
    // The key may still be there, so its bus activation stays as it was: directors can still start
    // a plug-in that may still be registered.
    QTRY_VERIFY(QFile::exists(places.serviceFile));
    QVERIFY(QFile::remove(places.serviceFile));

    const Run registered = runSketra(places, {QStringLiteral("/regplugin")});
    QCOMPARE(registered.status, 1);
    QCOMPARE(registered.err.count('\n'), 1);
    QVERIFY(!QFile::exists(places.serviceFile));
    QCOMPARE(fileBytes(places.hive), garbage);
}

void TestRegisterSwitches::damagedHiveIsLeftAlone_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("option");
    const QString emptyName = QStringLiteral("UPDATE key SET name = '' WHERE name = 'Deeper'");
    const QString loop = QStringLiteral(
        "UPDATE key SET parent_id = (SELECT id FROM key WHERE name = 'Deeper') WHERE name = 'Sub'");
    for (const QString& option : {QStringLiteral("/regplugin"), QStringLiteral("/deregplugin")}) {
        QTest::addRow("empty key name, %s", qPrintable(option)) << emptyName << option;
        QTest::addRow("loop of parents, %s", qPrintable(option)) << loop << option;
    }
}

// A hive damaged below the plug-in key: the switch fails at once (no endless walk down or up the
// tree) with status 1, and the hive is not changed.
void TestRegisterSwitches::damagedHiveIsLeftAlone() {
    QFETCH(QString, damage);
    QFETCH(QString, option);
    Places places;
    zervoRegOk(places.hive, {QStringLiteral("set"), PlugInKey, QString(), QStringLiteral("Other.Program")});
    zervoRegOk(places.hive, {QStringLiteral("set"), PlugInKey + QStringLiteral("\\Sub\\Deeper"),
                             QStringLiteral("v"), QStringLiteral("1")});
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(places.hive);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(damage), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    const QByteArray before = fileBytes(places.hive);

    const Run run = runSketra(places, {option});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains("a damaged registry hive"), run.err.constData());
    QCOMPARE(fileBytes(places.hive), before);
    QVERIFY(!QFile::exists(places.serviceFile));
}

void TestRegisterSwitches::serverSwitches() {
    Places places;
    const auto entries = [&places] {
        return QDir(places.serviceFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    QCOMPARE(runSketra(places, {QStringLiteral("/regserver")}), (Run{0, {}, {}}));
    QCOMPARE(fileBytes(places.serviceFile), serviceText(sketraPath()));
    const QStringList written = entries();
    // Written again over the old files, no temporary file left beside them.
    QCOMPARE(runSketra(places, {QStringLiteral("/RegServer")}), (Run{0, {}, {}}));
    QCOMPARE(entries(), written);
    // The registry is not touched.
    QVERIFY(!QFile::exists(places.hive));

    QCOMPARE(runSketra(places, {QStringLiteral("/unregserver")}), (Run{0, {}, {}}));
    QCOMPARE(entries(), QStringList());
    QCOMPARE(runSketra(places, {QStringLiteral("/unregserver")}), (Run{0, {}, {}}));
}

// A folder below a regular file cannot be made, whoever asks.
void TestRegisterSwitches::unwritableServiceFolderFails() {
    Places places;
    const QString plainFile = places.dir.filePath(QStringLiteral("plain file"));
    QFile file(plainFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = plainFile + QStringLiteral("/services");

    const Run run = runSketra(places, {QStringLiteral("/regserver")}, Sketra, folder);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith("sketra: ") && run.err.contains(folder.toUtf8()), run.err.constData());
}

// The registration starts this very executable, by its absolute path and without a shell, even
// from a folder with a blank; the bus gets the path quoted.
void TestRegisterSwitches::blankInExecutablePath() {
    Places places;
    const QString folder = places.dir.filePath(QStringLiteral("with blank"));
    QVERIFY(QDir().mkpath(folder));
    const QString copy = folder + QStringLiteral("/sketra");
    QVERIFY(QFile::copy(Sketra, copy));

    QCOMPARE(runSketra(places, {QStringLiteral("/regplugin")}, copy), (Run{0, {}, {}}));
    QTRY_VERIFY(QFile::exists(places.serviceFile));
    const QByteArray quoted = '\'' + QFileInfo(copy).canonicalFilePath().toUtf8() + '\'';
    QCOMPARE(fileBytes(places.serviceFile), serviceText(quoted));
}

// An installed package's service file in a shared folder already starts this executable for every
// user: /regserver (run by the package's scripts as root) writes nothing into the user's folder
// and removes an older copy there, which would hide the shared file. A shared file that starts
// another program changes nothing: the user's file is written as ever.
void TestRegisterSwitches::installedServiceFileIsKept_data() {
    QTest::addColumn<bool>("sharedStartsThis");
    QTest::newRow("shared file starts this program") << true;
    QTest::newRow("shared file starts another") << false;
}
void TestRegisterSwitches::installedServiceFileIsKept() {
    QFETCH(bool, sharedStartsThis);
    Places places;
    const QString shared = places.dir.filePath(QStringLiteral("shared/dbus-1/services"));
    const QString userData = places.dir.filePath(QStringLiteral("home data"));
    const QString userFile = userData + QStringLiteral("/dbus-1/services/") +
                             QFileInfo(places.serviceFile).fileName();
    QVERIFY(QDir().mkpath(shared) && QDir().mkpath(QFileInfo(userFile).path()));
    const QByteArray sharedText = serviceText(sharedStartsThis ? sketraPath() : "/opt/other/sketra");
    QFile sharedFile(shared + QLatin1Char('/') + QFileInfo(places.serviceFile).fileName());
    QVERIFY(sharedFile.open(QIODevice::WriteOnly) && sharedFile.write(sharedText) == sharedText.size());
    sharedFile.close();
    const QByteArray oldUserText = serviceText("/home/someone/build/bin/sketra");
    QFile oldUserFile(userFile);
    QVERIFY(oldUserFile.open(QIODevice::WriteOnly) && oldUserFile.write(oldUserText) == oldUserText.size());
    oldUserFile.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                             "SKETRA_DBUS_SERVICE_DIR"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), userData);
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), places.dir.filePath(QStringLiteral("shared")));
    QCOMPARE(runProgram(Sketra, {QStringLiteral("/regserver")}, environment), (Run{0, {}, {}}));

    if (sharedStartsThis) {
        QCOMPARE(QDir(userData + QStringLiteral("/dbus-1/services")).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(userData + QStringLiteral("/dbus-1/interfaces")).entryList(QDir::Files), QStringList());
    } else {
        QCOMPARE(fileBytes(userFile), serviceText(sketraPath()));
    }
    QCOMPARE(fileBytes(sharedFile.fileName()), sharedText);
}

QTEST_GUILESS_MAIN(TestRegisterSwitches)
#include "tst_registerswitches.moc"
