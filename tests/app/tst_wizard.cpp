// The wizard's step machine: every forward and backward move with its page and button states,
// stand-alone and for a director, on a real network database.

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

#include "checktreeview.h"
#include "fhtmloutput.h"
#include "fregisterplugin.h"
#include "frmabout.h"
#include "frmtreefloat.h"
#include "networkgenerator.h"
#include "sendtodevice.h"
#include "slicedwork.h"
#include "slicing.h"
#include "treefindbar.h"
#include "twips.h"
#include "verifiednvlist.h"
#include "webtag.h"
#include "wizardfixture.h"

namespace {

struct Expected {
    int step;
    bool back, next, finish, floatShown;
};

// The page shown is always the page of the step; the buttons as the step machine left them.
void expectState(WizardFixture& f, const Expected& e, int line) {
    const auto where = [line](const char* what, int value = 0) {
        return QByteArray("at line " + QByteArray::number(line) + ": " + what + " " +
                          QByteArray::number(value));
    };
    QVERIFY2(f.state.wizardStep == e.step, where("step", f.state.wizardStep).constData());
    QVERIFY2(f.window->currentPage() == e.step, where("page", f.window->currentPage()).constData());
    QVERIFY2(f.child<QPushButton>("cmdBack")->isEnabled() == e.back, where("cmdBack").constData());
    QVERIFY2(f.child<QPushButton>("cmdNext")->isEnabled() == e.next, where("cmdNext").constData());
    QVERIFY2(f.child<QPushButton>("cmdFinish")->isEnabled() == e.finish, where("cmdFinish").constData());
    QVERIFY2(!f.child<QPushButton>("cmdFloat")->isHidden() == e.floatShown, where("cmdFloat").constData());
}
#define EXPECT(...)                                                                                          \
    do {                                                                                                     \
        expectState(f, Expected{__VA_ARGS__}, __LINE__);                                                     \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

// The first node, in the order the scan added them, with this text (0 when none has it).
int nodeWithText(CheckTreeView* tree, const QString& text) {
    for (int node = 1; node <= tree->nodeCount(); ++node) {
        if (tree->text(node) == text)
            return node;
    }
    return 0;
}

// A tick made by the user: the check box changes and the tree reports it.
void userTick(CheckTreeView* tree, const QString& text, bool checked = true) {
    const int node = nodeWithText(tree, text);
    QVERIFY2(node, qPrintable(text));
    tree->setChecked(node, checked);
    emit tree->nodeCheck(node);
}

void loadAndShow(WizardFixture& f) {
    f.window->load();
    f.window->show();
}

} // namespace

class TestWizard : public QObject {
    Q_OBJECT
private slots:
    void loadCentresAndActivationFixesSize();
    void largerWindowGrowsTreeAndLists();
    void everyWindowCarriesTheIcon();
    void standAloneForwardAndBack();
    void backFromOpeningHidesEngineeredMark();
    void verifiedListEmptiedOnlyEnteringTreePage();
    void verifiedCountInStatusBar();
    void tickAllMatchesShowsProgress();
    void clickAndKeysInListPreview();
    void nextWithEmptyListStays();
    void floatedTreeComesBackOnNextAndBack();
    void directorRunSkipsNetworkList();
    void noTavikReturnsToOptions();
    void lockedSystemReturnsToNetworkList();
    void backIgnoredAtStepZero();
    void pauseRunsQueuedEvents();
    void pictureOpensOneAboutBox();
    void captionsFit();
    void escapePressesPlugin();
    void registrationWindowKeysOverTheWizard();
    void finishClosesRegistrationWindow();
    void keysNeverTurnThePage_data();
    void keysNeverTurnThePage();
    void serverEventRepaintsActiveWindow();
};

void TestWizard::loadCentresAndActivationFixesSize() {
    WizardFixture f;
    f.window->load();
    const QRect screen = f.window->screen()->geometry();
    QCOMPARE(f.window->frameGeometry().center().x() / 2, screen.center().x() / 2);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Orvane Sketra Utility 7.0"));
    f.window->show();

    // Smaller than its outer size of 6930 x 4005 twips, activation gives it that size again.
    f.window->setFixedSize(twips::toPixelsX(3000), twips::toPixelsY(2000));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(f.window.get(), &activate);
    const QSize outer = f.window->frameGeometry().size();
    QCOMPARE(outer, QSize(twips::toPixelsX(6930), twips::toPixelsY(4005)));
    QVERIFY(qAbs(twips::fromPixelsX(outer.width()) - 6930) <= 15);
    QVERIFY(qAbs(twips::fromPixelsY(outer.height()) - 4005) <= 15);
    // The status bar sits along the bottom.
    QCOMPARE(f.child<QStatusBar>("barStatusMsg")->geometry().bottom(), f.window->height() - 1);
    // That size is the least one, not the only one.
    QCOMPARE(f.window->minimumSize(), f.window->size());
    QVERIFY(f.window->maximumWidth() > f.window->width() && f.window->maximumHeight() > f.window->height());
}

// Made larger, the wizard gives the room to the tree and the lists (the tree shows more rows, the
// verified list whole paths); the buttons keep to the bottom right and the status bar to the
// bottom; activation keeps the user's size. Back at the least size everything is where it was.
void TestWizard::largerWindowGrowsTreeAndLists() {
    WizardFixture f;
    loadAndShow(f);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(f.window.get(), &activate);
    const QSize least = f.window->size();
    const char* const grown[] = {"lstNetworks", "tvwZervoNetwork", "lstVerifiedNVs", "tabWizardUI", "Frame3"};
    const char* const kept[] = {"cmdPlugin", "cmdNext", "cmdFinish", "txtCurrentWebTag", "barNVs", "cmdFloat"};
    QMap<QByteArray, QRect> before;
    for (const char* name : grown)
        before[name] = f.child<QWidget>(name)->geometry();
    for (const char* name : kept)
        before[name] = f.child<QWidget>(name)->geometry();
    // A right edge or bottom edge as a distance from the window's.
    const auto fromRight = [&](const char* name) { return f.window->width() - f.child<QWidget>(name)->geometry().right(); };
    const auto fromBottom = [&](const char* name) { return f.window->height() - f.child<QWidget>(name)->geometry().bottom(); };
    const int nextRight = fromRight("cmdNext"), nextBottom = fromBottom("cmdNext");
    const int tagBottom = fromBottom("txtCurrentWebTag"), floatRight = fromRight("cmdFloat");

    const QSize larger = least + QSize(300, 200);
    f.window->resize(larger);
    QApplication::sendEvent(f.window.get(), &activate);
    QCOMPARE(f.window->size(), larger);
    for (const char* name : grown) {
        const QRect now = f.child<QWidget>(name)->geometry();
        QCOMPARE(now.topLeft(), before[name].topLeft());
        QCOMPARE(now.size(), before[name].size() + QSize(300, 200));
    }
    QCOMPARE(fromRight("cmdNext"), nextRight);
    QCOMPARE(fromBottom("cmdNext"), nextBottom);
    QCOMPARE(fromBottom("txtCurrentWebTag"), tagBottom);
    QCOMPARE(fromRight("cmdFloat"), floatRight);
    QCOMPARE(f.child<QWidget>("barNVs")->width(), before["barNVs"].width() + 300);
    QCOMPARE(f.child<QStatusBar>("barStatusMsg")->geometry().bottom(), f.window->height() - 1);
    QCOMPARE(f.child<QStatusBar>("barStatusMsg")->width(), f.window->width());

    f.window->resize(least);
    for (const char* name : grown)
        QCOMPARE(f.child<QWidget>(name)->geometry(), before[name]);
    for (const char* name : kept)
        QCOMPARE(f.child<QWidget>(name)->geometry(), before[name]);
}

// One icon for the program: the wizard, the output window, its Save dialog and the message boxes.
void TestWizard::everyWindowCarriesTheIcon() {
    WizardFixture f;
    const QImage icon = QIcon(QStringLiteral(":/sketra/icon.png")).pixmap(32).toImage();
    QVERIFY(!icon.isNull());
    fHTMLOutput& output = f.window->outputWindow();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok, &output);
    QFileDialog dialog(&output, QStringLiteral("Save As..."));
    QWidget* const windows[] = {f.window.get(), &output, &box, &dialog,
                                &f.window->registrationWindow(), &f.window->treeFloat()};
    for (QWidget* window : windows)
        QVERIFY2(window->windowIcon().pixmap(32).toImage() == icon, window->metaObject()->className());
}

void TestWizard::standAloneForwardAndBack() {
    WizardFixture f;
    loadAndShow(f);
    EXPECT(0, false, true, false, false);

    f.window->cmdNext_Click();
    EXPECT(1, true, true, false, false);

    f.child<QListWidget>("lstNetworks")->setCurrentRow(0);
    f.window->cmdNext_Click();
    EXPECT(2, true, true, false, false);
    QCOMPARE(f.state.chosenNetworkIndex, 0);
    QCOMPARE(f.window->statusText(), QStringLiteral("Scanning Plant database... Done."));
    QCOMPARE(f.child<QProgressBar>("barOpeningSystem")->value(), 100);
    for (const char* bar : {"barSubsystems", "barDevices", "barNVs"})
        QCOMPARE(f.child<QProgressBar>(bar)->value(), 100);
    QCOMPARE(f.child<QLabel>("lblSubsystems")->text(), QStringLiteral("Processing subsystem: Hall"));
    QCOMPARE(f.child<QLabel>("lblDevices")->text(), QStringLiteral("Processing device: Pump"));

    f.window->cmdNext_Click();
    EXPECT(3, true, true, false, true);
    QCOMPARE(f.window->focusWidget(), f.child<QPushButton>("cmdDummyFocus"));

    userTick(f.child<CheckTreeView>("tvwZervoNetwork"), QStringLiteral("Gateway"));
    QCOMPARE(f.window->verifiedNVs(), QStringList({QStringLiteral("Hall\\Gateway\\nviSetpoint"),
                                                   QStringLiteral("Hall\\Gateway\\nvoTemp")}));

    f.window->cmdNext_Click();
    EXPECT(4, true, true, false, false);
    // The first entry is selected and its tag previewed, text and tooltip alike.
    auto* tag = f.child<QLineEdit>("txtCurrentWebTag");
    QCOMPARE(f.child<VerifiedNvList>("lstVerifiedNVs")->currentRow(), 0);
    QVERIFY(!tag->text().isEmpty());
    QCOMPARE(tag->toolTip(), tag->text());
    QVERIFY(tag->isReadOnly());

    f.window->cmdNext_Click();
    EXPECT(5, true, false, true, false);
    QCOMPARE(f.window->statusText(), QStringLiteral("Generating HTML for webpage... Done."));
    fHTMLOutput* output = f.window->outputWindowIfLoaded();
    QVERIFY(output && !output->isVisible());
    QVERIFY(output->pageText().contains(QStringLiteral("nviSetpoint")));
    for (const char* bar : {"barGetNvInfoProgress", "barInputNVs", "barOutputNVs", "barBuildingStrings"})
        QCOMPARE(f.child<QProgressBar>(bar)->value(), 100);
    // The page the wizard made checks against the network it holds open: nothing holds it back
    // from a device.
    output->cmdSendToDevice_Click();
    QVERIFY(output->sendDialog());
    QCOMPARE(output->sendDialog()->page().refusal, QString());
    QVERIFY(output->sendDialog()->page().bytes.contains("nviSetpoint"));
    delete output->sendDialog();

    // Step 5: Next does nothing.
    f.window->cmdNext_Click();
    EXPECT(5, true, false, true, false);

    f.window->cmdFinish_Click();
    QVERIFY(!f.window->isVisible());
    QVERIFY(output->isVisible());

    // The output window's Back returns to the verification page.
    output->cmdBack_Click();
    QVERIFY(f.window->isVisible() && !output->isVisible());
    EXPECT(4, true, true, false, false);

    f.window->cmdNext_Click();
    EXPECT(5, true, false, true, false);
    // Back from 5 keeps Finish enabled.
    f.window->cmdBack_Click();
    EXPECT(4, true, true, true, false);
    f.window->cmdBack_Click();
    EXPECT(3, true, true, true, true);
    QCOMPARE(f.window->focusWidget(), f.child<QPushButton>("cmdDummyFocus"));
    // From the tree page Back skips the opening page. Back never hides Float: it stays on its
    // page, which is not shown.
    f.window->cmdBack_Click();
    EXPECT(1, true, true, true, true);
    f.window->cmdBack_Click();
    EXPECT(0, false, true, true, true);
    QCOMPARE(f.window->statusText(), QString());
    QVERIFY(f.hooks.messages.empty());
}

void TestWizard::backFromOpeningHidesEngineeredMark() {
    WizardFixture f;
    loadAndShow(f);
    auto* mark = f.child<QLabel>("lblAreWeInEngineeredMode");
    QCOMPARE(mark->text(), QStringLiteral("E"));
    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    QVERIFY(!mark->isHidden());
    f.window->cmdBack_Click();
    EXPECT(1, true, true, false, false);
    QVERIFY(mark->isHidden());
}

void TestWizard::verifiedListEmptiedOnlyEnteringTreePage() {
    WizardFixture f;
    loadAndShow(f);
    for (int i = 0; i < 3; ++i)
        f.window->cmdNext_Click();
    userTick(f.child<CheckTreeView>("tvwZervoNetwork"), QStringLiteral("nvoFlow"));
    f.window->cmdNext_Click();
    auto* tag = f.child<QLineEdit>("txtCurrentWebTag");
    QVERIFY(!tag->text().isEmpty());

    // 4 -> 3 -> 4 keeps the list.
    f.window->cmdBack_Click();
    f.window->cmdNext_Click();
    EXPECT(4, true, true, false, false);
    QCOMPARE(f.window->verifiedNVs(), QStringList{QStringLiteral("Hall\\Pump\\nvoFlow")});

    // Going round through the opening again empties list and preview on the way into step 3.
    f.window->cmdBack_Click();
    f.window->cmdBack_Click();
    EXPECT(1, true, true, false, true);
    f.window->cmdNext_Click();
    EXPECT(2, true, true, false, false);
    QCOMPARE(f.window->verifiedNVs().size(), 1);
    f.window->cmdNext_Click();
    EXPECT(3, true, true, false, true);
    QVERIFY(f.window->verifiedNVs().isEmpty());
    QVERIFY(tag->text().isEmpty() && tag->toolTip().isEmpty());
}

void TestWizard::verifiedCountInStatusBar() {
    WizardFixture f;
    loadAndShow(f);
    for (int i = 0; i < 3; ++i)
        f.window->cmdNext_Click();
    // Entering the tree page empties a list that is empty already: the opening's text stays.
    QCOMPARE(f.window->statusText(), QStringLiteral("Scanning Plant database... Done."));
    auto* tree = f.child<CheckTreeView>("tvwZervoNetwork");
    userTick(tree, QStringLiteral("nvoFlow"));
    QCOMPARE(f.window->statusText(), QStringLiteral("Verified list: 1 NV"));
    userTick(tree, QStringLiteral("Gateway"));
    QCOMPARE(f.window->statusText(), QStringLiteral("Verified list: 3 NVs"));

    // Only a change of the number is told.
    f.window->setStatus(QStringLiteral("elsewhere"));
    userTick(tree, QStringLiteral("nvoFlow"));
    QCOMPARE(f.window->verifiedNVs().size(), 3);
    QCOMPARE(f.window->statusText(), QStringLiteral("elsewhere"));

    userTick(tree, QStringLiteral("Gateway"), false);
    QCOMPARE(f.window->statusText(), QStringLiteral("Verified list: 1 NV"));

    // Round through the opening again: the list is emptied on the way into the tree page.
    f.window->cmdBack_Click();
    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    EXPECT(3, true, true, false, true);
    QVERIFY(f.window->verifiedNVs().isEmpty());
    QCOMPARE(f.window->statusText(), QStringLiteral("Verified list: 0 NVs"));
}

// "Tick all matches" of many devices: the status bar tells how far the ticks are and what the list
// is doing, under the busy pointer, and ends with the list's count.
void TestWizard::tickAllMatchesShowsProgress() {
    WizardFixture f;
    objectserver::GenerateOptions options;
    options.name = QStringLiteral("Generated");
    options.subsystems = 10;
    options.devices = 40;
    options.objects = 4;
    options.nvs = 32;
    options.tavikEvery = 10;
    QVERIFY(objectserver::generateNetwork(f.databasePath, options).ok);
    loadAndShow(f);
    f.window->cmdNext_Click();
    auto* networks = f.child<QListWidget>("lstNetworks");
    const QList<QListWidgetItem*> found = networks->findItems(options.name, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    networks->setCurrentItem(found.first());
    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    QCOMPARE(f.window->currentPage(), 3);
    auto* tree = f.child<CheckTreeView>("tvwZervoNetwork");
    tree->openFindBar();
    tree->find(QStringLiteral("Controller"));
    QCOMPARE(tree->matches().size(), size_t(400));

    selection::setSliceMilliseconds(0);
    const auto restore = qScopeGuard([] { selection::setSliceMilliseconds(services::SlicedWork::defaultSliceMs); });
    QStringList shown;
    bool busy = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        busy = busy || services::busyPointerShown();
        if (shown.isEmpty() || shown.constLast() != f.window->statusText())
            shown.append(f.window->statusText());
    });
    watch.start(0);
    QTest::mouseClick(tree->findBar()->findChild<QPushButton*>(QStringLiteral("cmdTickAllMatches")), Qt::LeftButton);
    watch.stop();

    QVERIFY(busy);
    QVERIFY(!services::busyPointerShown());
    QVERIFY2(shown.filter(QRegularExpression(QStringLiteral("^Ticking the matches: \\d+%$"))).size() > 1,
             qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY2(shown.contains(QStringLiteral("Verified list: adding 25,600 NVs...")), qPrintable(shown.join(QLatin1Char('|'))));
    QCOMPARE(f.window->verifiedNVs().size(), 25600);
    QCOMPARE(f.window->statusText(), QStringLiteral("Verified list: 25,600 NVs"));

    // Again, with nothing new to list: the progress still gives way to the count.
    QTest::mouseClick(tree->findBar()->findChild<QPushButton*>(QStringLiteral("cmdTickAllMatches")), Qt::LeftButton);
    QCOMPARE(f.window->statusText(), QStringLiteral("Verified list: 25,600 NVs"));
}

void TestWizard::clickAndKeysInListPreview() {
    WizardFixture f;
    loadAndShow(f);
    QApplication::setActiveWindow(f.window.get());
    for (int i = 0; i < 3; ++i)
        f.window->cmdNext_Click();
    userTick(f.child<CheckTreeView>("tvwZervoNetwork"), QStringLiteral("Gateway"));
    f.window->cmdNext_Click();
    auto* list = f.child<VerifiedNvList>("lstVerifiedNVs");
    auto* tag = f.child<QLineEdit>("txtCurrentWebTag");
    const auto expected = [&f](const QString& path) {
        return webpage::previewTag(f.window->objectServer(), QStringLiteral("Plant"), true, path);
    };
    QCOMPARE(tag->text(), expected(list->text(0)));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center());
    QCOMPARE(tag->text(), expected(list->text(1)));
    QVERIFY(tag->text() != expected(list->text(0)));
    QCOMPARE(tag->toolTip(), tag->text());

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(tag->text(), expected(list->text(0)));
}

void TestWizard::nextWithEmptyListStays() {
    WizardFixture f;
    loadAndShow(f);
    for (int i = 0; i < 4; ++i)
        f.window->cmdNext_Click();
    EXPECT(4, true, true, false, false);
    f.window->cmdNext_Click();
    EXPECT(4, true, true, false, false);
    QCOMPARE(f.hooks.messages.size(), size_t(1));
    const services::MessageRecord& box = f.hooks.messages.front();
    QCOMPARE(box.text,
             QStringLiteral("Please select a subsystem, device, or Corlex object with at least one network "
                            "variable."));
    QCOMPARE(box.icon, services::Icon::Error);
    QCOMPARE(box.title, QStringLiteral("Orvane Sketra Utility"));
    QCOMPARE(box.buttons, services::Buttons::Ok);
    QVERIFY(!f.window->outputWindowIfLoaded());
}

void TestWizard::floatedTreeComesBackOnNextAndBack() {
    WizardFixture f;
    loadAndShow(f);
    for (int i = 0; i < 3; ++i)
        f.window->cmdNext_Click();
    auto* mainTree = f.child<CheckTreeView>("tvwZervoNetwork");
    f.child<QPushButton>("cmdFloat")->click();
    FrmTreeFloat* floating = f.window->treeFloatIfLoaded();
    QVERIFY(floating && floating->isVisible());
    QVERIFY(mainTree->isHidden());

    // A tick in the floating tree reaches the one list at once.
    userTick(floating->tree(), QStringLiteral("nviSetpoint"));
    QCOMPARE(f.window->verifiedNVs(), QStringList{QStringLiteral("Hall\\Gateway\\nviSetpoint")});

    f.window->cmdNext_Click();
    EXPECT(4, true, true, false, false);
    QVERIFY(!floating->isVisible());
    QVERIFY(!mainTree->isHidden());
    QVERIFY(mainTree->isChecked(nodeWithText(mainTree, QStringLiteral("nviSetpoint"))));
    QCOMPARE(f.window->verifiedNVs(), QStringList{QStringLiteral("Hall\\Gateway\\nviSetpoint")});

    // Back from a floated tree docks it and lands on the network list.
    f.window->cmdBack_Click();
    f.child<QPushButton>("cmdFloat")->click();
    userTick(floating->tree(), QStringLiteral("nvoFlow"));
    f.window->cmdBack_Click();
    EXPECT(1, true, true, false, true);
    QVERIFY(!floating->isVisible());
    QVERIFY(!mainTree->isHidden());
    QVERIFY(mainTree->isChecked(nodeWithText(mainTree, QStringLiteral("nvoFlow"))));
}

void TestWizard::directorRunSkipsNetworkList() {
    WizardFixture f(true);
    // What the director's plug-in object did before the wizard loaded: open its network.
    objectserver::ObjectServer& server = f.window->objectServer();
    server.open();
    f.state.objectServer = &server;
    f.state.openNetwork = server.networks().item(QStringLiteral("Plant"));
    f.state.openNetwork->open();
    f.state.openSystem = f.state.openNetwork->systems().item(1);
    f.state.openSystem->open();
    f.state.networkName = QStringLiteral("Plant");
    loadAndShow(f);
    QCOMPARE(f.child<QListWidget>("lstNetworks")->count(), 0);
    QCOMPARE(f.window->currentNetworkName(), QStringLiteral("Plant"));
    EXPECT(0, false, true, false, false);

    // Next on the options page opens the director's network straight away.
    f.window->cmdNext_Click();
    EXPECT(2, true, true, false, false);
    QCOMPARE(f.state.chosenNetworkIndex, -1);
    QCOMPARE(f.window->currentNetworkName(), QStringLiteral("Plant"));
    QVERIFY(f.child<CheckTreeView>("tvwZervoNetwork")->nodeCount() > 0);

    f.window->cmdBack_Click();
    EXPECT(0, false, true, false, false);
    QCOMPARE(f.window->focusWidget(), f.child<QPushButton>("cmdNext"));

    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    EXPECT(3, true, true, false, true);
    f.window->cmdBack_Click();
    EXPECT(0, false, true, false, true); // the Float button is left as it was
    QVERIFY(f.hooks.messages.empty());
}

void TestWizard::noTavikReturnsToOptions() {
    WizardFixture f;
    loadAndShow(f);
    f.child<QRadioButton>("optNVLocation0")->setChecked(true);
    f.window->cmdNext_Click();
    f.child<QListWidget>("lstNetworks")->setCurrentRow(1); // Annex: no Tavik device
    f.window->cmdNext_Click();
    EXPECT(0, false, true, false, false);
    QCOMPARE(f.hooks.messages.size(), size_t(1));
    QCOMPARE(f.hooks.messages.front().icon, services::Icon::Information);
    QCOMPARE(f.window->currentNetworkName(), QStringLiteral("Annex"));
}

void TestWizard::lockedSystemReturnsToNetworkList() {
    WizardFixture f;
    // Another application holds the network's system.
    QProcess holder;
    holder.start(QStringLiteral(SKETRA_BIN_DIR "/systemholder"), {f.databasePath, QStringLiteral("Plant")});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("opened"));
    const auto release = qScopeGuard([&holder] {
        holder.closeWriteChannel();
        holder.waitForFinished(10000);
    });

    loadAndShow(f);
    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    EXPECT(1, true, true, false, false);
    QCOMPARE(f.hooks.messages.size(), size_t(1));
    QCOMPARE(f.hooks.messages.front().icon, services::Icon::Warning);
    QCOMPARE(f.window->statusText(), QStringLiteral("Opening Plant system... Unable to open."));
}

void TestWizard::backIgnoredAtStepZero() {
    WizardFixture f;
    loadAndShow(f);
    // As after a director's command 23: step 0 shown with the buttons of an earlier step.
    f.child<QPushButton>("cmdBack")->setEnabled(true);
    f.window->cmdBack_Click();
    QCOMPARE(f.state.wizardStep, 0);
    QCOMPARE(f.window->currentPage(), 0);
}

void TestWizard::pauseRunsQueuedEvents() {
    WizardFixture f;
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    f.window->pauseWithEvents(10);
    QVERIFY(ran);
    auto* timer = f.window->findChild<QTimer*>(QStringLiteral("tmrGeneral"));
    QVERIFY(!timer->isActive());
}

void TestWizard::pictureOpensOneAboutBox() {
    WizardFixture f;
    loadAndShow(f);
    QTest::mouseClick(f.child<QLabel>("Picture4"), Qt::LeftButton);
    QPointer<frmAbout> first = f.window->aboutBox();
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("About Sketra"));
    QTest::mouseClick(f.child<QWidget>("Picture1"), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(f.window->aboutBox(), first.data());
}

void TestWizard::captionsFit() {
    WizardFixture f;
    for (QLabel* label : f.window->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
    }
    for (QRadioButton* option : f.window->findChildren<QRadioButton*>())
        QVERIFY2(option->sizeHint().width() <= option->width(), qPrintable(option->text()));
    for (QPushButton* button : f.window->findChildren<QPushButton*>()) {
        const int text =
            button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&')));
        QVERIFY2(text + 8 <= button->width(), qPrintable(button->text()));
    }
    for (QGroupBox* frame : f.window->findChildren<QGroupBox*>())
        QVERIFY2(frame->fontMetrics().horizontalAdvance(frame->title()) + 16 <= frame->width(),
                 qPrintable(frame->title()));
}

void TestWizard::escapePressesPlugin() {
    WizardFixture f;
    loadAndShow(f);
    QApplication::setActiveWindow(f.window.get());
    QSignalSpy pressed(f.child<QPushButton>("cmdPlugin"), &QPushButton::clicked);
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    QCOMPARE(pressed.count(), 1);
    EXPECT(0, false, true, false, false);
}

// The registration window is a tool window of the wizard, which shares its window's shortcuts:
// while it is active, its own Esc and Alt keys act, and none of the wizard's behind it.
void TestWizard::registrationWindowKeysOverTheWizard() {
    WizardFixture f;
    loadAndShow(f);
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QSignalSpy wizardBack(f.child<QPushButton>("cmdBack"), &QPushButton::clicked);
    QSignalSpy wizardNext(f.child<QPushButton>("cmdNext"), &QPushButton::clicked);
    f.window->cmdNext_Click(); // step 1: the wizard's Back is enabled
    EXPECT(1, true, true, false, false);

    // The first time by the wizard's Esc, then by its Plugin button.
    const auto openRegistration = [&f](bool byEscape) -> fRegisterPlugIn* {
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get(),
                            Qt::Key_Escape);
        else
            f.window->cmdPlugin_Click();
        fRegisterPlugIn* window = f.window->registrationWindowIfLoaded();
        // A tool window counts as active with its wizard: wait for it to be the active one.
        if (!window || !window->isVisible() ||
            !QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
            return nullptr;
        return window;
    };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                    : QApplication::activeWindow(),
                        key, modifiers);
    };

    QPointer<fRegisterPlugIn> registration = openRegistration(true);
    QVERIFY(registration);
    press(Qt::Key_Escape);
    QVERIFY(!registration->isVisible());
    QVERIFY(f.window->isVisible());

    // A window that is mapped anew is the one a window manager activates.
    registration->close();
    QTRY_VERIFY(!registration);
    f.window->activateWindow();
    registration = openRegistration(false);
    QVERIFY(registration);
    press(Qt::Key_N, Qt::AltModifier); // the wizard's Next: not while this window is active
    QVERIFY(registration->isVisible());
    // Alt+D is this window's "Deregister Plug-in": no program can be started here, and it says so.
    press(Qt::Key_D, Qt::AltModifier);
    QCOMPARE(f.hooks.messages.size(), size_t(1));
    QVERIFY(f.hooks.messages.front().text.endsWith(QStringLiteral("deregistration as COM server failed")));
    press(Qt::Key_B, Qt::AltModifier); // "Back to Wizard Interface", not the wizard's "< Back"
    QVERIFY(!registration->isVisible());
    QVERIFY(f.window->isVisible());
    QCOMPARE(wizardBack.count(), 0);
    QCOMPARE(wizardNext.count(), 0);
    QVERIFY(QApplication::focusWidget() != f.child<QPushButton>("cmdBack"));
    EXPECT(1, true, true, false, false);
}

// Left open through Finish, the registration window goes: its "Back to Wizard Interface" would
// bring the wizard back over the output window.
void TestWizard::finishClosesRegistrationWindow() {
    WizardFixture f;
    loadAndShow(f);
    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    userTick(f.child<CheckTreeView>("tvwZervoNetwork"), QStringLiteral("Gateway"));
    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    EXPECT(5, true, false, true, false);
    f.window->cmdPlugin_Click();
    QPointer<fRegisterPlugIn> registration = f.window->registrationWindowIfLoaded();
    QVERIFY(registration && registration->isVisible());

    f.window->cmdFinish_Click();
    QVERIFY(f.window->outputWindowIfLoaded()->isVisible());
    QVERIFY(!registration || !registration->isVisible());
    QVERIFY(!f.window->isVisible());
}

void TestWizard::keysNeverTurnThePage_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab)
                                    << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
}

// The page follows the step; no key of the page container may show another one.
void TestWizard::keysNeverTurnThePage() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    WizardFixture f;
    loadAndShow(f);
    QApplication::setActiveWindow(f.window.get());
    auto* option = f.child<QRadioButton>("optNVLocation1");
    option->setFocus();
    QTest::keyClick(option, Qt::Key(key), modifiers);
    EXPECT(0, false, true, false, false);

    f.window->cmdNext_Click();
    auto* list = f.child<QListWidget>("lstNetworks");
    list->setFocus();
    QTest::keyClick(list, Qt::Key(key), modifiers);
    EXPECT(1, true, true, false, false);
}

namespace {
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

void TestWizard::serverEventRepaintsActiveWindow() {
    WizardFixture f;
    loadAndShow(f);
    QApplication::setActiveWindow(f.window.get());
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    PaintCounter counter;
    f.window->installEventFilter(&counter);
    emit f.window->objectServer().databaseChanged();
    // At once, not at the next turn of the event loop.
    QVERIFY(counter.paints > 0);
}

QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
