// The plug-in object as directors drive it over a private session bus: identity and errors, the
// window's geometry, opening networks, the commands, waiting behind a box, and the objects' owners.

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>

#include <atomic>
#include <thread>

#include "busfixture.h"
#include "fprogress.h"
#include "objectserver.h"
#include "testserver.h"
#include "twips.h"

namespace {

// An automation error as a director sees it: the number in the name; the description, then the
// source, as the message.
QString readOnly(const QString& description) {
    return QStringLiteral("KalvexOrvaneSketraUtility.Error.E20002 ") + description +
           QStringLiteral(" (source: Kalvex Orvane Sketra Utility)");
}
QString plugInError(const QString& description) {
    return QStringLiteral("KalvexOrvaneSketraUtility.Error.E20006 ") + description +
           QStringLiteral(" (source: Kalvex Orvane Sketra Utility)");
}
const QString readOnlyText = QStringLiteral("Attempt to write to read-only property");
const QString moveRefused =
    plugInError(QStringLiteral("Plug-in can't be moved or sized while minimized or maximized"));
const QString unknownObject = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
const QString factoryInterface = QStringLiteral("KalvexOrvaneSketraUtility.ClassFactory");

QString errorOf(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage
               ? reply.errorName() + QLatin1Char(' ') + reply.errorMessage()
               : QString();
}

QList<QVariant> command(int commandId) {
    return {commandId, QVariant::fromValue(short(0)), QString()};
}

} // namespace

class TestPlugIn : public QObject {
    Q_OBJECT
private slots:
    void identityAndWrites_data();
    void identityAndWrites();
    void minimizedAndGeometry();
    void geometry_data();
    void geometry();
    void resizedWizardReportsItsSize();
    void networkname();
    void remoteThenSameNetworkname();
    void networkInterfaces();
    void command23KeepsTheWizard();
    void command50_data();
    void command50();
    void command50WithoutNetwork();
    void command50RaceOnTheServer_data();
    void command50RaceOnTheServer();
    void unknownCommandAnswersAfterItsBox();
    void queuedCallsNeverRunLate();
    void secondCommand50KeepsItsWindow();
    void objectsBelongToTheirCreator();
    void lastObjectEndsOnlyAHiddenWizard();
    void exitQuestionCountsDirectors();
    void directorRunOfTheWizard();
    void closeBoxKeepsServingDirectors();
};

void TestPlugIn::identityAndWrites_data() {
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QVariant>("argument");
    QTest::newRow("Name") << "Name" << QVariant(QStringLiteral("Kalvex Orvane Sketra Utility")) << "SetName"
                          << QVariant(QStringLiteral("Other"));
    QTest::newRow("Version") << "Version" << QVariant(QStringLiteral("7.0")) << "SetVersion"
                             << QVariant(QStringLiteral("8.0"));
    QTest::newRow("OmbrixVersion") << "OmbrixVersion" << QVariant(QStringLiteral("3.0")) << "SetOmbrixVersion"
                                   << QVariant(QStringLiteral("4.0"));
    QTest::newRow("ManufacturerName") << "ManufacturerName" << QVariant(QStringLiteral("Kalvex Corporation"))
                                      << "SetManufacturerName" << QVariant(QStringLiteral("Other"));
    QTest::newRow("ManufacturerID") << "ManufacturerID" << QVariant(QStringLiteral("0"))
                                    << "SetManufacturerID" << QVariant(QStringLiteral("1"));
    // A director can never size the wizard (the user can).
    QTest::newRow("Width") << "Width" << QVariant() << "SetWidth" << QVariant(500);
    QTest::newRow("Height") << "Height" << QVariant() << "SetHeight" << QVariant(300);
}

void TestPlugIn::identityAndWrites() {
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QString, setter);
    QFETCH(QVariant, argument);
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    const QVariant before = director.property(object, property);
    if (value.isValid())
        QCOMPARE(before, value);
    QCOMPARE(errorOf(director.member(object, setter, {argument})), readOnly(readOnlyText));
    QCOMPARE(director.property(object, property), before);
}

void TestPlugIn::minimizedAndGeometry() {
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    fMain& wizard = fixture.wizard();
    QVERIFY(!wizard.isVisible());

    // Hidden: the state is set all the same, and the director is told when it will show.
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetMinimized"), {true})),
             plugInError(QStringLiteral("Can not modify the minimzed property when invisble. The property "
                                        "will be applied the next time the plug-in is made visible")));
    QCOMPARE(director.property(object, QStringLiteral("Minimized")), QVariant(true));
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetLeft"), {10})), moveRefused);
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetTop"), {10})), moveRefused);

    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetVisible"), {true})), QString());
    QVERIFY(wizard.isVisible());
    QCOMPARE(director.property(object, QStringLiteral("Visible")), QVariant(true));
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetMinimized"), {false})), QString());
    QCOMPARE(director.property(object, QStringLiteral("Minimized")), QVariant(false));
}

// The suite runs at 100 dpi, 14.4 twips a pixel (see main): pixels to twips and back is not exact
// there, so a conversion that cuts instead of rounding lands a pixel or a twip off.
void TestPlugIn::geometry_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("windowTwips"); // 0: refused, the window stays
    QTest::newRow("Left 146: 2102.4 twips") << "Left" << 146 << 2102;
    QTest::newRow("Left 147: 2116.8 twips") << "Left" << 147 << 2117;
    QTest::newRow("Left 33: 475.2 twips") << "Left" << 33 << 475;
    QTest::newRow("Top 77: 1108.8 twips") << "Top" << 77 << 1109;
    QTest::newRow("Top 146: 2102.4 twips") << "Top" << 146 << 2102;
    // Twips beyond 32 bits are refused, never wrapped.
    QTest::newRow("Left 2^30") << "Left" << 1073741824 << 0;
    QTest::newRow("Top -2^30") << "Top" << -1073741824 << 0;
    QTest::newRow("Left, largest in 32 bits") << "Left" << 149130808 << 2147483635;
    QTest::newRow("Left, one above") << "Left" << 149130809 << 0;
}

void TestPlugIn::geometry() {
    QFETCH(QString, member);
    QFETCH(int, pixels);
    QFETCH(int, windowTwips);
    QCOMPARE(twips::twipsPerPixelX(), 14.4);
    QCOMPARE(twips::twipsPerPixelY(), 14.4);
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    fMain& wizard = fixture.wizard();
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetVisible"), {true})), QString());
    wizard.move(40, 50);
    const QPoint before = wizard.frameGeometry().topLeft();
    const bool horizontal = member == QLatin1String("Left");

    const QString error = errorOf(director.member(object, QStringLiteral("Set") + member, {pixels}));
    const QPoint place = wizard.frameGeometry().topLeft();
    if (windowTwips == 0) {
        QCOMPARE(error, moveRefused);
        QCOMPARE(place, before);
        QCOMPARE(director.property(object, member), QVariant(horizontal ? 40 : 50));
        return;
    }
    QCOMPARE(error, QString());
    QCOMPARE(horizontal ? place.y() : place.x(), horizontal ? before.y() : before.x());
    const int twipsNow = horizontal ? twips::fromPixelsX(place.x()) : twips::fromPixelsY(place.y());
    QCOMPARE(twipsNow, windowTwips);
    QCOMPARE(director.property(object, member), QVariant(pixels));
    // The other reads are whole pixels of the window's twips too.
    QCOMPARE(director.property(object, QStringLiteral("Width")), QVariant(wizard.frameGeometry().width()));
    QCOMPARE(director.property(object, QStringLiteral("Height")), QVariant(wizard.frameGeometry().height()));
}

// The user may make the wizard larger; a director reads the size it really has and still cannot
// set it.
void TestPlugIn::resizedWizardReportsItsSize() {
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    fMain& wizard = fixture.wizard();
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetVisible"), {true})), QString());
    wizard.resize(wizard.size() + QSize(240, 160));
    const QSize outer = wizard.frameGeometry().size();
    QVERIFY(outer.width() > twips::toPixelsX(6930) && outer.height() > twips::toPixelsY(4005));
    QCOMPARE(director.property(object, QStringLiteral("Width")), QVariant(outer.width()));
    QCOMPARE(director.property(object, QStringLiteral("Height")), QVariant(outer.height()));
    for (const char* setter : {"SetWidth", "SetHeight"})
        QCOMPARE(errorOf(director.member(object, QLatin1String(setter), {100})), readOnly(readOnlyText));
    QCOMPARE(wizard.frameGeometry().size(), outer);
}

void TestPlugIn::networkname() {
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    ProgramState& state = fixture.state;

    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
             QString());
    QCOMPARE(director.property(object, QStringLiteral("networkname")), QVariant(QStringLiteral("Plant")));
    QVERIFY(state.networkOpened && state.serverOpened);
    QVERIFY(state.openSystem && state.openSystem->isOpen());
    QCOMPARE(state.openSystem->pluginSetting(), 200);
    QVERIFY(!fixture.server().autoReconnect());
    QVERIFY(!services::busyPointerShown());

    // The same name again opens nothing: a system closed behind the plug-in's back stays closed.
    state.openSystem->close();
    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
             QString());
    QVERIFY(!state.openSystem->isOpen());

    // Another letter case is another name: it is looked up again, and the lookup is exact.
    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("PLANT")})),
             plugInError(QStringLiteral("Cannot open the network PLANT")));
    QCOMPARE(director.property(object, QStringLiteral("networkname")), QVariant(QString()));
    QVERIFY(!state.networkOpened);
    QVERIFY(!services::busyPointerShown());

    // After a failure any name is tried again, the earlier one included.
    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
             QString());
    QVERIFY(state.openSystem->isOpen());
    // Another network is opened beside the first; only the last pair is kept.
    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Office")})),
             QString());
    QCOMPARE(state.openNetwork->name(), QStringLiteral("Office"));
    QVERIFY(fixture.server().networks().item(QStringLiteral("Plant")).isOpen());
}

// Remote reopens an open server, and the director's network and system close with it: writing
// the same name again opens them again, so that command 50 finds them open.
void TestPlugIn::remoteThenSameNetworkname() {
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
             QString());
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetRemote"), {false})), QString());
    QVERIFY(fixture.server().isOpen());
    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
             QString());
    QVERIFY(fixture.state.openSystem->isOpen());
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SendCommand"), command(50))), QString());
    QCOMPARE(fixture.messageTexts(), QStringList{QStringLiteral("Plugin is successfully registered.")});
}

void TestPlugIn::networkInterfaces() {
    // Remote mode is the site server ZERVO_SERVER names; without one, the opening fails.
    {
        PlugInFixture fixture;
        Director director(QStringLiteral("director"));
        const QString object = director.createObject();
        qunsetenv("ZERVO_SERVER");
        QCOMPARE(errorOf(director.member(object, QStringLiteral("SetNetworkInterfaceName"),
                                         {QStringLiteral("Internet")})),
                 QString());
        QCOMPARE(
            errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
            plugInError(QStringLiteral("Cannot open the network Plant")));
    }
    testserver::Database site;
    const objectserver::ImportResult uploaded =
        objectserver::importDescription(site.server(), testData(QStringLiteral("plugin/data/director.json")));
    QVERIFY2(uploaded.ok, qPrintable(uploaded.error));
    qputenv("ZERVO_SERVER", site.conninfo.toUtf8());
    const auto noServer = qScopeGuard([] { qunsetenv("ZERVO_SERVER"); });
    {
        PlugInFixture fixture;
        Director director(QStringLiteral("director"));
        const QString object = director.createObject();
        objectserver::ObjectServer& server = fixture.server();

        // Remote already: "Internet" picks the Internet transport; no interface is chosen, and the
        // system's two Internet settings are adjusted. (Remote written while the server is closed
        // leaves it to the next opening to choose the transport.)
        server.close();
        QCOMPARE(errorOf(director.member(object, QStringLiteral("SetRemote"), {true})), QString());
        QVERIFY(!server.isOpen());
        QCOMPARE(director.property(object, QStringLiteral("Remote")), QVariant(true));
        server.setTransportFlags(0x2F);
        QCOMPARE(errorOf(director.member(object, QStringLiteral("SetNetworkInterfaceName"),
                                         {QStringLiteral("Internet")})),
                 QString());
        QCOMPARE(director.property(object, QStringLiteral("NetworkInterfaceName")),
                 QVariant(QStringLiteral("Internet")));
        QCOMPARE(
            errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
            QString());
        QCOMPARE(server.transportFlags(), 0x1Fu);
        QCOMPARE(server.activeNetworkInterface(), QString());
        QVERIFY(!fixture.state.openSystem->internetSwitch());
        QCOMPARE(fixture.state.openSystem->internetValue(), 0);
    }
    {
        // A second director in local mode with "Internet": the server goes remote, the transport
        // flags stay, and "Internet" is looked up among the interfaces.
        PlugInFixture local;
        Director other(QStringLiteral("other"));
        const QString second = other.createObject();
        local.server().setTransportFlags(0x2F);
        QCOMPARE(errorOf(other.member(second, QStringLiteral("SetNetworkInterfaceName"),
                                      {QStringLiteral("Internet")})),
                 QString());
        QCOMPARE(errorOf(other.member(second, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
                 QString());
        QVERIFY(local.server().remoteAccess());
        QCOMPARE(local.server().transportFlags(), 0x2Fu);
        QCOMPARE(local.server().activeNetworkInterface(), QStringLiteral("Internet"));

        // An interface the database does not list fails the opening.
        QCOMPARE(
            errorOf(other.member(second, QStringLiteral("SetNetworkInterfaceName"), {QStringLiteral("FW9")})),
            QString());
        QCOMPARE(errorOf(other.member(second, QStringLiteral("Setnetworkname"), {QStringLiteral("Office")})),
                 plugInError(QStringLiteral("Cannot open the network Office")));
    }
}

void TestPlugIn::command23KeepsTheWizard() {
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    fMain& wizard = fixture.wizard();
    wizard.addVerifiedNVs({QStringLiteral("Hall\\Pump\\nvoFlow")});
    fixture.state.wizardStep = 5;
    wizard.showPage(5);

    const QDBusMessage reply = director.member(object, QStringLiteral("SendCommand"),
                                               {23, QVariant::fromValue(short(4)), QStringLiteral("x")});
    QCOMPARE(errorOf(reply), QString());
    QCOMPARE(reply.arguments(), (QList<QVariant>{23, QVariant::fromValue(short(4)), QStringLiteral("x")}));
    QVERIFY(wizard.isVisible());
    QCOMPARE(fixture.state.wizardStep, 0);
    QCOMPARE(wizard.currentPage(), 0);
    QCOMPARE(wizard.verifiedNVs(), QStringList{QStringLiteral("Hall\\Pump\\nvoFlow")});
    QVERIFY(fixture.hooks.messages.empty());
}

void TestPlugIn::command50_data() {
    QTest::addColumn<QString>("network");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("added");
    QTest::newRow("empty") << "Plant" << QStringList{QStringLiteral("Plugin is successfully registered.")}
                           << 1;
    QTest::newRow("two entries of that name") << "Office"
                                              << QStringList{QStringLiteral("Plugin is already registered."),
                                                             QStringLiteral("Plugin is already registered.")}
                                              << 0;
    QTest::newRow("only another letter case")
        << "Lab" << QStringList{QStringLiteral("Plugin is successfully registered.")} << 1;
}

void TestPlugIn::command50() {
    QFETCH(QString, network);
    QFETCH(QStringList, messages);
    QFETCH(int, added);
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {network})), QString());
    const objectserver::ComponentApps apps = fixture.state.openSystem->componentApps();
    const int before = apps.count();

    QCOMPARE(errorOf(director.member(object, QStringLiteral("SendCommand"),
                                     {50, QVariant::fromValue(short(0)), QString()})),
             QString());
    QCOMPARE(fixture.messageTexts(), messages);
    for (const services::MessageRecord& record : fixture.hooks.messages) {
        QCOMPARE(record.title, QStringLiteral("Orvane Sketra Utility"));
        QCOMPARE(record.icon, services::Icon::Information);
    }
    QCOMPARE(apps.count(), before + added);
    if (added) {
        const objectserver::ComponentApp entry = apps.item(apps.count());
        QCOMPARE(entry.name(), QStringLiteral("Launch Orvane Sketra Utility"));
        QCOMPARE(entry.progId(), QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI"));
        QCOMPARE(entry.number(), 3);
        QCOMPARE(entry.command(), 23);
        QCOMPARE(entry.text1(), QStringLiteral("0"));
        QCOMPARE(entry.text2(), QStringLiteral("6"));
        // Kept in the network database: the export shows it.
        QVERIFY(
            objectserver::exportNetwork(fixture.databasePath, network).contains("KalvexOrvaneSketraUtility"));
    }
    // The registration is over: the progress window and its hourglass are gone.
    QTRY_VERIFY(!fixture.wizard().progressWindowIfLoaded());
    QVERIFY(!services::busyPointerShown());

    // A second time finds the entry and adds nothing.
    fixture.hooks.messages.clear();
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SendCommand"),
                                     {50, QVariant::fromValue(short(0)), QString()})),
             QString());
    QCOMPARE(apps.count(), before + added);
    QVERIFY(fixture.messageTexts().contains(QStringLiteral("Plugin is already registered.")));
}

void TestPlugIn::command50WithoutNetwork() {
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    // No network opened for the director: the object server's failure goes back to it.
    const QDBusMessage reply = director.member(object, QStringLiteral("SendCommand"),
                                               {50, QVariant::fromValue(short(0)), QString()});
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    QVERIFY(reply.errorName().startsWith(QStringLiteral("KalvexOrvaneSketraUtility.Error.E8004")));
    QVERIFY(fixture.hooks.messages.empty());
    QVERIFY(!services::busyPointerShown());
}

void TestPlugIn::command50RaceOnTheServer_data() {
    QTest::addColumn<bool>("otherWorkstation");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("two directors at once")
        << false
        << QStringList{QStringLiteral("Plugin is successfully registered."),
                       QStringLiteral("Plugin is already registered.")};
    // Another workstation's add is under way when this one looks: the look finds nothing, and the
    // add waits on the other's row and then finds it there.
    QTest::newRow("another workstation's add in flight")
        << true
        << QStringList{QStringLiteral("Plugin is already registered."),
                       QStringLiteral("Plugin is already registered.")};
}

// Two directors on two bus connections run command 50 on one network of the site server at the
// same moment: the component application is there once, whole, and each director hears so.
void TestPlugIn::command50RaceOnTheServer() {
    QFETCH(bool, otherWorkstation);
    QFETCH(QStringList, messages);
    testserver::Database site;
    const objectserver::ImportResult uploaded =
        objectserver::importDescription(site.server(), testData(QStringLiteral("plugin/data/director.json")));
    QVERIFY2(uploaded.ok, qPrintable(uploaded.error));
    qputenv("ZERVO_SERVER", site.conninfo.toUtf8());
    const auto noServer = qScopeGuard([] { qunsetenv("ZERVO_SERVER"); });
    const QString networkId = site.sql(QStringLiteral("SELECT id FROM network WHERE name = 'Plant'"));
    const QString entries = QStringLiteral("SELECT count(*) FROM component_app WHERE network_id = %1 AND "
                                           "name = 'Launch Orvane Sketra Utility'")
                                .arg(networkId);
    QCOMPARE(site.sql(entries), QStringLiteral("0"));

    PlugInFixture fixture;
    Director first(QStringLiteral("first"));
    Director second(QStringLiteral("second"));
    const QString firstObject = first.createObject();
    const QString secondObject = second.createObject();
    // A network interface puts the object server on the site server.
    for (auto [director, object] : {std::pair{&first, firstObject}, std::pair{&second, secondObject}}) {
        QCOMPARE(errorOf(director->member(object, QStringLiteral("SetNetworkInterfaceName"),
                                          {QStringLiteral("Internet")})),
                 QString());
        QCOMPARE(
            errorOf(director->member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
            QString());
    }
    QVERIFY(fixture.server().remoteAccess());
    QVERIFY(fixture.server().shownName().contains(site.name));

    // The other workstation: its row written and not yet committed; it commits once this
    // workstation's add is seen waiting on it.
    PGconn* other = nullptr;
    std::thread committer;
    std::atomic<bool> sawWaiting = false;
    const auto joined = qScopeGuard([&] {
        if (committer.joinable())
            committer.join();
        PQfinish(other);
    });
    if (otherWorkstation) {
        other = PQconnectdb(site.conninfo.toUtf8().constData());
        QCOMPARE(PQstatus(other), CONNECTION_OK);
        const QByteArray insert =
            QStringLiteral(
                "BEGIN; INSERT INTO component_app (network_id, name, prog_id, number, command, text1, "
                "text2, added) VALUES (%1, 'Launch Orvane Sketra Utility', "
                "'KalvexOrvaneSketraUtility.ZervoPlugInAPI', 3, 23, '0', '6', true)")
                .arg(networkId)
                .toUtf8();
        PGresult* begun = PQexec(other, insert.constData());
        QCOMPARE(PQresultStatus(begun), PGRES_COMMAND_OK);
        PQclear(begun);
        committer = std::thread([&site, &sawWaiting, other] {
            const QString waiting = QStringLiteral(
                "SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a USING (pid) WHERE NOT l.granted "
                "AND a.datname = current_database()");
            for (int tries = 0; tries < 400 && !sawWaiting; ++tries) {
                sawWaiting = site.sql(waiting) != QLatin1String("0");
                if (!sawWaiting)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            PQclear(PQexec(other, "COMMIT"));
        });
    }

    QDBusPendingCall firstCommand =
        first.send(firstObject, plugin::InterfaceName, QStringLiteral("SendCommand"), command(50));
    QDBusPendingCall secondCommand =
        second.send(secondObject, plugin::InterfaceName, QStringLiteral("SendCommand"), command(50));
    QTRY_VERIFY_WITH_TIMEOUT(firstCommand.isFinished() && secondCommand.isFinished(), 30000);
    QCOMPARE(errorOf(firstCommand.reply()), QString());
    QCOMPARE(errorOf(secondCommand.reply()), QString());
    QCOMPARE(fixture.messageTexts(), messages);
    if (committer.joinable())
        committer.join();
    QCOMPARE(sawWaiting.load(), otherWorkstation); // the add did wait on the other's row

    QCOMPARE(site.sql(entries), QStringLiteral("1"));
    QCOMPARE(site.sql(QStringLiteral("SELECT concat_ws('|', prog_id, number, command, text1, text2) FROM "
                                     "component_app WHERE network_id = %1")
                          .arg(networkId)),
             QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI|3|23|0|6"));
    QCOMPARE(fixture.state.openSystem->componentApps().count(), 1);
    QTRY_VERIFY(!fixture.wizard().progressWindowIfLoaded());
    QVERIFY(!services::busyPointerShown());
}

void TestPlugIn::unknownCommandAnswersAfterItsBox() {
    PlugInFixture fixture;
    fixture.hooks.holdBoxes = true;
    Director first(QStringLiteral("first"));
    Director second(QStringLiteral("second"));
    const QString object = first.createObject();
    const QString other = second.createObject();

    QDBusPendingCall command = first.send(object, plugin::InterfaceName, QStringLiteral("SendCommand"),
                                          {7, QVariant::fromValue(short(2)), QStringLiteral("obj")});
    QTRY_COMPARE(fixture.hooks.heldBoxes.size(), std::size_t(1));
    QCOMPARE(fixture.messageTexts(),
             QStringList{QStringLiteral("Sketra Error: director sent unknown command.")});
    QCOMPARE(fixture.hooks.messages.front().icon, services::Icon::Error);
    QCOMPARE(fixture.hooks.messages.front().title, QStringLiteral("Orvane Sketra Utility"));

    // Another director's calls wait behind the box instead of running under it: a release as well,
    // and a call after that release on the released object.
    QDBusPendingCall show = second.send(other, plugin::InterfaceName, QStringLiteral("SetVisible"), {true});
    QDBusPendingCall create =
        second.send(plugin::FactoryPath, factoryInterface, QStringLiteral("CreateObject"));
    QDBusPendingCall release = second.send(plugin::FactoryPath, factoryInterface, QStringLiteral("Release"),
                                           {QVariant::fromValue(QDBusObjectPath(other))});
    QDBusPendingCall late = second.send(other, plugin::InterfaceName, QStringLiteral("SetVisible"), {false});
    QTest::qWait(300);
    QVERIFY(!command.isFinished());
    QVERIFY(!show.isFinished() && !create.isFinished() && !release.isFinished() && !late.isFinished());
    QVERIFY(!fixture.wizard().isVisible());
    QCOMPARE(fixture.state.directorCount, 2);

    fixture.hooks.closeHeldBox();
    QTRY_VERIFY(command.isFinished() && show.isFinished() && create.isFinished() && release.isFinished() &&
                late.isFinished());
    QCOMPARE(command.reply().type(), QDBusMessage::ReplyMessage);
    QCOMPARE(command.reply().arguments(),
             (QList<QVariant>{7, QVariant::fromValue(short(2)), QStringLiteral("obj")}));
    QCOMPARE(errorOf(show.reply()), QString());
    QCOMPARE(errorOf(create.reply()), QString());
    QCOMPARE(errorOf(release.reply()), QString());
    QCOMPARE(late.reply().errorName(), unknownObject);
    QVERIFY(fixture.wizard().isVisible());
    QCOMPARE(fixture.state.directorCount, 2);
}

// A call that waits behind a box is answered before its caller gives up, and then never runs; a
// call whose caller has left the bus meanwhile is dropped.
void TestPlugIn::queuedCallsNeverRunLate() {
    PlugInFixture fixture;
    fixture.hooks.holdBoxes = true;
    Director first(QStringLiteral("first"));
    Director second(QStringLiteral("second"));
    auto leaving = std::make_unique<Director>(QStringLiteral("leaving"));
    const QString object = first.createObject();
    const QString other = second.createObject();
    const QString gone = leaving->createObject();
    QCOMPARE(fixture.state.directorCount, 3);
    QVERIFY(plugin::QueuedCallLimit < std::chrono::seconds(25));

    QDBusPendingCall box =
        first.send(object, plugin::InterfaceName, QStringLiteral("SendCommand"), command(7));
    QTRY_COMPARE(fixture.hooks.heldBoxes.size(), std::size_t(1));
    leaving->send(gone, plugin::InterfaceName, QStringLiteral("SetVisible"), {true});
    QTRY_COMPARE(fixture.service.gate().waiting(), std::size_t(1));
    leaving.reset();
    QTRY_COMPARE(fixture.service.gate().waiting(), std::size_t(2)); // its objects' release
    fixture.hooks.closeHeldBox();
    QTRY_VERIFY(box.isFinished());
    QTRY_COMPARE(fixture.state.directorCount, 2);
    QVERIFY(!fixture.wizard().isVisible());

    // Calls still waiting when their time runs out hear why, and nothing they asked for happens.
    fixture.service.gate().setWaitLimit(std::chrono::milliseconds(300));
    box = first.send(object, plugin::InterfaceName, QStringLiteral("SendCommand"), command(7));
    QTRY_COMPARE(fixture.hooks.heldBoxes.size(), std::size_t(1));
    QDBusPendingCall show = second.send(other, plugin::InterfaceName, QStringLiteral("SetVisible"), {true});
    QDBusPendingCall create =
        second.send(plugin::FactoryPath, factoryInterface, QStringLiteral("CreateObject"));
    QTRY_VERIFY(show.isFinished() && create.isFinished());
    QVERIFY(!box.isFinished());
    for (const QDBusPendingCall& refused : {show, create}) {
        QCOMPARE(refused.reply().errorName(), plugin::BusyErrorName);
        QVERIFY(refused.reply().errorMessage().contains(QLatin1String("a message box")));
    }
    fixture.hooks.closeHeldBox();
    QTRY_VERIFY(box.isFinished());
    QTest::qWait(100);
    QVERIFY(!fixture.wizard().isVisible());
    QCOMPARE(fixture.state.directorCount, 2);
    QCOMPARE(fixture.service.objectCount(), std::size_t(2));
}

// A second command 50 that waited behind the first keeps its progress window until its own end.
void TestPlugIn::secondCommand50KeepsItsWindow() {
    PlugInFixture fixture;
    fixture.hooks.holdBoxes = true;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
             QString());
    QDBusPendingCall firstCommand =
        director.send(object, plugin::InterfaceName, QStringLiteral("SendCommand"), command(50));
    QTRY_COMPARE(fixture.hooks.heldBoxes.size(), std::size_t(1));
    QDBusPendingCall secondCommand =
        director.send(object, plugin::InterfaceName, QStringLiteral("SendCommand"), command(50));
    QTRY_COMPARE(fixture.service.gate().waiting(), std::size_t(1));

    fixture.hooks.closeHeldBox();
    QTRY_VERIFY(firstCommand.isFinished());
    QTRY_COMPARE(fixture.hooks.heldBoxes.size(), std::size_t(1));
    QCOMPARE(fixture.messageTexts().constLast(), QStringLiteral("Plugin is already registered."));
    QTest::qWait(100);
    const fProgress* progress = fixture.wizard().progressWindowIfLoaded();
    QVERIFY(progress);
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->findChild<QLabel*>(QStringLiteral("Status"))->text(),
             QStringLiteral("Registering plug-in . . ."));
    QVERIFY(services::busyPointerShown());

    fixture.hooks.closeHeldBox();
    QTRY_VERIFY(secondCommand.isFinished());
    QCOMPARE(errorOf(secondCommand.reply()), QString());
    QTRY_VERIFY(!fixture.wizard().progressWindowIfLoaded());
    QVERIFY(!services::busyPointerShown());
}

void TestPlugIn::objectsBelongToTheirCreator() {
    PlugInFixture fixture;
    auto first = std::make_unique<Director>(QStringLiteral("first"));
    Director second(QStringLiteral("second"));
    const QString a1 = first->createObject();
    const QString a2 = first->createObject();
    const QString b = second.createObject();
    QCOMPARE(fixture.state.directorCount, 3);
    QVERIFY(fixture.state.objectServer == &fixture.server());

    const QDBusMessage refused = second.release(a1);
    QCOMPARE(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    QCOMPARE(second.release(QStringLiteral("/KalvexOrvaneSketraUtility/ZervoPlugInAPI/99")).errorName(),
             QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
    QCOMPARE(fixture.state.directorCount, 3);

    QCOMPARE(errorOf(first->release(a2)), QString());
    QCOMPARE(fixture.state.directorCount, 2);
    QCOMPARE(first->release(a2).errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));

    // A director that leaves the bus takes its objects with it; the others' live on.
    first.reset();
    QTRY_COMPARE(fixture.state.directorCount, 1);
    QCOMPARE(second.property(b, QStringLiteral("Name")),
             QVariant(QStringLiteral("Kalvex Orvane Sketra Utility")));
    QVERIFY(fixture.hooks.exits.empty());
}

void TestPlugIn::lastObjectEndsOnlyAHiddenWizard() {
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    // Visible: the user has the wizard; the program stays when the last object goes.
    QString object = director.createObject();
    director.member(object, QStringLiteral("SetVisible"), {true});
    QCOMPARE(errorOf(director.release(object)), QString());
    QCOMPARE(fixture.state.directorCount, 0);
    QVERIFY(fixture.hooks.exits.empty());

    // Hidden, with a network opened for the director: everything is closed and the program ends.
    object = director.createObject();
    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
             QString());
    const objectserver::System system = *fixture.state.openSystem;
    director.member(object, QStringLiteral("SetVisible"), {false});
    QCOMPARE(errorOf(director.release(object)), QString());
    QCOMPARE(fixture.hooks.exits, std::vector<int>{0});
    QVERIFY(!system.isOpen());
    QVERIFY(!fixture.server().isOpen());
    QVERIFY(!fixture.state.openSystem && !fixture.state.openNetwork);
}

void TestPlugIn::exitQuestionCountsDirectors() {
    PlugInFixture fixture;
    Director first(QStringLiteral("first"));
    Director second(QStringLiteral("second"));
    first.createObject();
    second.createObject();
    fixture.hooks.answers.push_back(services::Answer::No);
    fixture.wizard().cmdExit_Click();
    QCOMPARE(fixture.messageTexts(),
             QStringList{
                 QStringLiteral("There are 2 directors using this plug-in.  Exiting may cause the directors "
                                "to experience errors.  Are you sure that you want to exit?")});
    QCOMPARE(fixture.hooks.messages.front().title, QStringLiteral("Kalvex Orvane Sketra Utility"));
    QVERIFY(fixture.hooks.exits.empty());
    QCOMPARE(fixture.state.directorCount, 2);
}

// Started by the bus: the wizard works on the director's network, from step 0 straight to the
// opening, and back from the tree to step 0.
void TestPlugIn::directorRunOfTheWizard() {
    PlugInFixture fixture(true);
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
             QString());
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SendCommand"),
                                     {23, QVariant::fromValue(short(0)), QString()})),
             QString());
    fMain& wizard = fixture.wizard();
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.currentNetworkName(), QStringLiteral("Plant"));
    // The window was loaded before the director named its network: no scan of a nameless one.
    QVERIFY2(!wizard.statusText().contains(QLatin1String("Scanning")), qPrintable(wizard.statusText()));

    wizard.cmdNext_Click();
    QCOMPARE(fixture.state.wizardStep, 2);
    QCOMPARE(wizard.currentPage(), 2);
    QVERIFY(fixture.hooks.messages.empty());
    QCOMPARE(wizard.statusText(), QStringLiteral("Scanning Plant database... Done."));
    wizard.cmdNext_Click();
    QCOMPARE(fixture.state.wizardStep, 3);
    wizard.cmdBack_Click();
    QCOMPARE(fixture.state.wizardStep, 0);
    QCOMPARE(wizard.currentPage(), 0);
    // The opening used the director's system and left it open.
    QVERIFY(fixture.state.openSystem->isOpen());

    // One director: the singular question; No keeps everything.
    fixture.hooks.answers.push_back(services::Answer::No);
    wizard.cmdExit_Click();
    QCOMPARE(fixture.messageTexts().constLast(),
             QStringLiteral("A director is using this plug-in.  Exiting may cause the director to experience "
                            "errors.  Are you sure that you want to exit?"));
    QVERIFY(fixture.hooks.exits.empty());

    // Yes: system, network and server closed, then the program ends.
    const objectserver::System system = *fixture.state.openSystem;
    const objectserver::Network network = *fixture.state.openNetwork;
    fixture.hooks.answers.push_back(services::Answer::Yes);
    QVERIFY_THROWS_EXCEPTION(services::ProcessExit, wizard.cmdExit_Click());
    QCOMPARE(fixture.hooks.exits, std::vector<int>{0});
    QVERIFY(!system.isOpen() && !network.isOpen() && !fixture.server().isOpen());
}

// The close box in a director run hides the wizard and unloads its other windows; the directors'
// objects go on working through the same object server, and command 23 shows the wizard again.
void TestPlugIn::closeBoxKeepsServingDirectors() {
    PlugInFixture fixture(true);
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    director.member(object, QStringLiteral("SendCommand"), {23, QVariant::fromValue(short(0)), QString()});
    fMain& wizard = fixture.wizard();
    wizard.progressWindow().show();
    QVERIFY(wizard.close());
    QVERIFY(!wizard.isVisible());
    QVERIFY(!wizard.progressWindowIfLoaded());
    QVERIFY(fixture.hooks.exits.empty());

    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
             QString());
    QVERIFY(fixture.state.objectServer == &fixture.server());
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SendCommand"),
                                     {23, QVariant::fromValue(short(0)), QString()})),
             QString());
    QVERIFY(wizard.isVisible());
}

int main(int argc, char** argv) {
    // 100 dpi: 14.4 twips a pixel, where rounding and cutting differ (at 96 dpi every pixel is
    // exactly 15 twips). Without the scaling the screen reports that resolution as it is.
    qputenv("QT_FONT_DPI", "100");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    TestPlugIn test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_plugin.moc"
