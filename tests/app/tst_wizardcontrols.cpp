// The wizard's controls as a user meets them: where Tab goes on each step, the network list's one
// selection, names that look like HTML shown as stored, and the verification page's tooltips.

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>

#include "checktreeview.h"
#include "verifiednvlist.h"
#include "wizardfixture.h"

namespace {

// A network whose names look like markup.
const QByteArray markupNames =
    R"({"networkInterfaces": ["FW1"], "networks": [{"name": "Plant", "subsystems": [
  {"name": "Hall <b>East</b>", "devices": [{"name": "&lt;A&gt;", "programId": "0000000000000001",
    "subnetId": 1, "nodeId": 3, "nvs": [{"name": "nvo<i>Level</i>", "direction": 1, "formatType": "flow",
    "serviceType": 0, "snvtId": 15, "length": 2, "index": 0, "selector": 16381}]}]}]}]})";

// What a label (or a tooltip, which is one) puts on the screen, markup rendered.
QString shownText(const QLabel* label) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

const QLabel* shownToolTip() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel") && window->isVisible())
            return qobject_cast<const QLabel*>(window);
    }
    return nullptr;
}

// Asks the widget for its tooltip at a point, as hovering does.
void hover(QWidget* widget, const QPoint& at) {
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
}

QRect globalRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// A wizard on the names database, on the verification page with the one NV ticked.
struct NamesWizard {
    QTemporaryDir dir;
    QString databasePath = importFixture(dir, markupNames, QStringLiteral("names.db"));
    services::TestHooks hooks;
    ProgramState state{QStringList{QStringLiteral("sketra")}};
    fMain window{state, databasePath};

    void toVerification() {
        window.load();
        window.show();
        window.cmdNext_Click(); // network list
        window.cmdNext_Click(); // opening
        window.cmdNext_Click(); // tree
        auto* tree = window.findChild<CheckTreeView*>(QStringLiteral("tvwZervoNetwork"));
        const int device = tree->child(tree->child(0, 0), 0);
        tree->setChecked(device, true);
        emit tree->nodeCheck(device);
        window.cmdNext_Click(); // verification
    }
};

} // namespace

class TestWizardControls : public QObject {
    Q_OBJECT
private slots:
    void tabCyclesThroughTheStep_data();
    void tabCyclesThroughTheStep();
    void networkListKeepsItsSelection();
    void namesShownAsStored();
    void toolTipsOfTheVerificationPage();
};

void TestWizardControls::tabCyclesThroughTheStep_data() {
    QTest::addColumn<int>("nexts");        // Next presses from step 0
    QTest::addColumn<QString>("start");    // the control that has the focus first
    QTest::addColumn<QStringList>("tabs"); // the focus after each Tab, once round
    QTest::newRow("options") << 0 << "cmdNext"
                             << QStringList{"optNVLocation1", "optWebPageType1", "cmdPlugin", "cmdCancel",
                                            "cmdNext"};
    QTest::newRow("network list") << 1 << "cmdNext"
                                  << QStringList{"lstNetworks", "cmdPlugin", "cmdCancel", "cmdBack",
                                                 "cmdNext"};
    // The step machine parks the focus on the hidden focus target; Tab comes back from there too.
    // Float, over the tree's top right corner, comes before the tree.
    QTest::newRow("tree, from the hidden focus target")
        << 3 << "cmdDummyFocus" << QStringList{"cmdFloat", "tvwZervoNetwork", "cmdPlugin", "cmdCancel",
                                               "cmdBack",  "cmdNext",         "cmdFloat"};
}

void TestWizardControls::tabCyclesThroughTheStep() {
    QFETCH(int, nexts);
    QFETCH(QString, start);
    QFETCH(QStringList, tabs);
    WizardFixture f;
    f.window->load();
    f.window->show();
    QApplication::setActiveWindow(f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    for (int i = 0; i < nexts; ++i)
        f.window->cmdNext_Click();
    f.child<QWidget>(start.toLatin1().constData())->setFocus();

    const auto focused = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    QStringList forward;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward.append(focused());
    }
    QCOMPARE(forward, tabs);

    // Shift+Tab goes the same round backwards.
    QStringList backward;
    QStringList expected;
    for (qsizetype i = tabs.size() - 2; i >= 0; --i)
        expected.append(tabs.at(i));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.append(focused());
    }
    QCOMPARE(backward, expected);
    QCOMPARE(f.state.wizardStep, nexts);
}

// Ctrl+click may not leave the single-selection list empty: Next always opens a network.
void TestWizardControls::networkListKeepsItsSelection() {
    WizardFixture f;
    f.window->load();
    f.window->show();
    f.window->cmdNext_Click();
    auto* list = f.child<QListWidget>("lstNetworks");
    const auto ctrlClick = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(row)).center());
    };
    ctrlClick(0);
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(0)});
    ctrlClick(1);
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(1)});
    ctrlClick(1);
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(1)});

    f.window->cmdNext_Click();
    QVERIFY(f.hooks.messages.empty());
    QCOMPARE(f.state.wizardStep, 2);
    QCOMPARE(f.window->currentNetworkName(), list->item(1)->text());
}

void TestWizardControls::namesShownAsStored() {
    NamesWizard w;
    w.toVerification();
    QVERIFY(w.hooks.messages.empty());
    QCOMPARE(shownText(w.window.findChild<QLabel*>(QStringLiteral("lblSubsystems"))),
             QStringLiteral("Processing subsystem: Hall <b>East</b>"));
    QCOMPARE(shownText(w.window.findChild<QLabel*>(QStringLiteral("lblDevices"))),
             QStringLiteral("Processing device: &lt;A&gt;"));
    QCOMPARE(w.window.verifiedNVs(),
             QStringList{QStringLiteral("Hall <b>East</b>\\&lt;A&gt;\\nvo<i>Level</i>")});
}

void TestWizardControls::toolTipsOfTheVerificationPage() {
    NamesWizard w;
    w.toVerification();
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const QString path = QStringLiteral("Hall <b>East</b>\\&lt;A&gt;\\nvo<i>Level</i>");

    // A long path is shortened in its middle, so that its NV name stays in sight; the tooltip
    // gives it whole.
    auto* list = w.window.findChild<VerifiedNvList*>(QStringLiteral("lstVerifiedNVs"));
    QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
    const QString longPath =
        QStringLiteral("Building\\Floor 1\\Room Controller 101\\[All Network Variables]\\") +
        QString(200, u'x') + QStringLiteral("\\nvoSpaceTemp");
    w.window.addVerifiedNV(longPath);
    for (int row = 0; row < list->count(); ++row)
        QVERIFY(list->rowRect(row).right() < list->viewport()->width());
    QVERIFY(list->horizontalScrollBar()->maximum() <= 0);
    hover(list->viewport(), list->rowRect(int(list->paths().indexOf(path))).center());
    const QLabel* tip = shownToolTip();
    QVERIFY(tip);
    QCOMPARE(shownText(tip), path);
    QToolTip::hideText();
    QTRY_VERIFY(!shownToolTip());

    // The tag's tooltip leaves the buttons free, so that the first click on Next is not lost.
    auto* tag = w.window.findChild<QLineEdit*>(QStringLiteral("txtCurrentWebTag"));
    QVERIFY(!tag->text().isEmpty());
    hover(tag, tag->rect().center());
    tip = shownToolTip();
    QVERIFY(tip);
    QCOMPARE(shownText(tip), tag->text());
    const QRect tipRect = globalRect(tip);
    for (const char* name : {"cmdPlugin", "cmdCancel", "cmdBack", "cmdNext", "cmdFinish"}) {
        const QRect button = globalRect(w.window.findChild<QPushButton*>(QLatin1String(name)));
        QVERIFY2(!tipRect.intersects(button), name);
    }
    QVERIFY(!tipRect.intersects(globalRect(tag)));
    QToolTip::hideText();
}

QTEST_MAIN(TestWizardControls)
#include "tst_wizardcontrols.moc"
