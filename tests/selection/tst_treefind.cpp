// The find bar of an NV tree: what a text finds, moving between the matches, ticking them all into
// the verified list, Esc, and a tree whose bar was never opened.

#include "checktreeview.h"
#include "propagation.h"
#include "treefindbar.h"
#include "treefixture.h"
#include "verifiednvlist.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QtTest>

using fixture::byPath;

namespace {

QStringList pathsOf(const CheckTreeView& tree, const std::vector<int>& nodes) {
    QStringList paths;
    for (int node : nodes)
        paths.append(tree.fullPath(node));
    return paths;
}

struct ShownTree {
    ShownTree() {
        tree.resize(400, 300);
        fixture::buildTree(tree);
        tree.show();
        tree.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tree));
        tree.setFocus();
    }
    void type(const QString& text) {
        QLineEdit* field = tree.findBar()->textField();
        field->clear();
        QTest::keyClicks(field, text);
    }
    QString count() const {
        return tree.findBar()->findChild<QLabel*>(QStringLiteral("lblFindCount"))->text();
    }

    CheckTreeView tree;
};

} // namespace

class TestTreeFind : public QObject {
    Q_OBJECT
private slots:
    void findsByNameOrPath_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("NV names, case ignored")
            << "NVOTEMP"
            << QStringList{"Building\\Dev A\\Thermostat\\nvoTemp",
                           "Building\\Dev A\\[All Network Variables]\\nvoTemp"};
        QTest::newRow("subsystems") << "floor"
                                    << QStringList{"Building\\Floor 2", "Building\\Floor 2\\Floor 2a"};
        QTest::newRow("devices") << "controller" << QStringList{"Building\\Floor 2\\Room Controller"};
        QTest::newRow("not Corlex objects") << "Sensor" << QStringList{};
        QTest::newRow("not all-NV nodes") << "All Network" << QStringList{};
        QTest::newRow("a path reaching into the node's name")
            << "floor 2\\room" << QStringList{"Building\\Floor 2\\Room Controller"};
        QTest::newRow("a path ending at a separator finds the children")
            << "Floor 2a\\" << QStringList{"Building\\Floor 2\\Floor 2a\\Deep Dev"};
        QTest::newRow("a path through an object")
            << "Sensor\\nvo" << QStringList{"Building\\Floor 2\\Room Controller\\Sensor\\nvoLux"};
        QTest::newRow("nothing") << "nvoPressure" << QStringList{};
        QTest::newRow("empty text") << "" << QStringList{};
    }
    void findsByNameOrPath() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        ShownTree t;
        QTest::keyClick(&t.tree, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(t.tree.findBar() && t.tree.findBar()->isVisible());
        QVERIFY(t.tree.findBar()->textField()->hasFocus());
        t.type(text);
        QCOMPARE(pathsOf(t.tree, t.tree.matches()), found);
        QCOMPARE(t.count(), text.isEmpty()    ? QString()
                            : found.isEmpty() ? QStringLiteral("No matches")
                                              : QStringLiteral("1 of %1").arg(found.size()));
    }

    void enterMovesAndExpands() {
        ShownTree t;
        t.tree.openFindBar();
        t.type(QStringLiteral("dev"));
        const QStringList devices{"Building\\Dev A", "Building\\Empty Dev", "Building\\Floor 2\\Plain Dev",
                                  "Building\\Floor 2\\Floor 2a\\Deep Dev", "Case\\Dev"};
        QCOMPARE(pathsOf(t.tree, t.tree.matches()), devices);
        QCOMPARE(t.tree.fullPath(t.tree.currentNode()), devices[0]);

        QLineEdit* field = t.tree.findBar()->textField();
        for (int i : {1, 2, 3}) {
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(t.tree.fullPath(t.tree.currentNode()), devices[i]);
            QCOMPARE(t.count(), QStringLiteral("%1 of 5").arg(i + 1));
        }
        // The match deep down is shown: every node above it is expanded.
        for (int p = t.tree.parentNode(t.tree.currentNode()); p; p = t.tree.parentNode(p))
            QVERIFY(t.tree.isNodeExpanded(p));
        QVERIFY(t.tree.viewport()->rect().intersects(t.tree.nodeRect(t.tree.currentNode())));

        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(t.tree.fullPath(t.tree.currentNode()), devices[2]);
        // Past either end it wraps around.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(t.tree.fullPath(t.tree.currentNode()), devices[4]);
        QTest::mouseClick(t.tree.findBar()->findChild<QAbstractButton*>(QStringLiteral("cmdFindNext")),
                          Qt::LeftButton);
        QCOMPARE(t.tree.fullPath(t.tree.currentNode()), devices[0]);
    }

    // Each match is ticked as the user would tick it: its NV paths reach the list, and a device's
    // tick reaches its NVs as a click on it would.
    void tickAllMatchesFillsTheVerifiedList() {
        ShownTree t;
        VerifiedNvList list;
        connectNodeCheck(t.tree, list);
        QSignalSpy checks(&t.tree, &CheckTreeView::nodeCheck);
        t.tree.openFindBar();
        t.type(QStringLiteral("Floor 2\\Plain"));
        QTest::mouseClick(t.tree.findBar()->findChild<QPushButton*>(QStringLiteral("cmdTickAllMatches")),
                          Qt::LeftButton);
        QCOMPARE(checks.count(), 1);
        QVERIFY(t.tree.isChecked(byPath(t.tree, QStringLiteral("Building\\Floor 2\\Plain Dev"))));
        QCOMPARE(list.paths(), QStringList{"Building\\Floor 2\\Plain Dev\\nviDirect"});

        t.type(QStringLiteral("nvoTemp"));
        QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
        QTest::mouseClick(t.tree.findBar()->findChild<QPushButton*>(QStringLiteral("cmdTickAllMatches")),
                          Qt::LeftButton);
        QCOMPARE(checks.count(), 3);
        QCOMPARE(inserted.count(), 1); // both matches' paths sorted in as one batch
        QCOMPARE(list.paths(), (QStringList{"Building\\Dev A\\[All Network Variables]\\nvoTemp",
                                            "Building\\Dev A\\Thermostat\\nvoTemp",
                                            "Building\\Floor 2\\Plain Dev\\nviDirect"}));
        // Nothing else was ticked.
        QVERIFY(!t.tree.isChecked(byPath(t.tree, QStringLiteral("Building\\Dev A"))));
        QVERIFY(!t.tree.isChecked(
            byPath(t.tree, QStringLiteral("Building\\Dev A\\Thermostat\\nviSetpoint"))));
    }

    void escapeGivesTheTreeBack() {
        ShownTree t;
        const QRect fullView = t.tree.viewport()->geometry();
        t.tree.openFindBar();
        QVERIFY(t.tree.viewport()->geometry().height() < fullView.height());
        t.type(QStringLiteral("nvi"));
        QVERIFY(t.tree.isMatch(byPath(t.tree, QStringLiteral("Case\\Dev\\nviValue"))));

        // The wizard's window answers Esc with a shortcut of its own; the open bar comes first.
        QShortcut windowEscape(QKeySequence(Qt::Key_Escape), &t.tree);
        QSignalSpy windowEscapes(&windowEscape, &QShortcut::activated);
        QTest::keyClick(t.tree.findBar()->textField(), Qt::Key_Escape);
        QCOMPARE(windowEscapes.count(), 0);
        QVERIFY(!t.tree.findBar()->isVisible());
        QCOMPARE(t.tree.viewport()->geometry(), fullView);
        QVERIFY(t.tree.matches().empty());
        QVERIFY(!t.tree.isMatch(byPath(t.tree, QStringLiteral("Case\\Dev\\nviValue"))));
        QVERIFY(t.tree.hasFocus());
        QTest::keyClick(&t.tree, Qt::Key_Escape); // with the bar closed, Esc is the window's again
        QCOMPARE(windowEscapes.count(), 1);

        // Opened again, it finds what its text says at once.
        QTest::keyClick(&t.tree, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(t.tree.findBar()->textField()->text(), QStringLiteral("nvi"));
        QCOMPARE(t.tree.matches().size(), size_t(7));
    }

    // The bar's buttons take no focus on a click: after a click in the tree and one on a button the
    // focus is in the tree, and Esc still closes the open bar before the window sees it.
    void escapeFromTheTreeClosesTheBar() {
        ShownTree t;
        QShortcut windowEscape(QKeySequence(Qt::Key_Escape), &t.tree);
        QSignalSpy windowEscapes(&windowEscape, &QShortcut::activated);
        t.tree.openFindBar();
        t.type(QStringLiteral("nvo"));
        QTest::mouseClick(t.tree.viewport(), Qt::LeftButton, {}, t.tree.nodeRect(1).center());
        QCOMPARE(QApplication::focusWidget(), &t.tree);
        for (const char* button : {"cmdFindNext", "cmdFindPrevious", "cmdTickAllMatches"}) {
            auto* b = t.tree.findBar()->findChild<QAbstractButton*>(QLatin1String(button));
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QCOMPARE(QApplication::focusWidget(), &t.tree);
        QVERIFY(t.tree.findBar()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!t.tree.findBar()->isVisible());
        QCOMPARE(windowEscapes.count(), 0);
        QVERIFY(t.tree.matches().empty());
    }

    // Emptying the tree (a new opening) drops the matches with the nodes they pointed at.
    void newNodesAreFoundAfterAClear() {
        ShownTree t;
        t.tree.openFindBar();
        t.type(QStringLiteral("nviDeep"));
        QCOMPARE(t.tree.matches().size(), size_t(1));
        t.tree.clearNodes();
        QVERIFY(t.tree.matches().empty());
        t.tree.addNode({}, QStringLiteral("Yard"), QStringLiteral("Yard"));
        t.tree.addNode(QStringLiteral("Yard"), QString(), QStringLiteral("nviDeep"));
        t.tree.find(QStringLiteral("nviDeep"));
        QCOMPARE(pathsOf(t.tree, t.tree.matches()), QStringList{"Yard\\nviDeep"});
    }

    // Without Ctrl+F the tree is what it always was: no bar, the whole view, the usual keys.
    void neverOpened() {
        ShownTree t;
        QCOMPARE(t.tree.findBar(), nullptr);
        QVERIFY(t.tree.findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(t.tree.viewport()->geometry(), t.tree.contentsRect());
        QSignalSpy checks(&t.tree, &CheckTreeView::nodeCheck);
        fixture::pressSpace(t.tree, 1);
        QCOMPARE(checks.count(), 1);
        QCOMPARE(t.tree.findBar(), nullptr);
    }
};

QTEST_MAIN(TestTreeFind)
#include "tst_treefind.moc"
