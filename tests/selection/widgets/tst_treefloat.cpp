#include "checktreeview.h"
#include "frmtreefloat.h"
#include "propagation.h"
#include "treefixture.h"
#include "treefloater.h"
#include "twips.h"
#include "verifiednvlist.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The parts of the wizard window that floating touches, wired as the wizard wires them.
struct Wizard {
    QWidget window;
    CheckTreeView* mainTree = new CheckTreeView(&window);
    QPushButton* dummyFocus = new QPushButton(QStringLiteral("Dummy Focus"), &window);
    VerifiedNvList* list = new VerifiedNvList(&window);
    FrmTreeFloat floatWindow{&window};
    TreeFloater floater{*mainTree, *dummyFocus, window, floatWindow};

    Wizard() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(mainTree);
        layout->addWidget(dummyFocus);
        layout->addWidget(list);
        fixture::buildTree(*mainTree);
        floatWindow.tree()->showNodesOf(*mainTree);
        connectNodeCheck(*mainTree, *list);
        connectNodeCheck(*floatWindow.tree(), *list);
        window.resize(600, 400);
        window.show();
        active = QTest::qWaitForWindowActive(&window);
    }
    bool active = false;
    QList<bool> checks(const CheckTreeView& t) const {
        QList<bool> states;
        for (int i = 1; i <= t.nodeCount(); ++i)
            states.append(t.isChecked(i));
        return states;
    }
};

} // namespace

class TestTreeFloat : public QObject {
    Q_OBJECT
private slots:
    // The window is designed for the small face the wizard gives it; a larger one grows it.
    void initTestCase() {
        QFont compact(QStringLiteral("DejaVu Sans"));
        compact.setPointSizeF(7.5);
        QApplication::setFont(compact);
    }
    void windowKindAndControls();
    void floatTickUnfloat();
    void floatAgainTakesMainTicks();
    void resizeLayout_data();
    void resizeLayout();
    void tabReachesUnFloat();
    void clickOnUnFloat();
    void closeRequestUnfloats_data();
    void closeRequestUnfloats();
};

void TestTreeFloat::windowKindAndControls() {
    FrmTreeFloat w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Network variables to include in HTML webpage creation"));
    const Qt::WindowFlags flags = w.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint)));

    auto* df = w.findChild<QPushButton*>("cmdDummyFocus");
    auto* unFloat = w.findChild<QPushButton*>("cmdUnFloat");
    QVERIFY(df && unFloat && w.findChild<CheckTreeView*>("tvwZervoNetwork") == w.tree());
    QCOMPARE(df->text(), QStringLiteral("df"));
    QCOMPARE(unFloat->text(), QStringLiteral("Un-float"));
    QCOMPARE(df->geometry(), twips::toPixels(0, -2160, 255, 255));
    QCOMPARE(unFloat->size(), twips::toPixels(0, 0, 735, 230).size());
    QVERIFY(df->geometry().bottom() < 0); // outside the visible area
    // Tab order df, Un-float, tree.
    QCOMPARE(df->nextInFocusChain(), unFloat);
    QCOMPARE(unFloat->nextInFocusChain(), w.tree());
}

void TestTreeFloat::floatTickUnfloat() {
    Wizard wz;
    QVERIFY(wz.active);
    fixture::pressSpace(*wz.mainTree, wz.mainTree->nodeByKey(" 2x")); // Room Controller, docked

    wz.floater.floatTree();
    // Copying states is the program's doing: no node-check handler runs in either tree.
    QSignalSpy mainChecks(wz.mainTree, &CheckTreeView::nodeCheck);
    QSignalSpy floatChecks(wz.floatWindow.tree(), &CheckTreeView::nodeCheck);
    QVERIFY(wz.floater.isFloating());
    QVERIFY(wz.mainTree->isHidden());
    QCOMPARE(wz.checks(*wz.floatWindow.tree()), wz.checks(*wz.mainTree));
    const QPoint expectedPlace =
        wz.window.frameGeometry().topLeft() + QPoint(twips::toPixelsX(1830), twips::toPixelsY(350));
    // Under a window manager the frame is known a moment after the first show; the outer size
    // is right from then on, and the tree fills the window without waiting for a resize.
    QTRY_COMPARE(wz.floatWindow.frameGeometry().topLeft(), expectedPlace);
    QTRY_COMPARE(wz.floatWindow.frameGeometry().size(),
                 QSize(twips::toPixelsX(4920), twips::toPixelsY(2750)));
    QCOMPARE(wz.floatWindow.tree()->size(),
             QSize(twips::toPixelsX(4920 - 100), twips::toPixelsY(2750 - 350)));
    // The floating tree has the focus, and the arrow keys move in it: they never reach
    // "Un-float", which would dock the tree.
    QTRY_COMPARE(QApplication::activeWindow(), &wz.floatWindow);
    QCOMPARE(QApplication::focusWidget(), wz.floatWindow.tree());
    const int first = wz.floatWindow.tree()->currentNode();
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down})
        QTest::keyClick(QApplication::focusWidget(), key);
    QVERIFY(wz.floater.isFloating());
    QCOMPARE(QApplication::focusWidget(), wz.floatWindow.tree());
    QVERIFY(wz.floatWindow.tree()->currentNode() != first);

    // Ticks in the floating tree reach the one list at once, and the main tree on un-float.
    CheckTreeView& ft = *wz.floatWindow.tree();
    ft.show();
    fixture::clickCheckBox(ft, ft.nodeByKey(" 0x"));                             // Dev A
    fixture::pressSpace(ft, fixture::byPath(ft, "Case\\Dev\\nvivalue"));         // one NV
    fixture::pressSpace(ft, fixture::byPath(ft, "Building\\Dev A\\Thermostat")); // untick an object
    const QStringList expected{"Building\\Dev A\\[All Network Variables]\\nviMode",
                               "Building\\Dev A\\[All Network Variables]\\nviSetpoint",
                               "Building\\Dev A\\[All Network Variables]\\nvoTemp",
                               "Building\\Floor 2\\Room Controller\\[All Network Variables]\\nvoLux",
                               "Building\\Floor 2\\Room Controller\\Sensor\\nvoLux",
                               "Case\\Dev\\nvivalue"};
    QCOMPARE(wz.list->paths(), expected);
    QVERIFY(wz.checks(*wz.mainTree) != wz.checks(ft));

    QCOMPARE(floatChecks.count(), 3);
    wz.floater.unfloatTree();
    QVERIFY(!wz.floater.isFloating());
    QVERIFY(wz.mainTree->isVisible());
    QCOMPARE(wz.checks(*wz.mainTree), wz.checks(ft));
    QCOMPARE(mainChecks.count(), 0);
    QCOMPARE(floatChecks.count(), 3);
    QCOMPARE(wz.list->paths(), expected); // copying touched no list entry

    // Un-float when not floating (Back from the tree page) copies again and is harmless.
    wz.floater.unfloatTree();
    QCOMPARE(wz.list->paths(), expected);
    QVERIFY(wz.mainTree->isVisible());
}

void TestTreeFloat::floatAgainTakesMainTicks() {
    Wizard wz;
    QVERIFY(wz.active);
    wz.floater.floatTree();
    CheckTreeView& ft = *wz.floatWindow.tree();
    fixture::pressSpace(ft, ft.nodeByKey(" 5x"));
    QCOMPARE(wz.list->count(), 2);
    // Float pressed again: the floating tree gets the main tree's older states back; the list stays.
    wz.floater.floatTree();
    QVERIFY(!ft.isChecked(ft.nodeByKey(" 5x")));
    QCOMPARE(wz.list->count(), 2);
    QVERIFY(wz.floater.isFloating());
}

void TestTreeFloat::resizeLayout_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("design size") << 4920 << 2750;
    QTest::newRow("large") << 12000 << 9000;
    QTest::newRow("narrower than the margins") << 60 << 200;
}

void TestTreeFloat::resizeLayout() {
    QFETCH(int, w);
    QFETCH(int, h);
    FrmTreeFloat f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QSize frame = f.frameGeometry().size() - f.size();
    f.resize(twips::toPixelsX(w) - frame.width(), twips::toPixelsY(h) - frame.height());
    QTRY_COMPARE(f.frameGeometry().size(), QSize(twips::toPixelsX(w), twips::toPixelsY(h)));

    QCOMPARE(f.tree()->pos(), QPoint(0, 0));
    QCOMPARE(f.tree()->size(),
             QSize(twips::toPixelsX(std::max(0, w - 100)), twips::toPixelsY(std::max(0, h - 350))));
    QCOMPARE(f.unFloatButton()->pos(), QPoint(twips::toPixelsX(w - 735 - 380), twips::toPixelsY(30)));
}

void TestTreeFloat::tabReachesUnFloat() {
    Wizard wz;
    QVERIFY(wz.active);
    fixture::pressSpace(*wz.mainTree, wz.mainTree->nodeByKey(" 3x"));
    wz.floater.floatTree();
    QTRY_COMPARE(QApplication::activeWindow(), &wz.floatWindow);
    CheckTreeView& ft = *wz.floatWindow.tree();
    fixture::pressSpace(ft, ft.nodeByKey(" 5x"));
    ft.setFocus();
    QCOMPARE(QApplication::focusWidget(), &ft);

    QTest::keyClick(&ft, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), wz.floatWindow.dummyFocusButton());
    QVERIFY(wz.floater.isFloating());

    QTest::keyClick(wz.floatWindow.dummyFocusButton(), Qt::Key_Tab);
    QVERIFY(!wz.floater.isFloating());
    QVERIFY(wz.mainTree->isVisible());
    QVERIFY(wz.mainTree->isChecked(wz.mainTree->nodeByKey(" 5x")));
    QVERIFY(wz.mainTree->isChecked(wz.mainTree->nodeByKey(" 3x")));
    QCOMPARE(wz.list->paths(), (QStringList{"Building\\Floor 2\\Plain Dev\\nviDirect", "Case\\Dev\\nviValue",
                                            "Case\\Dev\\nvivalue"}));
    // "Un-float" gave the focus on to "df", so it can receive it again next time.
    QCOMPARE(wz.floatWindow.focusWidget(), wz.floatWindow.dummyFocusButton());
}

void TestTreeFloat::clickOnUnFloat() {
    Wizard wz;
    QVERIFY(wz.active);
    wz.floater.floatTree();
    QTRY_COMPARE(QApplication::activeWindow(), &wz.floatWindow);
    CheckTreeView& ft = *wz.floatWindow.tree();
    fixture::pressSpace(ft, ft.nodeByKey(" 0y"));
    QTest::mouseClick(wz.floatWindow.unFloatButton(), Qt::LeftButton);
    QVERIFY(!wz.floater.isFloating());
    QVERIFY(wz.mainTree->isChecked(wz.mainTree->nodeByKey(" 0y")));

    // A second float and click works the same way.
    wz.window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &wz.window);
    wz.floater.floatTree();
    QTRY_COMPARE(QApplication::activeWindow(), &wz.floatWindow);
    QVERIFY(wz.floater.isFloating());
    QTest::mouseClick(wz.floatWindow.unFloatButton(), Qt::LeftButton);
    QVERIFY(!wz.floater.isFloating());

    // A screen reader's Press clicks without the focus ever reaching the button; it docks too,
    // once, and the ticks come back.
    wz.window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &wz.window);
    wz.floater.floatTree();
    QTRY_COMPARE(QApplication::activeWindow(), &wz.floatWindow);
    fixture::pressSpace(ft, ft.nodeByKey(" 3y"));
    QSignalSpy requests(&wz.floatWindow, &FrmTreeFloat::unFloatRequested);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(wz.floatWindow.unFloatButton());
    QVERIFY(button && button->actionInterface());
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!wz.floater.isFloating());
    QCOMPARE(requests.count(), 1);
    QVERIFY(wz.mainTree->isChecked(wz.mainTree->nodeByKey(" 3y")));
}

void TestTreeFloat::closeRequestUnfloats_data() {
    QTest::addColumn<bool>("fromWindowSystem");
    QTest::newRow("close box or Alt+F4") << true;
    QTest::newRow("close()") << false;
}

// The window asks for no close box, but a window manager offers one all the same: closing docks
// the tree with the ticks made in it, and the next float starts from them.
void TestTreeFloat::closeRequestUnfloats() {
    QFETCH(bool, fromWindowSystem);
    Wizard wz;
    QVERIFY(wz.active);
    wz.floater.floatTree();
    QTRY_COMPARE(QApplication::activeWindow(), &wz.floatWindow);
    CheckTreeView& ft = *wz.floatWindow.tree();
    fixture::pressSpace(ft, ft.nodeByKey(" 5x"));
    QCOMPARE(wz.list->count(), 2);

    if (fromWindowSystem) {
        QCloseEvent close; // what the window system hands over for the close box
        QCoreApplication::sendEvent(wz.floatWindow.windowHandle(), &close);
    } else {
        QVERIFY(!wz.floatWindow.close());
    }
    QVERIFY(!wz.floater.isFloating());
    QVERIFY(wz.mainTree->isVisible());
    QVERIFY(wz.mainTree->isChecked(wz.mainTree->nodeByKey(" 5x")));
    QCOMPARE(wz.checks(*wz.mainTree), wz.checks(ft));

    wz.floater.floatTree();
    QVERIFY(ft.isChecked(ft.nodeByKey(" 5x")));
    QCOMPARE(wz.list->count(), 2);
}

QTEST_MAIN(TestTreeFloat)
#include "tst_treefloat.moc"
