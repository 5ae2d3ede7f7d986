// Listing and opening networks against real database files: every outcome of the opening, the
// network already open, the director's network, and the database without networks.

#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <networkopener.h>
#include <objectserver.h>
#include <plainopeningview.h>
#include <services.h>
#include <siteserver.h>

#include <cstdio>
#include <memory>

#include <unistd.h>

#include "networkfixture.h"

using Bar = OpeningView::Bar;

namespace {
// Network names from harbour.json; the list test expects them in the order harbour, quay, "Other
// Mode Net".
const QString harbour = QStringLiteral("Harbour Office");
const QString quay = QStringLiteral("Quay Store");
const QString wizardTitle = QStringLiteral("Orvane Sketra Utility");

// Records what loadNetworkList does to a list. clearNetworks also writes to log, so a test can
// tell "never cleared" apart from "cleared and left empty". selected stays -1 until
// selectFirstNetwork is called.
struct RecordingList : NetworkListView {
    void clearNetworks() override {
        names.clear();
        log.append(QStringLiteral("clear"));
    }
    void appendNetwork(const QString& name) override { names.append(name); }
    void selectFirstNetwork() override { selected = 0; }
    QStringList names;
    QStringList log;
    int selected = -1;
};

// What the opening tells goes to message boxes and its end ends the process, as on the wizard.
struct BoxedOpeningView : PlainOpeningView {
    // The icon is picked by the Notice's integer value, so the table's order has to follow the
    // order of the Notice values.
    void tell(const QString& text, Notice notice, const QString& title) override {
        static constexpr services::Icon icons[] = {services::Icon::None, services::Icon::Information,
                                                   services::Icon::Warning, services::Icon::Error};
        services::message(nullptr, text, icons[int(notice)], title);
    }
    // The tests expect the call that reaches this to throw services::ProcessExit, and hooks.exits
    // to hold the status.
    void endProgram(int status) override { services::exitProcess(status); }
};

// A wizard in front of a fixture database: the server, a recording view and the opener.
struct Opening {
    // Members are built in declaration order: fixture, server, view, opener, hooks,
    // startedByDirector, networkName. The opener's two lambdas capture this and read
    // startedByDirector and networkName only when they are called, so a test that changes
    // w.networkName between openings is seen by the next openSelectedNetwork.
    explicit Opening(const QString& fixtureFile = QStringLiteral("harbour.json"), bool director = false)
        : fixture(fixtureFile)
        , server(fixture.databasePath)
        , opener(
              server, view, [this] { return startedByDirector; }, [this] { return networkName; })
        , startedByDirector(director) {
        // Opening tests start from an open server, so the network step is the first thing the
        // opener does.
        server.open(); // as the network list left it
    }
    // Asks the server afresh each time, so the answer reflects what the opener has opened or
    // closed since.
    bool isOpen(const QString& name) { return server.networks().item(name).isOpen(); }

    NetworkFixture fixture;
    objectserver::ObjectServer server;
    BoxedOpeningView view;
    NetworkOpener opener;
    // The tests read back the boxes shown and the exits requested through services from here.
    services::TestHooks hooks;
    bool startedByDirector;
    // Tests assign another name here to choose which network the next openSelectedNetwork opens.
    QString networkName = harbour;
};

// The one box shown, with its text, icon and title.
void verifyOneBox(const services::TestHooks& hooks, const QString& text, services::Icon icon,
                  const QString& title) {
    // Exactly one box must have been shown, and it must offer only an OK button.
    QCOMPARE(hooks.messages.size(), std::size_t(1));
    const services::MessageRecord& box = hooks.messages[0];
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.title, title);
    QCOMPARE(box.buttons, services::Buttons::Ok);
}

// What the calls made while it lives write to standard error, as a terminal would show it.
class CapturedStandardError {
public:
    // stderr is flushed before fd 2 is redirected, so text already buffered goes to the old target
    // and not into the file. dup keeps the old fd so restore can put it back.
    CapturedStandardError() {
        if (!m_file.open())
            qFatal("no temporary file");
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStandardError() { restore(); }
    // restore runs first so that anything still buffered is flushed into the file and later output
    // goes back to the terminal. The file shares its offset with the duplicated fd 2, which leaves
    // it at the end, so seek(0) is needed before reading.
    QString text() {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    // m_saved is set back to -1 once restored, so the destructor's call after text() returns
    // straight away.
    void restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// The six statuses of a full opening, in order: network, system, scan. Tests drop the first when
// the network is already open, and take from index 3 for a director's network.
QStringList openingStatuses(const QString& name) {
    return {QStringLiteral("Opening ") + name + QStringLiteral(" network..."),
            QStringLiteral("Opening ") + name + QStringLiteral(" network... Done."),
            QStringLiteral("Opening ") + name + QStringLiteral(" system..."),
            QStringLiteral("Opening ") + name + QStringLiteral(" system... Done."),
            QStringLiteral("Scanning ") + name + QStringLiteral(" database..."),
            QStringLiteral("Scanning ") + name + QStringLiteral(" database... Done.")};
}
} // namespace

class TestNetworkOpener : public QObject {
    Q_OBJECT
private slots:
    // The list starts with a stale entry and the engineered mark starts visible, so the test also
    // proves that loading clears the list and hides the mark.
    void listsTheNetworksInOrderAndSelectsTheFirst() {
        Opening w;
        RecordingList list;
        list.names = {QStringLiteral("stale")};
        w.view.engineeredMarkVisible = true;
        w.opener.loadNetworkList(list);

        QCOMPARE(list.names, (QStringList{harbour, quay, QStringLiteral("Other Mode Net")}));
        QCOMPARE(list.selected, 0);
        QVERIFY(!w.view.engineeredMarkVisible);
        QCOMPARE(w.view.statusLog, (QStringList{QStringLiteral("Opening network list..."),
                                                QStringLiteral("Opening network list... Done.")}));
        QVERIFY(w.hooks.messages.empty());
    }

    // An empty fixture name gives a database with no networks, which the list step treats as
    // fatal: one Error box and one exit.
    void noNetworksEndsTheProcess() {
        Opening w{QString()};
        RecordingList list;
        QVERIFY_THROWS_EXCEPTION(services::ProcessExit, w.opener.loadNetworkList(list));

        QCOMPARE(w.view.status,
                 QStringLiteral("Opening in network list... No Zervo networks found in global database."));
        verifyOneBox(w.hooks,
                     QStringLiteral("No Zervo networks were found. Please make sure you have at least one "
                                    "network in the global Zervo database.\n\n") +
                         w.fixture.databasePath +
                         QStringLiteral(" holds no network; to import the sample network, run:\n  ") +
                         sampleImportCommand(w.fixture.databasePath),
                     services::Icon::Error, wizardTitle);
        QCOMPARE(w.hooks.exits.size(), std::size_t(1));
        QVERIFY(list.names.isEmpty());
    }

    // The box (a menu start shows nothing else) and standard error name the command that fills the
    // database with the sample network; pasted into a shell it does, also for a database whose name
    // needs quoting.
    void noNetworksHintImportsTheSample_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << QStringLiteral("network.db");
        QTest::newRow("blank and quote") << QStringLiteral("Bob's networks.db");
    }
    // Standard error must hold exactly two non-empty lines: the hint, then the command indented.
    // The command in the box must match it character for character.
    void noNetworksHintImportsTheSample() {
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        const QString path = importFixture(dir, QByteArray("{\"networks\": []}"), fileName);
        objectserver::ObjectServer server(path);
        BoxedOpeningView view;
        NetworkOpener opener(
            server, view, [] { return false; }, [] { return QString(); });
        services::TestHooks hooks;
        RecordingList list;
        CapturedStandardError standardError;
        QVERIFY_THROWS_EXCEPTION(services::ProcessExit, opener.loadNetworkList(list));
        const QStringList lines = standardError.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);

        QCOMPARE(hooks.messages.size(), std::size_t(1));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains(QStringLiteral("to import the sample network, run:")), qPrintable(lines[0]));
        const QString command = lines[1].trimmed();
        QCOMPARE(command, sampleImportCommand(path));
        QVERIFY2(hooks.messages[0].text.endsWith(QStringLiteral("\n\n") + path +
                                                 QStringLiteral(" holds no network; to import the sample "
                                                                "network, run:\n  ") +
                                                 command),
                 qPrintable(hooks.messages[0].text));
        // The server is closed before the shell command, which writes into the same database file,
        // runs.
        server.close();

        QProcess shell;
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        QVERIFY(shell.waitForFinished(60000));
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
        // Success is judged by the networks the imported sample leaves in the database, not only
        // by the exit code.
        QCOMPARE(objectserver::listNetworks(path), (QStringList{harbour, QStringLiteral("Riverside Warehouse")}));
    }

    void unreadableDatabaseEndsTheProcess_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a database") << QByteArray("just some text\n");
    }
    // A missing file and a file that is not a database both lead to the same message start, the
    // Error icon and exit status 1. The list is never filled.
    void unreadableDatabaseEndsTheProcess() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("global.db"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        objectserver::ObjectServer server(path);
        BoxedOpeningView view;
        NetworkOpener opener(
            server, view, [] { return false; }, [] { return QString(); });
        services::TestHooks hooks;
        RecordingList list;
        QVERIFY_THROWS_EXCEPTION(services::ProcessExit, opener.loadNetworkList(list));

        QCOMPARE(hooks.messages.size(), std::size_t(1));
        QVERIFY(
            hooks.messages[0].text.startsWith(QStringLiteral("Unable to open the global Zervo database.")));
        QCOMPARE(hooks.messages[0].icon, services::Icon::Error);
        QCOMPARE(hooks.messages[0].title, wizardTitle);
        QCOMPARE(hooks.exits, std::vector<int>{1});
        QVERIFY(list.names.isEmpty());
    }

    // A site server that cannot be opened: its reason first, not the file's text.
    void unreachableServerEndsTheProcessWithItsReason() {
        // Nothing listens on port 1 of the loopback address.
        const QString port = QStringLiteral("1");
        // Built from a server address rather than a file path. The message must start with
        // host:port/dbname taken from that address and must not fall back to the text about the
        // global database.
        objectserver::ObjectServer server(
            objectserver::ServerAddress{QStringLiteral("host=127.0.0.1 port=%1 dbname=plant").arg(port)},
            objectserver::siteServers());
        BoxedOpeningView view;
        NetworkOpener opener(
            server, view, [] { return false; }, [] { return QString(); });
        services::TestHooks hooks;
        RecordingList list;
        QVERIFY_THROWS_EXCEPTION(services::ProcessExit, opener.loadNetworkList(list));
        QCOMPARE(hooks.messages.size(), std::size_t(1));
        QVERIFY2(hooks.messages[0].text.startsWith(QStringLiteral("Cannot connect to the server 127.0.0.1:%1/plant: ")
                                                       .arg(port)),
                 qPrintable(hooks.messages[0].text));
        QVERIFY(!hooks.messages[0].text.contains(QStringLiteral("global Zervo database")));
        QCOMPARE(hooks.messages[0].title, wizardTitle);
        QCOMPARE(hooks.exits, std::vector<int>{1});
    }

    // On the first opening the OpeningSystem bar goes 0, 33, 66, 100, and the three scan bars are
    // reset to 0 first. A successful opening leaves step at -1, whereas the failures below leave
    // it at 1 or 0.
    void opensScansAndShowsEngineeredMode() {
        Opening w;
        QVERIFY(w.opener.openSelectedNetwork());

        QCOMPARE(w.view.statusLog, openingStatuses(harbour));
        QCOMPARE(w.view.barValues[Bar::OpeningSystem], (std::vector<int>{0, 33, 66, 100}));
        for (Bar bar : {Bar::Subsystems, Bar::Devices, Bar::NVs})
            QCOMPARE(w.view.barValues[bar].front(), 0);
        QVERIFY(w.view.engineeredMarkVisible);
        QVERIFY(w.isOpen(harbour));
        QVERIFY(w.server.networks().item(harbour).systems().item(1).isOpen());
        QCOMPARE(w.view.tree.nodes().front().fullPath, QStringLiteral("Building"));
        QVERIFY(w.hooks.messages.empty());
        QCOMPARE(w.view.step, -1);
    }

    // Coming back to the same network opens and closes nothing; a scan always starts on empty trees.
    void sameNetworkAgainClosesNothing() {
        // The node count after the second opening must equal the first, which shows the scan began
        // on an empty tree instead of adding to it. The logs are cleared so that only the second
        // opening's statuses and bar values are compared.
        Opening w;
        QVERIFY(w.opener.openSelectedNetwork());
        const std::size_t nodes = w.view.tree.nodes().size();
        w.view.statusLog.clear();
        w.view.barValues.clear();
        QVERIFY(w.opener.openSelectedNetwork());

        QStringList expected = openingStatuses(harbour);
        expected.removeFirst();
        QCOMPARE(w.view.statusLog, expected);
        // With the network already open, the bar skips 33: 0, 66, 100.
        QCOMPARE(w.view.barValues[Bar::OpeningSystem], (std::vector<int>{0, 66, 100}));
        QCOMPARE(w.view.tree.nodes().size(), nodes);
        QVERIFY(w.isOpen(harbour));
    }

    // Only quay's NV may remain in the tree, so nothing from the harbour scan is left over.
    void anotherNetworkClosesTheFirst() {
        Opening w;
        QVERIFY(w.opener.openSelectedNetwork());
        w.networkName = quay;
        QVERIFY(w.opener.openSelectedNetwork());
        QVERIFY(!w.isOpen(harbour));
        QVERIFY(w.isOpen(quay));
        QCOMPARE(w.view.tree.nvPaths(), QStringList{QStringLiteral("Store\\Door Sensor\\nvoDoor")});
    }

    // A network attached in another mode is used in that mode: no "E", no box, the opening goes on.
    void engineeredModeRefusedGoesOn() {
        // The mark starts visible so the test proves the refused mode hides it.
        Opening w;
        w.view.engineeredMarkVisible = true;
        w.networkName = QStringLiteral("Other Mode Net");
        QVERIFY(w.opener.openSelectedNetwork());
        QVERIFY(!w.view.engineeredMarkVisible);
        QVERIFY(w.hooks.messages.empty());
        QCOMPARE(w.view.tree.nvPaths(), QStringList{QStringLiteral("Yard\\Yard Light\\nviLamp")});
    }

    // A failed step is skipped and reported later, with the description of the last failure.
    void failureWhileOpeningReturnsToTheList() {
        // The expected description is fetched straight from the server for the same missing name,
        // so the box text follows the library's own wording. This box has no icon and a title of
        // its own, unlike the wizard's boxes.
        Opening w;
        w.networkName = QStringLiteral("No Such Network");
        QString description;
        try {
            w.server.networks().item(w.networkName);
        } catch (const objectserver::Error& error) {
            description = error.description();
        }
        QVERIFY(!description.isEmpty());

        QVERIFY(!w.opener.openSelectedNetwork());
        verifyOneBox(w.hooks, QStringLiteral("Zervo Error: ") + description, services::Icon::None,
                     QStringLiteral("Sketra7"));
        // Step 1 with Back and Next enabled is the return to the network list. The last status
        // shows the system step was still tried after the network failed.
        QCOMPARE(w.view.step, 1);
        QVERIFY(w.view.backEnabled && w.view.nextEnabled);
        QVERIFY(!w.view.engineeredMarkVisible);
        QCOMPARE(w.view.statusLog.last(), QStringLiteral("Opening No Such Network system..."));
        QVERIFY(w.view.tree.nodes().empty());
    }

    // The opener only tries after the holder has printed its line, so the system is held during
    // the attempt. Closing the holder's stdin afterwards lets it finish. The holder's process id
    // appears in the expected box text.
    void systemHeldByAnotherProcess() {
        Opening w;
        QProcess holder;
        holder.start(QStringLiteral(SKETRA_BIN_DIR "/systemholder"), {w.fixture.databasePath, harbour});
        QVERIFY(holder.waitForStarted());
        const qint64 holderPid = holder.processId();
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("opened"));

        const bool opened = w.opener.openSelectedNetwork();
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));

        QVERIFY(!opened);
        QCOMPARE(w.view.status, QStringLiteral("Opening Harbour Office system... Unable to open."));
        // The usual text, then the network and the program that holds it.
        verifyOneBox(w.hooks,
                     QStringLiteral("Unable to open network. Please make sure it is not opened by another "
                                    "Zervo application and that the Zervo database exists.\n\n"
                                    "The network 'Harbour Office' is opened by another application. "
                                    "It is held by systemholder (process %1).")
                         .arg(holderPid),
                     services::Icon::Warning, wizardTitle);
        QCOMPARE(w.view.step, 1);
        QVERIFY(w.view.backEnabled && w.view.nextEnabled);
        QVERIFY(w.view.tree.nodes().empty());
    }

    // quay has a subsystem but no Tavik device, so the Tavik location is refused with an
    // Information box. Step 0 and Next become enabled, while Back keeps its prior false state.
    // Then harbour passes with two Taviks.
    void tavikLocationWithoutTaviks() {
        Opening w;
        w.networkName = quay;
        w.view.tavikLocation = true;
        w.view.backEnabled = false;
        QVERIFY(!w.opener.openSelectedNetwork());

        QCOMPARE(w.view.tree.nodes().size(), std::size_t(1)); // the subsystem is there, no device
        verifyOneBox(w.hooks,
                     QStringLiteral("No Orvane Taviks were found in this network. Please select a network "
                                    "containing an Orvane Tavik and try again."),
                     services::Icon::Information, wizardTitle);
        QCOMPARE(w.view.step, 0);
        QVERIFY(w.view.nextEnabled);
        QVERIFY(!w.view.backEnabled);

        w.networkName = harbour;
        w.hooks.messages.clear();
        QVERIFY(w.opener.openSelectedNetwork());
        QCOMPARE(w.opener.treeScan().tavikCount(), 2);
        QVERIFY(w.hooks.messages.empty());
    }

    // A director's opening whose network cannot be fetched never scans: the Tavik count of the
    // scan before must not stand in for it.
    void failedFetchDoesNotKeepTheLastTavikCount() {
        // As director, the test itself opens the network and its first system, as the plug-in
        // would. A first successful scan sets the Tavik count to 2, which the failed fetch below
        // must reset to 0.
        Opening w(QStringLiteral("harbour.json"), true);
        w.view.tavikLocation = true;
        objectserver::Network network = w.server.networks().item(harbour);
        network.open();
        objectserver::System system = network.systems().item(1);
        system.open();
        QVERIFY(w.opener.openSelectedNetwork());
        QCOMPARE(w.opener.treeScan().tavikCount(), 2);

        w.networkName = QStringLiteral("No Such Network");
        QVERIFY(!w.opener.openSelectedNetwork());
        QCOMPARE(w.opener.treeScan().tavikCount(), 0);
        verifyOneBox(w.hooks,
                     QStringLiteral("No Orvane Taviks were found in this network. Please select a network "
                                    "containing an Orvane Tavik and try again."),
                     services::Icon::Information, wizardTitle);
        // The refusal again sends the wizard to step 0, and the tree stays empty because no scan
        // ran.
        QCOMPARE(w.view.step, 0);
        QVERIFY(w.view.tree.nodes().empty());
    }

    // The first plug-in object loads the window before its director names a network: nothing is
    // scanned and no status names an empty network.
    void directorWithoutNetworkYetScansNothing() {
        // With no name yet, loadNetworkList neither clears nor fills the list, writes no status
        // and shows no box.
        Opening w(QStringLiteral("harbour.json"), true);
        w.networkName.clear();
        RecordingList list;
        w.opener.loadNetworkList(list);
        QVERIFY(list.log.isEmpty());
        QVERIFY2(w.view.statusLog.isEmpty(), qPrintable(w.view.statusLog.join(QLatin1Char('|'))));
        QVERIFY(w.view.tree.nodes().empty());
        QVERIFY(w.hooks.messages.empty());
        // Once the plug-in has opened it, the director's Next scans it under its name.
        objectserver::Network network = w.server.networks().item(harbour);
        network.open();
        objectserver::System system = network.systems().item(1);
        system.open();
        w.networkName = harbour;
        // The same opener, once a name is set, scans through to its last status.
        QVERIFY(w.opener.openSelectedNetwork());
        QCOMPARE(w.view.statusLog.constLast(), QStringLiteral("Scanning Harbour Office database... Done."));
    }

    // A director's network was opened by the plug-in: the list stays empty, nothing is opened,
    // closed or reset, and the status starts at the system.
    void directorsNetwork() {
        // The network and system are opened outside the opener, as by the plug-in. The opener must
        // not close them or open quay.
        Opening w(QStringLiteral("harbour.json"), true);
        objectserver::Network network = w.server.networks().item(harbour);
        network.open();
        objectserver::System system = network.systems().item(1);
        system.open();
        RecordingList list;
        w.opener.loadNetworkList(list);

        QVERIFY(list.names.isEmpty());
        QVERIFY(list.log.isEmpty());
        QCOMPARE(w.view.statusLog, openingStatuses(harbour).mid(3));
        // Only the final 100 reaches the system bar, since the system was already open.
        QCOMPARE(w.view.barValues[Bar::OpeningSystem], std::vector<int>{100});
        QCOMPARE(w.view.barValues[Bar::Devices].front(), 33); // the scan's first value, no reset to 0
        QVERIFY(!w.view.engineeredMarkVisible);
        QVERIFY(w.hooks.messages.empty());
        QVERIFY(w.isOpen(harbour));
        QVERIFY(!w.isOpen(quay));
        QCOMPARE(w.view.tree.nodes().front().fullPath, QStringLiteral("Building"));
    }
};

// Runs the test slots under a QCoreApplication, without widgets.
QTEST_GUILESS_MAIN(TestNetworkOpener)
#include "tst_networkopener.moc"
