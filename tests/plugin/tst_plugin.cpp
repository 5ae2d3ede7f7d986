// The plug-in object as directors drive it over a private session bus: identity and errors, the
// window's geometry, opening networks, the commands, waiting behind a box, and the objects' owners.

#include <QLabel>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>

#include "busfixture.h"
#include "fprogress.h"
#include "objectserver.h"
#include "testserver.h"
#include "twips.h"

namespace {

// Drives the plug-in through Director clients on the bus a PlugInFixture sets up. Each test checks
// error names and texts, properties, the wizard window fMain, and the ProgramState the plug-in
// writes. Errors are compared as a single string built by errorOf, so an empty string means the
// call succeeded. fixture.hooks records the texts, titles and icons of message boxes and the exit
// codes asked for, hands out queued answers, and can hold a box open. Each test builds its own
// fixture and directors. networkInterfaces sets ZERVO_SERVER and clears it again when it returns.
const QString readOnlyName = QStringLiteral("KalvexOrvaneSketraUtility.Error.E20002");
const QString plugInErrorName = QStringLiteral("KalvexOrvaneSketraUtility.Error.E20006");
const QString readOnlyText = QStringLiteral("Attempt to write to read-only property");

// Gives "name message" with one space for an error reply and an empty string for any other reply,
// so QCOMPARE against QString() means the call succeeded.
QString errorOf(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage
               ? reply.errorName() + QLatin1Char(' ') + reply.errorMessage()
               : QString();
}

} // namespace

class TestPlugIn : public QObject {
    Q_OBJECT
private slots:
    void identityAndWrites_data();
    void identityAndWrites();
    void minimizedAndGeometry();
    void networkname();
    void networkInterfaces();
    void command23KeepsTheWizard();
    void command50_data();
    void command50();
    void command50WithoutNetwork();
    void unknownCommandAnswersAfterItsBox();
    void objectsBelongToTheirCreator();
    void lastObjectEndsOnlyAHiddenWizard();
    void exitQuestionCountsDirectors();
    void directorRunOfTheWizard();
    void closeBoxKeepsServingDirectors();
};

// Each row gives a property, its expected value (an invalid QVariant means it is not compared),
// the setter a director would call, and the value offered to it.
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
    // The border is fixed: a director can never size the wizard.
    QTest::newRow("Width") << "Width" << QVariant() << "SetWidth" << QVariant(500);
    QTest::newRow("Height") << "Height" << QVariant() << "SetHeight" << QVariant(300);
}

// Every setter in the table is refused with E20002 and the read-only text, and the property reads
// the same afterwards. For example, SetVersion("8.0") fails and Version is still "7.0".
void TestPlugIn::identityAndWrites() {
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QString, setter);
    QFETCH(QVariant, argument);
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    const QVariant before = director.property(object, property);
    // Width and Height have no fixed value because they follow the window's frame, so only their
    // stability is checked.
    if (value.isValid())
        QCOMPARE(before, value);
    QCOMPARE(errorOf(director.member(object, setter, {argument})),
             readOnlyName + QLatin1Char(' ') + readOnlyText);
    QCOMPARE(director.property(object, property), before);
}

// While the wizard is hidden, SetMinimized answers with E20006 but still stores the value, and
// moves are refused while minimized. Once the wizard is visible and no longer minimized, Left and
// Top are accepted and match the frame.
void TestPlugIn::minimizedAndGeometry() {
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    fMain& wizard = fixture.wizard();
    QVERIFY(!wizard.isVisible());

    // Hidden: the state is set all the same, and the director is told when it will show.
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetMinimized"), {true})),
             plugInErrorName +
                 QStringLiteral(" Can not modify the minimzed property when invisble. The property "
                                "will be applied the next time the plug-in is made visible"));
    // The property reads true even though the call returned an error: the value was kept for the
    // next showing.
    QCOMPARE(director.property(object, QStringLiteral("Minimized")), QVariant(true));
    const QString moveRefused =
        plugInErrorName + QStringLiteral(" Plug-in can't be moved or sized while minimized or maximized");
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetLeft"), {10})), moveRefused);
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetTop"), {10})), moveRefused);

    // The wizard is shown before SetMinimized(false), because while hidden SetMinimized answers
    // with the E20006 error above.
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetVisible"), {true})), QString());
    QVERIFY(wizard.isVisible());
    QCOMPARE(director.property(object, QStringLiteral("Visible")), QVariant(true));
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetMinimized"), {false})), QString());
    QCOMPARE(director.property(object, QStringLiteral("Minimized")), QVariant(false));

    // Pixels for the director, twips in the window: 146 pixels are 2190 twips at 96 dpi.
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetLeft"), {146})), QString());
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SetTop"), {77})), QString());
    // Both sides are in twips: the frame's x converted from pixels against 146 times
    // twips-per-pixel, rounded, so the check holds at any screen dpi.
    QCOMPARE(twips::fromPixelsX(wizard.frameGeometry().x()), int(std::lround(146 * twips::twipsPerPixelX())));
    QCOMPARE(director.property(object, QStringLiteral("Left")), QVariant(146));
    QCOMPARE(director.property(object, QStringLiteral("Top")), QVariant(77));
    // Width and Height report the frame geometry in pixels, frame included.
    QCOMPARE(director.property(object, QStringLiteral("Width")), QVariant(wizard.frameGeometry().width()));
    QCOMPARE(director.property(object, QStringLiteral("Height")), QVariant(wizard.frameGeometry().height()));
}

// Traces the stored name through a repeat, a failed lookup, a retry and a second network, checking
// what the plug-in keeps in ProgramState after each call.
void TestPlugIn::networkname() {
    PlugInFixture fixture;
    Director director(QStringLiteral("director"));
    const QString object = director.createObject();
    ProgramState& state = fixture.state;

    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
             QString());
    QCOMPARE(director.property(object, QStringLiteral("networkname")), QVariant(QStringLiteral("Plant")));
    // A successful opening sets both flags and leaves an open system in the state.
    QVERIFY(state.networkOpened && state.serverOpened);
    QVERIFY(state.openSystem && state.openSystem->isOpen());
    QCOMPARE(state.openSystem->pluginSetting(), 200);
    // After the opening the server has automatic reconnection off, and the busy pointer is gone
    // once the call returns.
    QVERIFY(!fixture.server().autoReconnect());
    QVERIFY(!services::busyPointerShown());

    // The same name again opens nothing: a system closed behind the plug-in's back stays closed.
    state.openSystem->close();
    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
             QString());
    QVERIFY(!state.openSystem->isOpen());

    // Another letter case is another name: it is looked up again, and the lookup is exact.
    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("PLANT")})),
             plugInErrorName + QStringLiteral(" Cannot open the network PLANT"));
    // A failed opening clears the stored name to empty and resets networkOpened, so the next
    // Setnetworkname("Plant") is not skipped as a repeat.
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
    // The state now points at Office, while Plant is still open in the server's network list.
    QCOMPARE(state.openNetwork->name(), QStringLiteral("Office"));
    QVERIFY(fixture.server().networks().item(QStringLiteral("Plant")).isOpen());
}

// In the first block ZERVO_SERVER is unset: choosing "Internet" succeeds, and the opening then
// fails. The second part brings up a site database, imports the director description into it, and
// points ZERVO_SERVER at it for both later blocks.
void TestPlugIn::networkInterfaces() {
    // Remote mode is the site server ZERVO_SERVER names; without one, the opening fails.
    {
        PlugInFixture fixture;
        Director director(QStringLiteral("director"));
        const QString object = director.createObject();
        // The variable is cleared after the fixture is built and before the first opening, which
        // is where it is read.
        qunsetenv("ZERVO_SERVER");
        QCOMPARE(errorOf(director.member(object, QStringLiteral("SetNetworkInterfaceName"),
                                         {QStringLiteral("Internet")})),
                 QString());
        QCOMPARE(
            errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
            plugInErrorName + QStringLiteral(" Cannot open the network Plant"));
    }
    testserver::Database site;
    const objectserver::ImportResult uploaded =
        objectserver::importDescription(site.server(), testData(QStringLiteral("plugin/data/director.json")));
    QVERIFY2(uploaded.ok, qPrintable(uploaded.error));
    qputenv("ZERVO_SERVER", site.conninfo.toUtf8());
    // The guard clears the variable when the function returns, including the early return of a
    // failed QVERIFY or QCOMPARE, so later tests do not see a remote server.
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
        // The flags are set to 0x2F just before the opening; the check after it expects 0x1F in
        // remote mode.
        server.setTransportFlags(0x2F);
        QCOMPARE(errorOf(director.member(object, QStringLiteral("SetNetworkInterfaceName"),
                                         {QStringLiteral("Internet")})),
                 QString());
        QCOMPARE(director.property(object, QStringLiteral("NetworkInterfaceName")),
                 QVariant(QStringLiteral("Internet")));
        QCOMPARE(
            errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
            QString());
        // Contrast with the local director below, where the same 0x2F is left unchanged.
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
                 plugInErrorName + QStringLiteral(" Cannot open the network Office"));
    }
}

// Starts from step 5 with one verified NV. Command 23 shows the wizard and resets both the step
// and the page to 0, but keeps the verified list and shows no message box.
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
    // The reply returns the three arguments as they were sent. The list sits in parentheses so
    // that its commas do not split the macro's arguments.
    QCOMPARE(reply.arguments(), (QList<QVariant>{23, QVariant::fromValue(short(4)), QStringLiteral("x")}));
    QVERIFY(wizard.isVisible());
    QCOMPARE(fixture.state.wizardStep, 0);
    QCOMPARE(wizard.currentPage(), 0);
    QCOMPARE(wizard.verifiedNVs(), QStringList{QStringLiteral("Hall\\Pump\\nvoFlow")});
    QVERIFY(fixture.hooks.messages.empty());
}

// Each row gives the network to open, the message texts command 50 is expected to show, and how
// many component-app entries it adds (1 or 0).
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
    // apps is taken before the command and counted again after it, and the test expects the new
    // entry there, so count() is expected to reflect the database at the time it is read.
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
        // Entries are numbered from 1 here: item(count()) is the last entry, the one just added.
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
    // The check uses contains rather than equality because the Office row shows one such message
    // per matching entry.
    QVERIFY(fixture.messageTexts().contains(QStringLiteral("Plugin is already registered.")));
}

// With no network opened, command 50 returns an error whose name starts with the E8004 prefix, and
// no box or busy pointer is left behind.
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

// holdBoxes keeps the error box for the unknown command 7 open. The test then checks that calls
// from another director stay pending until the box is closed and then all complete.
void TestPlugIn::unknownCommandAnswersAfterItsBox() {
    PlugInFixture fixture;
    fixture.hooks.holdBoxes = true;
    Director first(QStringLiteral("first"));
    Director second(QStringLiteral("second"));
    const QString object = first.createObject();
    const QString other = second.createObject();

    // send() returns a pending call at once, so the test keeps running while the plug-in shows its
    // box.
    QDBusPendingCall command = first.send(object, plugin::InterfaceName, QStringLiteral("SendCommand"),
                                          {7, QVariant::fromValue(short(2)), QStringLiteral("obj")});
    // The command is handled asynchronously, so the held box is polled for.
    QTRY_COMPARE(fixture.hooks.heldBoxes.size(), std::size_t(1));
    QCOMPARE(fixture.messageTexts(),
             QStringList{QStringLiteral("Sketra Error: director sent unknown command.")});
    QCOMPARE(fixture.hooks.messages.front().icon, services::Icon::Error);
    QCOMPARE(fixture.hooks.messages.front().title, QStringLiteral("Orvane Sketra Utility"));

    // Another director's call waits behind the box instead of running under it.
    QDBusPendingCall show = second.send(other, plugin::InterfaceName, QStringLiteral("SetVisible"), {true});
    QDBusPendingCall create =
        second.send(plugin::FactoryPath, QStringLiteral("KalvexOrvaneSketraUtility.ClassFactory"),
                    QStringLiteral("CreateObject"));
    // A fixed 300 ms window in which none of the three calls may finish and the wizard must stay
    // hidden.
    QTest::qWait(300);
    QVERIFY(!command.isFinished());
    QVERIFY(!show.isFinished() && !create.isFinished());
    QVERIFY(!fixture.wizard().isVisible());
    QCOMPARE(fixture.state.directorCount, 2);

    fixture.hooks.closeHeldBox();
    QTRY_VERIFY(command.isFinished() && show.isFinished() && create.isFinished());
    QCOMPARE(command.reply().type(), QDBusMessage::ReplyMessage);
    QCOMPARE(command.reply().arguments(),
             (QList<QVariant>{7, QVariant::fromValue(short(2)), QStringLiteral("obj")}));
    QCOMPARE(show.reply().type(), QDBusMessage::ReplyMessage);
    QVERIFY(fixture.wizard().isVisible());
    // directorCount counts objects, not connections: it goes from 2 to 3 because the pending
    // CreateObject ran once the box closed.
    QCOMPARE(fixture.state.directorCount, 3);
}

// Counts in order: three objects give 3; a foreign release (AccessDenied) and an unknown path
// (UnknownObject) leave 3; the owner's release of a2 gives 2; releasing a2 again is UnknownObject;
// dropping the first director leaves 1.
void TestPlugIn::objectsBelongToTheirCreator() {
    PlugInFixture fixture;
    // Held in a unique_ptr so the director can leave the bus in the middle of the test.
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
    // The plug-in learns of the disconnection asynchronously, hence the polling comparison.
    QTRY_COMPARE(fixture.state.directorCount, 1);
    QCOMPARE(second.property(b, QStringLiteral("Name")),
             QVariant(QStringLiteral("Kalvex Orvane Sketra Utility")));
    QVERIFY(fixture.hooks.exits.empty());
}

// The same release ends the program only when the wizard is hidden. The hooks record the exit code
// instead of ending the test process.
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
    // The copy is expected to report the close below, so it refers to the same system that
    // state.openSystem held before the release cleared it.
    const objectserver::System system = *fixture.state.openSystem;
    director.member(object, QStringLiteral("SetVisible"), {false});
    QCOMPARE(errorOf(director.release(object)), QString());
    QCOMPARE(fixture.hooks.exits, std::vector<int>{0});
    QVERIFY(!system.isOpen());
    QVERIFY(!fixture.server().isOpen());
    QVERIFY(!fixture.state.openSystem && !fixture.state.openNetwork);
}

// With two directors' objects alive, Exit asks a plural question. The queued No keeps the program
// running and both objects alive.
void TestPlugIn::exitQuestionCountsDirectors() {
    PlugInFixture fixture;
    Director first(QStringLiteral("first"));
    Director second(QStringLiteral("second"));
    first.createObject();
    second.createObject();
    // Answers are queued before the click and handed out, in order, to the question boxes that
    // follow.
    fixture.hooks.answers.push_back(services::Answer::No);
    fixture.wizard().cmdExit_Click();
    QCOMPARE(fixture.messageTexts(),
             QStringList{
                 QStringLiteral("There are 2 directors using this plug-in.  Exiting may cause the directors "
                                "to experience errors.  Are you sure that you want to exit?")});
    // This question's title is the full product name, unlike the "Orvane Sketra Utility" title of
    // the command boxes.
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

    // From step 0 the first Next goes straight to step 2, skipping 1, and shows no box; Back from
    // step 3 returns to 0.
    wizard.cmdNext_Click();
    QCOMPARE(fixture.state.wizardStep, 2);
    QCOMPARE(wizard.currentPage(), 2);
    QVERIFY(fixture.hooks.messages.empty());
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
    // Here, unlike the release path in lastObjectEndsOnlyAHiddenWizard, the exit request also
    // surfaces as services::ProcessExit thrown out of cmdExit_Click.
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
    // The progress window is loaded first so the test can see the close box unload it.
    wizard.progressWindow().show();
    // close() is accepted, yet no exit is recorded: the program stays for its directors.
    QVERIFY(wizard.close());
    QVERIFY(!wizard.isVisible());
    QVERIFY(!wizard.progressWindowIfLoaded());
    QVERIFY(fixture.hooks.exits.empty());

    QCOMPARE(errorOf(director.member(object, QStringLiteral("Setnetworkname"), {QStringLiteral("Plant")})),
             QString());
    // Opening a network after the close uses the same object server instance the fixture created.
    QVERIFY(fixture.state.objectServer == &fixture.server());
    QCOMPARE(errorOf(director.member(object, QStringLiteral("SendCommand"),
                                     {23, QVariant::fromValue(short(0)), QString()})),
             QString());
    QVERIFY(wizard.isVisible());
}

QTEST_MAIN(TestPlugIn)
#include "tst_plugin.moc"
