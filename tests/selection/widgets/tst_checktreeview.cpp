#include "checktreeview.h"
#include "treefixture.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

class TestCheckTreeView : public QObject {
    Q_OBJECT
private slots:
    void nodesKeysAndPaths();
    void keyErrors();
    void clearNodesForgetsKeys();
    void nodesAddedWhileShown();
    void twoViewsShareNodes();
    void userChangesRaiseNodeCheck_data();
    void userChangesRaiseNodeCheck();
    void programChangesRaiseNothing();
    void accessibleCells();
};

void TestCheckTreeView::nodesKeysAndPaths() {
    CheckTreeView t;
    fixture::buildTree(t);
    QCOMPARE(t.nodeCount(), 26);
    QCOMPARE(t.childCount(0), 2);
    QCoreApplication::processEvents(); // the view learns of new nodes when events run
    QCOMPARE(t.model()->rowCount(), 2);
    // Insertion order, not tree order: "Case" was added after all of Building's nodes.
    QCOMPARE(t.text(23), QStringLiteral("Case"));
    QCOMPARE(t.child(0, 1), 23);
    QCOMPARE(t.text(0), QString());
    QCOMPARE(t.text(27), QString());
    for (int i = 1; i <= t.nodeCount(); ++i)
        QCOMPARE(t.nodeAt(t.indexOfNode(i)), i);

    const int nv = 8;
    QCOMPARE(t.fullPath(nv), QStringLiteral("Building\\Dev A\\[All Network Variables]\\nviSetpoint"));
    QCOMPARE(t.key(nv), QString());
    QCOMPARE(t.nodeByKey(" 2z"), t.parentNode(nv));
    QCOMPARE(t.key(t.parentNode(nv)), QStringLiteral(" 2z"));
    QCOMPARE(t.fullPath(t.nodeByKey("Building")), QStringLiteral("Building"));
    QCOMPARE(t.nodeByKey("nope"), 0);
    QCOMPARE(t.parentNode(1), 0);

    // The view shows the same tree: rows in the order added under each parent.
    const QModelIndex all = t.indexOfNode(t.nodeByKey(" 2z"));
    QCOMPARE(t.model()->rowCount(all), 3);
    QCOMPARE(all.model()->index(2, 0, all).data().toString(), QStringLiteral("nviMode"));
    QCOMPARE(all.parent(), t.indexOfNode(t.nodeByKey(" 0x")));

    // Another tree's index is no node here.
    CheckTreeView other;
    fixture::buildTree(other);
    QCOMPARE(t.nodeAt(other.indexOfNode(3)), 0);
}

void TestCheckTreeView::keyErrors() {
    CheckTreeView t;
    t.addNode({}, "S", "S");
    QVERIFY_THROWS_EXCEPTION(TreeKeyError, t.addNode({}, "S", "S again"));
    QVERIFY_THROWS_EXCEPTION(TreeKeyError, t.addNode("missing", "D", "D"));
    QCOMPARE(t.nodeCount(), 1);
    // Empty keys never clash: NV nodes all have one.
    QCOMPARE(t.addNode("S", {}, "nv1"), 2);
    QCOMPARE(t.addNode("S", {}, "nv1"), 3);
    QCOMPARE(t.childCount(1), 2);
}

void TestCheckTreeView::clearNodesForgetsKeys() {
    CheckTreeView t;
    fixture::buildTree(t);
    t.setChecked(3, true);
    t.clearNodes();
    QCOMPARE(t.nodeCount(), 0);
    QCOMPARE(t.model()->rowCount(), 0);
    QCOMPARE(t.nodeByKey("Building"), 0);
    QCOMPARE(t.addNode({}, "Building", "Building"), 1);
    t.addNode("Building", " 0x", "Dev A");
    t.addNode(" 0x", " 0y", "Thermostat");
    // Check states went with the nodes.
    QVERIFY(!t.isChecked(3));
}

// Nodes added while the view shows the tree reach it in the order the model tester accepts:
// under roots, under expanded and collapsed nodes, and below nodes that are new themselves.
void TestCheckTreeView::nodesAddedWhileShown() {
    CheckTreeView t;
    QAbstractItemModelTester tester(t.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    t.addNode({}, "A", "A");
    t.addNode("A", "A1", "A1");
    QCoreApplication::processEvents();
    t.setNodeExpanded(1, true);
    QCOMPARE(t.model()->rowCount(t.indexOfNode(1)), 1);

    // A scan adds a burst between two runs of the event loop.
    t.addNode("A", "A2", "A2");
    t.addNode("A2", {}, "nv");
    t.addNode("A1", {}, "nv1");
    t.addNode({}, "B", "B");
    t.addNode("B", {}, "nvB");
    QCOMPARE(t.model()->rowCount(), 1); // not announced yet
    QCoreApplication::processEvents();
    QCOMPARE(t.model()->rowCount(), 2);
    QCOMPARE(t.model()->rowCount(t.indexOfNode(1)), 2);
    QCOMPARE(t.model()->rowCount(t.indexOfNode(t.nodeByKey("A1"))), 1);
    QVERIFY(t.isNodeExpanded(1));

    // Asking for a node's place announces it at once.
    const int late = t.addNode("B", {}, "late");
    QCOMPARE(t.nodeAt(t.indexOfNode(late)), late);
    QCOMPARE(t.model()->rowCount(t.indexOfNode(t.nodeByKey("B"))), 2);
    QCoreApplication::processEvents();
    QCOMPARE(t.model()->rowCount(t.indexOfNode(t.nodeByKey("B"))), 2);
}

// The floating tree shows the main tree's nodes: one store, the same numbers, its own ticks.
void TestCheckTreeView::twoViewsShareNodes() {
    CheckTreeView main;
    fixture::buildTree(main);
    CheckTreeView floating;
    floating.addNode({}, "Old", "Old");
    floating.showNodesOf(main);
    QVERIFY(floating.sharesNodesWith(main));
    QCOMPARE(floating.nodeCount(), 26);
    QCOMPARE(floating.model()->rowCount(), 2); // nodes there before it showed them: at once
    QCOMPARE(floating.fullPath(8), main.fullPath(8));

    main.setChecked(4, true);
    QVERIFY(!floating.isChecked(4));
    floating.setChecked(5, true);
    QVERIFY(!main.isChecked(5));

    const int added = main.addNode("Case", " 9x", "Later");
    QCOMPARE(floating.nodeByKey(" 9x"), added);
    QCoreApplication::processEvents();
    QCOMPARE(floating.model()->rowCount(floating.indexOfNode(floating.nodeByKey("Case"))), 2);

    main.clearNodes();
    QCOMPARE(floating.nodeCount(), 0);
    QCOMPARE(floating.model()->rowCount(), 0);
    QVERIFY(!floating.isChecked(5));
}

namespace {

// The accessible cell of node, as an assistive technology finds it: among the tree's children.
QAccessibleInterface* cellOf(CheckTreeView& t, int node) {
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&t);
    for (int i = 0; tree && i < tree->childCount(); ++i) {
        QAccessibleInterface* cell = tree->child(i);
        if (cell && cell->role() == QAccessible::CheckBox && cell->text(QAccessible::Name) == t.text(node))
            return cell;
    }
    return nullptr;
}

} // namespace

void TestCheckTreeView::userChangesRaiseNodeCheck_data() {
    QTest::addColumn<bool>("mouse");
    QTest::addColumn<bool>("accessible");
    QTest::newRow("mouse on the check box") << true << false;
    QTest::newRow("space key") << false << false;
    QTest::newRow("the cell's accessible toggle") << false << true;
}

void TestCheckTreeView::userChangesRaiseNodeCheck() {
    QFETCH(bool, mouse);
    QFETCH(bool, accessible);
    CheckTreeView t;
    fixture::buildTree(t);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    QSignalSpy spy(&t, &CheckTreeView::nodeCheck);
    // A handler that sets other nodes' states: those are the program's, not the user's.
    connect(&t, &CheckTreeView::nodeCheck, &t, [&](int n) {
        for (int i = 0; i < t.childCount(n); ++i)
            t.setChecked(t.child(n, i), t.isChecked(n));
    });

    const int node = t.nodeByKey(" 0y");
    for (bool expected : {true, false}) {
        if (mouse) {
            fixture::clickCheckBox(t, node);
        } else if (accessible) {
            t.revealNode(node);
            QAccessibleInterface* cell = cellOf(t, node);
            QVERIFY(cell);
            QVERIFY(cell->actionInterface());
            cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QTRY_COMPARE(spy.count(), 1);
        } else {
            fixture::pressSpace(t, node);
        }
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).toInt(), node);
        QCOMPARE(t.isChecked(node), expected);
        QCOMPARE(t.isChecked(t.child(node, 0)), expected);
    }

    // A click on the text, away from the check box, changes nothing.
    if (mouse) {
        QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.nodeRect(node).topRight() + QPoint(-2, 2));
        QCOMPARE(spy.count(), 0);
        QVERIFY(!t.isChecked(node));
    }
}

void TestCheckTreeView::programChangesRaiseNothing() {
    CheckTreeView t;
    fixture::buildTree(t);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    QSignalSpy spy(&t, &CheckTreeView::nodeCheck);
    t.setChecked(2, true);
    t.setChecked(2, false);
    // Set while a user event is being handled (a click handler of the program) is still the program's.
    connect(&t, &QTreeView::clicked, &t, [&] { t.setChecked(5, true); });
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.nodeRect(1).center());
    QVERIFY(t.isChecked(5));
    QCOMPARE(spy.count(), 0);
}

// What a screen reader reads of a node: a checkable item with its check state, where it is in the
// tree, and the actions it may take. The header, hidden, is still the first child, as the view's own
// focus events count it, and has a label.
void TestCheckTreeView::accessibleCells() {
    CheckTreeView t;
    fixture::buildTree(t);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&t);
    QVERIFY(tree);
    QCOMPARE(tree->role(), QAccessible::Tree);
    QCOMPARE(tree->childCount(), 3); // the header and the two roots
    QCOMPARE(tree->child(0)->role(), QAccessible::ColumnHeader);
    QCOMPARE(tree->child(0)->text(QAccessible::Name), QStringLiteral("Nodes"));
    QVERIFY(tree->child(0)->state().invisible);

    const int building = t.nodeByKey("Building");
    QAccessibleInterface* cell = tree->child(1);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Building"));
    QCOMPARE(tree->indexOfChild(cell), 1);
    QCOMPARE(cell->parent(), tree);
    QCOMPARE(cell->role(), QAccessible::CheckBox);
    QAccessible::State state = cell->state();
    QVERIFY(state.checkable);
    QVERIFY(!state.checked);
    QVERIFY(state.expandable && state.collapsed && !state.expanded);
    QVERIFY(!state.invisible);
    QVERIFY(cell->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    QVERIFY(!cell->rect().isEmpty());

    // Opened through its action, the branch's rows follow it; the same node keeps the same cell.
    cell->actionInterface()->doAction(QStringLiteral("Expand"));
    QVERIFY(t.isNodeExpanded(building));
    QCOMPARE(tree->childCount(), 3 + t.childCount(building));
    QCOMPARE(tree->child(2)->text(QAccessible::Name), QStringLiteral("Dev A"));
    QCOMPARE(tree->child(1), cell);
    QVERIFY(cell->state().expanded);

    // Ticked by the program, the cell says checked; its rows in a closed branch are not shown.
    t.setChecked(building, true);
    QVERIFY(cell->state().checked);
    QAccessibleInterface* hidden = cellOf(t, t.nodeByKey(" 0y"));
    QVERIFY(!hidden); // Thermostat is inside the closed Dev A

    // The focus child is the current node's cell, while the tree has the focus.
    t.setFocus();
    t.setCurrentNode(building);
    QTRY_VERIFY(t.hasFocus());
    QCOMPARE(tree->focusChild(), cell);
    QVERIFY(cell->state().focused);

    // Emptied, the tree has only its header, and the old cells are gone.
    t.clearNodes();
    QCOMPARE(tree->childCount(), 1);
}

QTEST_MAIN(TestCheckTreeView)
#include "tst_checktreeview.moc"
