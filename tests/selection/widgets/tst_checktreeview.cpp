#include "checktreeview.h"
#include "treefixture.h"

#include <QAbstractItemModelTester>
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

void TestCheckTreeView::userChangesRaiseNodeCheck_data() {
    QTest::addColumn<bool>("mouse");
    QTest::newRow("mouse on the check box") << true;
    QTest::newRow("space key") << false;
}

void TestCheckTreeView::userChangesRaiseNodeCheck() {
    QFETCH(bool, mouse);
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
        if (mouse)
            fixture::clickCheckBox(t, node);
        else
            fixture::pressSpace(t, node);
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

QTEST_MAIN(TestCheckTreeView)
#include "tst_checktreeview.moc"
