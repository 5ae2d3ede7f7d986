// The find bar of an NV tree: what a text finds, moving between the matches, ticking them all into
// the verified list, Esc, and a tree whose bar was never opened.

#include "checktreeview.h"
#include "propagation.h"
#include "treefindbar.h"
#include "treefixture.h"
#include "services.h"
#include "slicing.h"
#include "verifiednvlist.h"
#include "verifiedpaths.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QtTest>

#include <functional>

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

// A network of the scan's shape, large enough that ticking all its devices takes a while: 60
// subsystems of 40 devices, each with 4 objects sharing 32 NVs and the all-NV node.
void buildLargeNetwork(CheckTreeView& t, int subsystems = 60, int devices = 40) {
    int device = 0;
    int object = 0;
    for (int s = 0; s < subsystems; ++s) {
        const QString subsystem = QStringLiteral("Subsystem %1").arg(s + 1);
        t.addNode({}, subsystem, subsystem);
        for (int d = 0; d < devices; ++d) {
            const QString deviceKey = QStringLiteral(" %1x").arg(device++);
            t.addNode(subsystem, deviceKey, QStringLiteral("Device %1").arg(d + 1));
            for (int o = 0; o < 4; ++o) {
                const QString objectKey = QStringLiteral(" %1y").arg(object++);
                t.addNode(deviceKey, objectKey, QStringLiteral("Object %1").arg(o + 1));
                for (int n = o; n < 32; n += 4)
                    t.addNode(objectKey, {}, QStringLiteral("nvoValue%1").arg(n + 1));
            }
            const QString allKey = QStringLiteral(" %1z").arg(object++);
            t.addNode(deviceKey, allKey, QStringLiteral("[All Network Variables]"));
            for (int n = 0; n < 32; ++n)
                t.addNode(allKey, {}, QStringLiteral("nvoValue%1").arg(n + 1));
        }
    }
}

QPushButton* tickAllButton(const CheckTreeView& tree) {
    return tree.findBar()->findChild<QPushButton*>(QStringLiteral("cmdTickAllMatches"));
}

// What a zero timer saw while it ran during some work.
struct DuringWork {
    explicit DuringWork(std::function<void()> each = {})
        : m_each(std::move(each)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            ++fired;
            busy = busy || services::busyPointerShown();
            if (m_each)
                m_each();
        });
        timer.start(0);
    }
    QTimer timer;
    int fired = 0;
    bool busy = false;

private:
    std::function<void()> m_each;
};

// Counts the key presses a control gets, while "Tick all matches" runs and after.
struct KeyWatch : QObject {
    explicit KeyWatch(const CheckTreeView& tree)
        : m_tree(tree) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            ++(m_tree.isTickingMatches() ? duringWork : afterWork);
        return QObject::eventFilter(watched, event);
    }
    int duringWork = 0;
    int afterWork = 0;

private:
    const CheckTreeView& m_tree;
};

} // namespace

class TestTreeFind : public QObject {
    Q_OBJECT
private slots:
    // Slices short enough that the networks here are worked in many of them.
    void initTestCase() { selection::setSliceMilliseconds(1); }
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

    // On a network where it takes a while, "Tick all matches" lets events run (not the user's
    // input) under the busy pointer, and ends with every node, the list and the nodeChecks just as
    // ticking each match on its own does.
    void slicedTickAllMatchesEqualsEachTick_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tickedFirst"); // subsystems the user ticked before
        QTest::addColumn<QStringList>("untickedFirst");
        QTest::newRow("every device") << QStringLiteral("Device") << QStringList{} << QStringList{};
        QTest::newRow("into a long list") << QStringLiteral("Device 1")
                                          << QStringList{"Subsystem 2", "Subsystem 5", "Subsystem 33"}
                                          << QStringList{};
        QTest::newRow("again after an untick") << QStringLiteral("Device 2")
                                               << QStringList{"Subsystem 7", "Subsystem 8"}
                                               << QStringList{"Subsystem 7"};
        QTest::newRow("NVs") << QStringLiteral("nvoValue3") << QStringList{"Subsystem 60"} << QStringList{};
    }
    void slicedTickAllMatchesEqualsEachTick() {
        QFETCH(QString, text);
        QFETCH(QStringList, tickedFirst);
        QFETCH(QStringList, untickedFirst);
        CheckTreeView tree;
        buildLargeNetwork(tree);
        CheckTreeView reference;
        buildLargeNetwork(reference);
        VerifiedNvList list;
        connectNodeCheck(tree, list);
        VerifiedPaths expected;
        const auto click = [&](CheckTreeView& t, VerifiedNvTarget& target, const QString& key, bool checked) {
            const int node = t.nodeByKey(key);
            t.setChecked(node, checked);
            propagateNodeCheck(t, node, target);
        };
        for (const QString& key : tickedFirst) {
            click(tree, list, key, true);
            click(reference, expected, key, true);
        }
        for (const QString& key : untickedFirst) {
            click(tree, list, key, false);
            click(reference, expected, key, false);
        }
        tree.resize(400, 300);
        tree.show();
        tree.openFindBar();
        tree.find(text);
        reference.find(text);
        QVERIFY(!tree.matches().empty());
        for (int node : reference.matches()) {
            reference.setChecked(node, true);
            propagateNodeCheck(reference, node, expected);
        }

        QSignalSpy checks(&tree, &CheckTreeView::nodeCheck);
        bool shownDown = false;
        const DuringWork during([&] { shownDown = shownDown || tickAllButton(tree)->isDown(); });
        QTest::mouseClick(tickAllButton(tree), Qt::LeftButton);

        QVERIFY(during.fired > 0);
        QVERIFY(during.busy);
        QVERIFY(shownDown);
        QVERIFY(!services::busyPointerShown());
        QVERIFY(!tickAllButton(tree)->isDown());
        QCOMPARE(checks.count(), int(tree.matches().size()));
        QCOMPARE(list.paths(), expected.paths());
        for (int node = 1; node <= tree.nodeCount(); ++node)
            QVERIFY2(tree.isChecked(node) == reference.isChecked(node), qPrintable(tree.fullPath(node)));
    }

    // A click that ticks or unticks a node holding many paths lets events run too, and the untick
    // leaves nothing listed or ticked below it.
    void largeTickAndUntickAreSliced() {
        CheckTreeView tree;
        buildLargeNetwork(tree, 1, 600);
        VerifiedNvList list;
        connectNodeCheck(tree, list);
        const int top = tree.nodeByKey(QStringLiteral("Subsystem 1"));
        for (const bool checked : {true, false}) {
            const DuringWork during;
            tree.setChecked(top, checked);
            emit tree.nodeCheck(top);
            QVERIFY(during.fired > 0);
            QVERIFY(during.busy);
            QVERIFY(!services::busyPointerShown());
            QCOMPARE(list.count(), checked ? 600 * 64 : 0);
        }
        for (int node = 1; node <= tree.nodeCount(); ++node)
            QVERIFY(!tree.isChecked(node));
    }

    // A new opening while "Tick all matches" runs (the nodes and the list emptied from the events it
    // lets run) ends the work: nothing of the old network is ticked or listed afterwards, and the
    // tree and its bar work as before.
    void newOpeningEndsTickAllMatches_data() {
        QTest::addColumn<bool>("whileSorting"); // after the nodes, while the list takes the paths
        QTest::newRow("while ticking") << false;
        QTest::newRow("while the list sorts") << true;
    }
    void newOpeningEndsTickAllMatches() {
        QFETCH(bool, whileSorting);
        CheckTreeView tree;
        buildLargeNetwork(tree);
        VerifiedNvList list;
        bool nodesDone = false;
        connect(&tree, &CheckTreeView::nodeChecksFinished, [&] { nodesDone = true; });
        connectNodeCheck(tree, list);
        tree.openFindBar();
        tree.find(QStringLiteral("Device"));
        bool opened = false;
        const DuringWork during([&] {
            if (opened || nodesDone != whileSorting)
                return;
            opened = true;
            tree.clearNodes();
            list.clear();
        });
        QTest::mouseClick(tickAllButton(tree), Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(tree.nodeCount(), 0);
        QCOMPARE(list.count(), 0);
        QVERIFY(!tree.isTickingMatches());
        QVERIFY(!services::busyPointerShown());
        QVERIFY(!tickAllButton(tree)->isDown());

        fixture::buildTree(tree);
        tree.find(QStringLiteral("nvoTemp"));
        QTest::mouseClick(tickAllButton(tree), Qt::LeftButton);
        QCOMPARE(list.paths(), (QStringList{"Building\\Dev A\\[All Network Variables]\\nvoTemp",
                                            "Building\\Dev A\\Thermostat\\nvoTemp"}));
    }

    // Keys the user types while "Tick all matches" works wait until the work is over: a letter
    // reaching the find field half way would change the matches under the ticks. Only a window
    // system gives real input (the offscreen platform has none, and a posted event is no input):
    // the case runs under a window manager (tst_treefind_wm), where xdotool types the key.
    void inputDuringTickAllMatchesWaits() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a window system's input: run under a window manager (tst_treefind_wm)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        CheckTreeView tree;
        buildLargeNetwork(tree);
        VerifiedNvList list;
        connectNodeCheck(tree, list);
        tree.resize(400, 300);
        tree.show();
        tree.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tree));
        tree.openFindBar();
        QLineEdit* field = tree.findBar()->textField();
        field->setText(QStringLiteral("Device"));
        const size_t matches = tree.matches().size();
        QCOMPARE(matches, size_t(60 * 40));
        QVERIFY(field->hasFocus());

        KeyWatch typed(tree);
        field->installEventFilter(&typed);
        bool sent = false;
        int slicesAfter = 0;
        const DuringWork during([&] {
            if (!sent) {
                sent = true;
                QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("x")}),
                         0);
                return;
            }
            // The key is at the program's door by the next slices, which must leave it there.
            if (++slicesAfter == 1)
                QThread::msleep(200);
        });
        QSignalSpy checks(&tree, &CheckTreeView::nodeCheck);
        tree.tickAllMatches();
        QVERIFY(sent);
        QVERIFY2(slicesAfter >= 2, qPrintable(QString::number(slicesAfter)));
        QCOMPARE(typed.duringWork, 0);
        QCOMPARE(size_t(checks.count()), matches);
        QCOMPARE(list.count(), int(matches) * 32 * 2);
        // Once the work is over the key is taken, as typed.
        QTRY_COMPARE(typed.afterWork, 1);
        QCOMPARE(field->text(), QStringLiteral("Devicex"));
    }

    // The tree's window going away while its ticks let events run ends the work without touching
    // what is gone, and the busy pointer goes with it.
    void treeGoneDuringTickAllMatches() {
        auto* tree = new CheckTreeView;
        buildLargeNetwork(*tree);
        VerifiedNvList list;
        connectNodeCheck(*tree, list);
        tree->openFindBar();
        tree->find(QStringLiteral("Device"));
        const QPointer<CheckTreeView> watched(tree);
        const DuringWork during([&] { delete watched.data(); });
        tree->tickAllMatches();
        QVERIFY(watched.isNull());
        QVERIFY(!services::busyPointerShown());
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

    // Emptying the tree (a new opening) drops the matches with the nodes they pointed at, and the
    // bar says so: no count of the old tree, no "Tick all matches" that would tick nothing. Enter
    // looks for the text still in the field in the new tree, and its matches are ticked.
    void newNodesAreFoundAfterAClear() {
        ShownTree t;
        VerifiedNvList list;
        connectNodeCheck(t.tree, list);
        t.tree.openFindBar();
        t.type(QStringLiteral("nvi"));
        QCOMPARE(t.tree.matches().size(), size_t(7));
        QTest::keyClick(t.tree.findBar()->textField(), Qt::Key_Return);
        QCOMPARE(t.count(), QStringLiteral("2 of 7"));
        QVERIFY(tickAllButton(t.tree)->isEnabled());
        t.tree.clearNodes();
        QVERIFY(t.tree.matches().empty());
        QCOMPARE(t.count(), QString());
        QVERIFY(!tickAllButton(t.tree)->isEnabled());

        t.tree.addNode({}, QStringLiteral("Yard"), QStringLiteral("Yard"));
        t.tree.addNode(QStringLiteral("Yard"), QStringLiteral(" 0x"), QStringLiteral("Gate"));
        t.tree.addNode(QStringLiteral(" 0x"), QString(), QStringLiteral("nviDeep"));
        t.tree.addNode(QStringLiteral(" 0x"), QString(), QStringLiteral("nviOpen"));
        t.tree.addNode(QStringLiteral(" 0x"), QString(), QStringLiteral("nvoState"));
        QCOMPARE(t.tree.findBar()->textField()->text(), QStringLiteral("nvi"));
        QTest::keyClick(t.tree.findBar()->textField(), Qt::Key_Return);
        QCOMPARE(pathsOf(t.tree, t.tree.matches()), (QStringList{"Yard\\Gate\\nviDeep", "Yard\\Gate\\nviOpen"}));
        QCOMPARE(t.count(), QStringLiteral("1 of 2"));
        QTest::mouseClick(tickAllButton(t.tree), Qt::LeftButton);
        QCOMPARE(list.paths(), (QStringList{"Yard\\Gate\\nviDeep", "Yard\\Gate\\nviOpen"}));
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
