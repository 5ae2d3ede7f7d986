// Leaving the program: the exit question, EndPlugIn's closing of what the plug-in opened, and
// the unload of every window with the wizard.

#include <QCloseEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "checktreeview.h"
#include "fhtmloutput.h"
#include "fprogress.h"
#include "frmabout.h"
#include "frmtreefloat.h"
#include "networkgenerator.h"
#include "wizardfixture.h"

// Registers services::Answer so that it can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(services::Answer)

namespace {
// Every other window of the program, loaded and shown.
struct OtherWindows {
    // showAbout creates the About box, which the window then hands out as a pointer; the other
    // three are reached through accessors that return references, and are shown here.
    explicit OtherWindows(fMain& window) {
        window.showAbout();
        about = window.aboutBox();
        progress = &window.progressWindow();
        floating = &window.treeFloat();
        output = &window.outputWindow();
        for (QWidget* other : {static_cast<QWidget*>(progress), static_cast<QWidget*>(floating),
                               static_cast<QWidget*>(output)})
            other->show();
    }
    // Each QPointer turns null only once its window has been deleted, so a hidden window does not
    // count as gone.
    bool allGone() const {
        return about.isNull() && progress.isNull() && floating.isNull() && output.isNull();
    }

    QPointer<frmAbout> about;
    QPointer<fProgress> progress;
    QPointer<FrmTreeFloat> floating;
    QPointer<fHTMLOutput> output;
};
} // namespace

class TestShutdown : public QObject {
    Q_OBJECT
private slots:
    void exitQuestion_data();
    void exitQuestion();
    void endPlugInClosesEverything_data();
    void endPlugInClosesEverything();
    void closeBoxUnloadsEveryWindow();
    void closeBoxDuringScan();
    void closeBoxDuringSaveAs();
    void closingOutputWindowAsksToExit_data();
    void closingOutputWindowAsksToExit();
};

void TestShutdown::exitQuestion_data() {
    QTest::addColumn<int>("directors");
    QTest::addColumn<services::Answer>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("exits");
    // With no director there is no question at all and the program ends.
    QTest::newRow("no director") << 0 << services::Answer::No << QString() << true;
    // The singular and plural wordings differ in more than the number, so both are checked.
    const QString one = QStringLiteral("A director is using this plug-in.  Exiting may cause the director to "
                                       "experience errors.  Are you sure that you want to exit?");
    const QString many =
        QStringLiteral("There are %1 directors using this plug-in.  Exiting may cause the "
                       "directors to experience errors.  Are you sure that you want to exit?");
    QTest::newRow("one, No") << 1 << services::Answer::No << one << false;
    QTest::newRow("one, Yes") << 1 << services::Answer::Yes << one << true;
    QTest::newRow("two, Yes") << 2 << services::Answer::Yes << many.arg(2) << true;
    QTest::newRow("twelve, No") << 12 << services::Answer::No << many.arg(12) << false;
}

void TestShutdown::exitQuestion() {
    QFETCH(int, directors);
    QFETCH(services::Answer, answer);
    QFETCH(QString, question);
    QFETCH(bool, exits);
    WizardFixture f;
    f.window->load();
    f.window->show();
    f.state.directorCount = directors;
    // The queued answer is what the recorded message box returns to the question.
    f.hooks.answers.push_back(answer);

    // The recorded exit throws ProcessExit, so a path that exits must be caught here.
    if (exits)
        QVERIFY_THROWS_EXCEPTION(services::ProcessExit, f.window->cmdExit_Click());
    else
        f.window->cmdExit_Click();

    if (question.isEmpty()) {
        QVERIFY(f.hooks.messages.empty());
    } else {
        QCOMPARE(f.hooks.messages.size(), size_t(1));
        const services::MessageRecord& box = f.hooks.messages.front();
        QCOMPARE(box.text, question);
        QCOMPARE(box.title, QStringLiteral("Kalvex Orvane Sketra Utility"));
        QCOMPARE(box.icon, services::Icon::None);
        QCOMPARE(box.buttons, services::Buttons::YesNo);
        QCOMPARE(box.defaultAnswer, services::Answer::No);
    }
    // An exit is recorded with status 0; refusing records none and the main window stays up.
    QCOMPARE(f.hooks.exits, exits ? std::vector<int>{0} : std::vector<int>{});
    QCOMPARE(f.window->isVisible(), !exits);
    // Asking does not change the director count.
    QCOMPARE(f.state.directorCount, directors);
}

void TestShutdown::endPlugInClosesEverything_data() {
    QTest::addColumn<bool>("serverBound");
    QTest::newRow("plug-in object bound the server") << true;
    // Without a plug-in object the server step fails and is skipped; the rest still runs.
    QTest::newRow("no server reference") << false;
}

void TestShutdown::endPlugInClosesEverything() {
    QFETCH(bool, serverBound);
    WizardFixture f(true);
    objectserver::ObjectServer& server = f.window->objectServer();
    server.open();
    const objectserver::Network network = server.networks().item(QStringLiteral("Plant"));
    const objectserver::System system = network.systems().item(1);
    // Without the reference, EndPlugIn's server step cannot reach the server, which is why the
    // server is expected to stay open in that row.
    f.state.objectServer = serverBound ? &server : nullptr;
    f.state.openNetwork = network;
    f.state.openNetwork->open();
    f.state.openSystem = system;
    f.state.openSystem->open();
    f.state.networkName = QStringLiteral("Plant");
    f.state.serverOpened = f.state.networkOpened = true;
    f.window->load();
    f.window->show();
    const OtherWindows others(*f.window);
    QSignalSpy unloaded(f.window.get(), &fMain::unloaded);

    // EndPlugIn closes the system and network the plug-in opened, clears their state, unloads
    // every window once and exits with status 0, with the busy pointer off at the end.
    QVERIFY_THROWS_EXCEPTION(services::ProcessExit, f.window->EndPlugIn());
    QVERIFY(!system.isOpen());
    QVERIFY(!network.isOpen());
    QCOMPARE(server.isOpen(), !serverBound);
    QVERIFY(!f.state.openSystem && !f.state.openNetwork);
    QVERIFY(!f.state.serverOpened && !f.state.networkOpened);
    QVERIFY(others.allGone());
    QVERIFY(!f.window->isVisible());
    QCOMPARE(unloaded.count(), 1);
    QCOMPARE(f.hooks.exits, std::vector<int>{0});
    QVERIFY(!services::busyPointerShown());
}

void TestShutdown::closeBoxUnloadsEveryWindow() {
    WizardFixture f;
    f.window->load();
    f.window->show();
    const OtherWindows others(*f.window);
    QSignalSpy unloaded(f.window.get(), &fMain::unloaded);

    // close() returning true means the window accepted the close; the other windows go with it and
    // unloaded fires exactly once.
    QVERIFY(f.window->close());
    QVERIFY(others.allGone());
    QCOMPARE(unloaded.count(), 1);
    // Neither the question nor EndPlugIn.
    QVERIFY(f.hooks.messages.empty());
    QVERIFY(f.hooks.exits.empty());
}

// The close box clicked while the scan lets events run: the scan finishes into trees that are
// still there, and the other windows go once it is over.
void TestShutdown::closeBoxDuringScan() {
    WizardFixture f;
    // A generated network large enough that the scan is still running when its device bar first
    // moves.
    objectserver::GenerateOptions big;
    big.name = QStringLiteral("Big");
    big.subsystems = 4;
    big.devices = 200;
    big.nvs = 20;
    QVERIFY(objectserver::generateNetwork(f.databasePath, big).ok);
    f.window->load();
    f.window->show();
    QSignalSpy unloaded(f.window.get(), &fMain::unloaded);
    auto* devices = f.window->findChild<QProgressBar*>(QStringLiteral("barDevices"));
    QMetaObject::Connection once;
    // The close is queued from the first device progress, and the connection drops itself so that
    // later progress does not queue it again; it then runs inside the events the scan lets
    // through.
    once = connect(devices, &QProgressBar::valueChanged, f.window.get(), [&] {
        disconnect(once);
        QTimer::singleShot(0, f.window.get(), [&f] { f.window->close(); });
    });
    f.window->cmdNext_Click();
    // The third network row is chosen; the next click starts the scan, and the close has already
    // run by the time that click returns.
    f.window->findChild<QListWidget*>(QStringLiteral("lstNetworks"))->setCurrentRow(2);
    f.window->cmdNext_Click();
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(!f.window->isVisible());
    // The floating tree window is removed only later, so QTRY lets events run until it is no
    // longer loaded.
    QTRY_VERIFY(!f.window->treeFloatIfLoaded());
}

// The close box, reached while Save As writes the page, takes the output window only once the
// page is written: the save neither runs on in a deleted window nor loses the file.
void TestShutdown::closeBoxDuringSaveAs() {
    WizardFixture f;
    f.window->load();
    f.window->show();
    f.window->cmdNext_Click();
    f.child<QListWidget>("lstNetworks")->setCurrentRow(0);
    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    auto* tree = f.child<CheckTreeView>("tvwZervoNetwork");
    // Node numbers run from 1 to nodeCount; every leaf is ticked and its nodeCheck signal is
    // emitted by hand, which is what puts its path into the verified list.
    for (int node = 1; node <= tree->nodeCount(); ++node) {
        if (tree->childCount(node) == 0) {
            tree->setChecked(node, true);
            emit tree->nodeCheck(node);
        }
    }
    QVERIFY(!f.window->verifiedNVs().isEmpty());
    // Two more steps and Finish build the page and show the output window.
    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    f.window->cmdFinish_Click();
    QPointer<fHTMLOutput> output = f.window->outputWindowIfLoaded();
    QVERIFY(output && output->isVisible());

    const QString saved = f.dir.filePath(QStringLiteral("saved.html"));
    // The queued file name is what the recorded save dialog returns.
    f.hooks.fileNames.push_back(saved);
    QSignalSpy unloaded(f.window.get(), &fMain::unloaded);
    // The close is queued before the click, so it is reached from the events the save lets run
    // while it writes.
    QTimer::singleShot(0, f.window.get(), [&f] { f.window->close(); });
    auto* saveAs = output->findChild<QPushButton*>(QStringLiteral("cmdSaveAs"));
    QVERIFY(saveAs);
    QTest::mouseClick(saveAs, Qt::LeftButton);

    QCOMPARE(unloaded.count(), 1);
    QVERIFY(output.isNull());
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The whole page was written with CRLF line ends, from the opening tag to the closing tag and
    // its blank line.
    QVERIFY(bytes.startsWith("<HTML>\r\n"));
    QVERIFY(bytes.endsWith("</HTML>\r\n\r\n"));
    // No error box was shown during the save.
    QVERIFY(f.hooks.messages.empty());
}

void TestShutdown::closingOutputWindowAsksToExit_data() {
    QTest::addColumn<int>("directors");
    QTest::newRow("no director: ends") << 0;
    QTest::newRow("a director, No: both windows hidden") << 1;
}

void TestShutdown::closingOutputWindowAsksToExit() {
    QFETCH(int, directors);
    WizardFixture f;
    f.window->load();
    f.state.directorCount = directors;
    // The No answer is used only when a director makes the window ask.
    f.hooks.answers.push_back(services::Answer::No);
    QPointer<fHTMLOutput> output = &f.window->outputWindow();
    output->show();
    if (directors == 0) {
        // The recorded exit throws. QWidget::close() is left out here: its frames in QtWidgets are
        // built without exception support, so a throw through them is not unwound (the guard it
        // holds leaked, and the widget stayed "closing"). The window's own event handling is what
        // is under test, and it is reached directly.
        QCloseEvent closing;
        QVERIFY_THROWS_EXCEPTION(services::ProcessExit,
                                 static_cast<QObject*>(output.data())->event(&closing));
        QCOMPARE(f.hooks.exits, std::vector<int>{0});
        return;
    }
    // With a director, No keeps the program running, yet both the output window and the main
    // window end up hidden.
    output->close();
    QVERIFY(f.hooks.exits.empty());
    QCOMPARE(f.hooks.messages.size(), size_t(1));
    // The output window may already be deleted, so either outcome passes.
    QVERIFY(!output || !output->isVisible());
    QVERIFY(!f.window->isVisible());
}

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
