/*
 * Tests CheckTreeView, a tree widget whose nodes are numbered from 1 in the order they are added
 * and may carry a non-empty key unique within the tree. Nodes are found by number or by key, and
 * both are forgotten by clearNodes and by the plain clear(). addNode throws TreeKeyError on a
 * duplicate key or an unknown parent. nodeCheck is emitted only when the user toggles a check box
 * by mouse or space key, never for states the program sets, even from a handler of a user event.
 */
#include "checktreeview.h"
#include "treefixture.h"

#include <QSignalSpy>
#include <QTest>

class TestCheckTreeView : public QObject {
    Q_OBJECT
private slots:
    void nodesKeysAndPaths();
    void keyErrors();
    void clearNodesForgetsKeys();
    void userChangesRaiseNodeCheck_data();
    void userChangesRaiseNodeCheck();
    void programChangesRaiseNothing();
};

void TestCheckTreeView::nodesKeysAndPaths() {
    CheckTreeView t;
    fixture::buildTree(t);
    // buildTree yields 26 nodes under two top-level items.
    QCOMPARE(t.nodeCount(), 26);
    QCOMPARE(t.topLevelItemCount(), 2);
    // Insertion order, not tree order: "Case" was added after all of Building's nodes.
    QCOMPARE(t.node(23)->text(0), QStringLiteral("Case"));
    // Numbers start at 1, so 0 and anything past nodeCount give nullptr.
    QCOMPARE(t.node(0), nullptr);
    QCOMPARE(t.node(27), nullptr);
    // indexOf is the inverse of node for every number.
    for (int i = 1; i <= t.nodeCount(); ++i)
        QCOMPARE(t.indexOf(t.node(i)), i);

    QTreeWidgetItem* nv = t.node(8);
    // fullPath joins the texts from the top-level item down, separated by backslashes.
    QCOMPARE(CheckTreeView::fullPath(nv),
             QStringLiteral("Building\\Dev A\\[All Network Variables]\\nviSetpoint"));
    // This node was added with no key, so key gives an empty string.
    QCOMPARE(CheckTreeView::key(nv), QString());
    QCOMPARE(t.nodeByKey(" 2z"), nv->parent());
    QCOMPARE(CheckTreeView::key(nv->parent()), QStringLiteral(" 2z"));
    QCOMPARE(CheckTreeView::fullPath(t.nodeByKey("Building")), QStringLiteral("Building"));
    QCOMPARE(t.nodeByKey("nope"), nullptr);

    // Another tree's node has no index here.
    CheckTreeView other;
    fixture::buildTree(other);
    QCOMPARE(t.indexOf(other.node(3)), 0);
}

void TestCheckTreeView::keyErrors() {
    CheckTreeView t;
    t.addNode({}, "S", "S");
    // A duplicate key and a missing parent key both throw, and neither adds a node.
    QVERIFY_THROWS_EXCEPTION(TreeKeyError, t.addNode({}, "S", "S again"));
    QVERIFY_THROWS_EXCEPTION(TreeKeyError, t.addNode("missing", "D", "D"));
    QCOMPARE(t.nodeCount(), 1);
    // Empty keys never clash: NV nodes all have one.
    QCOMPARE(t.addNode("S", {}, "nv1"), 2);
    QCOMPARE(t.addNode("S", {}, "nv1"), 3);
    QCOMPARE(t.node(1)->childCount(), 2);
}

void TestCheckTreeView::clearNodesForgetsKeys() {
    CheckTreeView t;
    fixture::buildTree(t);
    t.clearNodes();
    QCOMPARE(t.nodeCount(), 0);
    QCOMPARE(t.topLevelItemCount(), 0);
    QCOMPARE(t.nodeByKey("Building"), nullptr);
    // Numbering starts again at 1 after clearing.
    QCOMPARE(t.addNode({}, "Building", "Building"), 1);
    // Emptied through the plain tree widget's clear(), too.
    static_cast<QTreeWidget&>(t).clear();
    QCOMPARE(t.nodeCount(), 0);
    QCOMPARE(t.nodeByKey("Building"), nullptr);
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
    connect(&t, &CheckTreeView::nodeCheck, &t, [&](QTreeWidgetItem* n) {
        for (int i = 0; i < n->childCount(); ++i)
            CheckTreeView::setChecked(n->child(i), CheckTreeView::isChecked(n));
    });

    QTreeWidgetItem* node = t.nodeByKey(" 0y");
    // The node starts unchecked, so the first toggle checks it and the second unchecks it, each
    // time taking its children along.
    for (bool expected : {true, false}) {
        if (mouse)
            fixture::clickCheckBox(t, node);
        else
            fixture::pressSpace(t, node);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).value<QTreeWidgetItem*>(), node);
        QCOMPARE(CheckTreeView::isChecked(node), expected);
        QCOMPARE(CheckTreeView::isChecked(node->child(0)), expected);
    }

    // A click on the text, away from the check box, changes nothing.
    if (mouse) {
        // Clicks just inside the row's top-right corner. The spy is empty here, because both
        // earlier signals were taken.
        QTest::mouseClick(t.viewport(), Qt::LeftButton, {},
                          t.visualItemRect(node).topRight() + QPoint(-2, 2));
        QCOMPARE(spy.count(), 0);
        QVERIFY(!CheckTreeView::isChecked(node));
    }
}

void TestCheckTreeView::programChangesRaiseNothing() {
    CheckTreeView t;
    fixture::buildTree(t);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    QSignalSpy spy(&t, &CheckTreeView::nodeCheck);
    CheckTreeView::setChecked(t.node(2), true);
    CheckTreeView::setChecked(t.node(2), false);
    // Set while a user event is being handled (a click handler of the program) is still the program's.
    connect(&t, &QTreeWidget::itemClicked, &t, [&] { CheckTreeView::setChecked(t.node(5), true); });
    // The click on node 1's row fires itemClicked, whose handler checks node 5.
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.visualItemRect(t.node(1)).center());
    QVERIFY(CheckTreeView::isChecked(t.node(5)));
    QCOMPARE(spy.count(), 0);
}

QTEST_MAIN(TestCheckTreeView)
#include "tst_checktreeview.moc"
