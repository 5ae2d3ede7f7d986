#include "checktreeview.h"
#include "propagation.h"
#include "treefixture.h"
#include "verifiednvlist.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <random>

Q_DECLARE_METATYPE(std::vector<bool>)

namespace {
const QString dev = QStringLiteral("Building\\Dev A");
const QString thermostat = dev + QStringLiteral("\\Thermostat");
const QString devAll = dev + QStringLiteral("\\[All Network Variables]");
const QStringList devANvs = {devAll + "\\nviMode", devAll + "\\nviSetpoint", devAll + "\\nvoTemp",
                             thermostat + "\\nviSetpoint", thermostat + "\\nvoTemp"};
} // namespace

class TestPropagation : public QObject {
    Q_OBJECT
private slots:
    void ticks_data();
    void ticks();
    void untickDeviceRemovesNvsTickedOneByOne();
    void nestedSubsystemLimit();
    void verifiedOrder_data();
    void verifiedOrder();
    void listRowsFollowPaths();
    void plainTextsOrderAsTheCollatorDoes();
    void manyRunsIntoALongList();
    void batchesMatchOneByOne_data();
    void batchesMatchOneByOne();
    void heldAdditionsGoInOnce();
    void programTicksReachTheView();
    void secondOpeningTakesItsOwnNvs();

private:
    // A user's tick: the new state, then the handler.
    static void tick(CheckTreeView& t, VerifiedNvTarget& list, const QString& path, bool checked) {
        const int node = fixture::byPath(t, path);
        QVERIFY2(node, qPrintable(path));
        t.setChecked(node, checked);
        propagateNodeCheck(t, node, list);
    }
};

void TestPropagation::ticks_data() {
    // Ticks (path, state) in order, then the list expected.
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<std::vector<bool>>("states");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("NV node") << QStringList{thermostat + "\\nvoTemp"} << std::vector<bool>{true}
                             << QStringList{thermostat + "\\nvoTemp"};
    QTest::newRow("NV node ticked and unticked")
        << QStringList{thermostat + "\\nvoTemp", thermostat + "\\nvoTemp"} << std::vector<bool>{true, false}
        << QStringList{};
    QTest::newRow("device with objects: object NVs twice")
        << QStringList{dev} << std::vector<bool>{true} << devANvs;
    QTest::newRow("object, then its device: no second entry")
        << QStringList{thermostat, dev} << std::vector<bool>{true, true} << devANvs;
    QTest::newRow("device ticked twice") << QStringList{dev, dev} << std::vector<bool>{true, true} << devANvs;
    QTest::newRow("device without children")
        << QStringList{"Building\\Empty Dev"} << std::vector<bool>{true} << QStringList{};
    QTest::newRow("object without NVs")
        << QStringList{dev + "\\Empty Obj"} << std::vector<bool>{true} << QStringList{};
    QTest::newRow("unticking what was never ticked")
        << QStringList{dev} << std::vector<bool>{false} << QStringList{};
    QTest::newRow("names equal but for case are two entries")
        << QStringList{"Case\\Dev"} << std::vector<bool>{true}
        << QStringList{"Case\\Dev\\nviValue", "Case\\Dev\\nvivalue"};
}

void TestPropagation::ticks() {
    QFETCH(QStringList, paths);
    QFETCH(std::vector<bool>, states);
    QFETCH(QStringList, expected);
    CheckTreeView t;
    fixture::buildTree(t);
    VerifiedNvList list;
    for (qsizetype i = 0; i < paths.size(); ++i)
        tick(t, list, paths[i], states[std::size_t(i)]);
    QCOMPARE(list.paths(), expected);
}

void TestPropagation::untickDeviceRemovesNvsTickedOneByOne() {
    CheckTreeView t;
    fixture::buildTree(t);
    VerifiedNvList list;
    for (const QString& nv : devANvs)
        tick(t, list, nv, true);
    // Every NV ticked one by one leaves the device itself unticked.
    QVERIFY(!t.isChecked(fixture::byPath(t, dev)));
    QCOMPARE(list.paths(), devANvs);

    tick(t, list, "Case\\Dev\\nviValue", true);
    tick(t, list, dev, false);
    QCOMPARE(list.paths(), QStringList{"Case\\Dev\\nviValue"});
    for (const QString& nv : devANvs)
        QVERIFY(!t.isChecked(fixture::byPath(t, nv)));
}

void TestPropagation::nestedSubsystemLimit() {
    CheckTreeView t;
    fixture::buildTree(t);
    VerifiedPaths list;
    tick(t, list, "Building", true);

    QStringList expected = devANvs;
    expected.append("Building\\Floor 2\\Plain Dev\\nviDirect");
    QCOMPARE(list.paths(), expected);

    // Three levels down are ticked, the fourth is not; the other root is untouched.
    for (const char* reached :
         {"Building\\Floor 2\\Room Controller\\Sensor",
          "Building\\Floor 2\\Room Controller\\[All Network Variables]",
          "Building\\Floor 2\\Floor 2a\\Deep Dev", "Building\\Dev A\\Thermostat\\nvoTemp"})
        QVERIFY2(t.isChecked(fixture::byPath(t, reached)), reached);
    for (const char* beyond : {"Building\\Floor 2\\Room Controller\\Sensor\\nvoLux",
                               "Building\\Floor 2\\Floor 2a\\Deep Dev\\nviDeep", "Case"})
        QVERIFY2(!t.isChecked(fixture::byPath(t, beyond)), beyond);

    // Ticking below never changes an ancestor.
    tick(t, list, "Case\\Dev", true);
    QVERIFY(!t.isChecked(fixture::byPath(t, "Case")));
}

void TestPropagation::verifiedOrder_data() {
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("letter case ignored") << QStringList{"b", "C", "a"} << QStringList{"a", "b", "C"};
    QTest::newRow("case tie, upper first added")
        << QStringList{"aB", "ab", "Ab"} << QStringList{"Ab", "aB", "ab"};
    QTest::newRow("case tie, lower first added")
        << QStringList{"ab", "Ab", "aB"} << QStringList{"Ab", "aB", "ab"};
    QTest::newRow("exact duplicate dropped")
        << QStringList{"x\\y", "X\\y", "x\\y"} << QStringList{"X\\y", "x\\y"};
    QTest::newRow("prefix first") << QStringList{"S\\Dev 10", "S\\Dev 1", "S\\dev"}
                                  << QStringList{"S\\dev", "S\\Dev 1", "S\\Dev 10"};
    // The separator sorts before the digits, as punctuation does.
    QTest::newRow("separator before digits") << QStringList{"Floor 10\\a", "Floor 1\\b", "Floor 2\\c"}
                                             << QStringList{"Floor 1\\b", "Floor 10\\a", "Floor 2\\c"};
    // Accented letters sort with their base letter, whatever the locale of the machine.
    QTest::newRow("accents with their letter") << QStringList{"Zone", "Öl", "Étage", "Ob", "Ärm", "Etage"}
                                               << QStringList{"Ärm", "Etage", "Étage", "Ob", "Öl", "Zone"};
    QTest::newRow("dotted and dotless i")
        << QStringList{"ız", "İz", "iz", "Iz"} << QStringList{"Iz", "iz", "İz", "ız"};
}

void TestPropagation::verifiedOrder() {
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    // Also run under other locales (see CMakeLists.txt); make sure the locale really is in force.
    if (const QString locale = qEnvironmentVariable("SKETRA_TEST_LOCALE"); !locale.isEmpty())
        QCOMPARE(QLocale().name(), locale);
    VerifiedNvList list;
    for (const QString& p : added)
        list.addVerifiedNV(p);
    QCOMPARE(list.paths(), expected);
    QCOMPARE(VerifiedPaths(added).paths(), expected);
    QStringList sorted = expected;
    std::sort(sorted.begin(), sorted.end(), verifiedOrderLess);
    QCOMPARE(sorted, expected);
}

void TestPropagation::listRowsFollowPaths() {
    VerifiedNvList list;
    QCOMPARE(list.objectName(), QStringLiteral("lstVerifiedNVs"));
    for (const char* p : {"m", "B", "z", "a", "b", "M"})
        list.addVerifiedNV(p);
    list.removeVerifiedNV("b");
    list.removeVerifiedNV("Z"); // only an exact match goes
    list.removeVerifiedNV("absent");
    const QStringList expected{"a", "B", "M", "m", "z"};
    QCOMPARE(list.paths(), expected);
    QCOMPARE(list.count(), int(expected.size()));
    for (int row = 0; row < list.count(); ++row)
        QCOMPARE(list.text(row), expected[row]);
    list.clear();
    QCOMPARE(list.count(), 0);
    QVERIFY(list.paths().isEmpty());
    list.addVerifiedNV("a");
    QCOMPARE(list.text(0), QStringLiteral("a"));
}

void TestPropagation::batchesMatchOneByOne_data() {
    QTest::addColumn<int>("batchSize");
    QTest::newRow("a few") << 3;
    QTest::newRow("many") << 40;
}

// A tick hands the list all its paths at once; the result must be that of adding or removing them
// one by one, with the list box's rows equal to the paths.
void TestPropagation::batchesMatchOneByOne() {
    QFETCH(int, batchSize);
    QRandomGenerator random(4711);
    // Short texts over few letters: many duplicates and many names equal but for case.
    const auto randomPath = [&] {
        QString path;
        const int length = 1 + int(random.bounded(4));
        for (int i = 0; i < length; ++i)
            path += QStringLiteral("aAbB\\")[int(random.bounded(5))];
        return path;
    };
    VerifiedNvList list;
    // The rows go in and out in runs: the views must be told of each exactly as it happens.
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    VerifiedPaths batched;
    VerifiedPaths oneByOne;
    for (int round = 0; round < 60; ++round) {
        QStringList batch;
        for (int i = 0; i < batchSize; ++i)
            batch.append(randomPath());
        const bool add = random.bounded(3) != 0;
        if (add) {
            list.addVerifiedNVs(batch);
            batched.addVerifiedNVs(batch);
        } else {
            list.removeVerifiedNVs(batch);
            batched.removeVerifiedNVs(batch);
        }
        for (const QString& p : batch) {
            if (add)
                oneByOne.insert(p);
            else
                oneByOne.remove(p);
        }
        QCOMPARE(list.paths(), oneByOne.paths());
        QCOMPARE(batched.paths(), oneByOne.paths());
        QStringList rows;
        for (int row = 0; row < list.count(); ++row)
            rows.append(list.model()->index(row, 0).data().toString());
        QCOMPARE(rows, oneByOne.paths());
    }
    QVERIFY(oneByOne.size() > 10);
}

// Printable ASCII texts are ordered without the collator: the order must be the collator's all the
// same, for every pair of characters, for longer texts, and for texts mixed with others.
void TestPropagation::plainTextsOrderAsTheCollatorDoes() {
    QCollator collator{QLocale(QLocale::English)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    const auto reference = [&collator](const QString& a, const QString& b) {
        const int collated = collator.compare(a, b);
        return collated != 0 ? collated < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    };
    QStringList texts;
    for (char16_t a = 0x20; a < 0x7f; ++a) {
        texts.append(QString(QChar(a)));
        for (char16_t b = 0x20; b < 0x7f; ++b)
            texts.append(QString(QChar(a)) + QChar(b));
    }
    // Longer texts, a few with letters beyond ASCII, a combining accent or a control character.
    QRandomGenerator random(21);
    const QString alphabet = QStringLiteral("aAbBzZ09 -_\\[]'.~éÉßøÖ\u0301\u0007");
    for (int i = 0; i < 4000; ++i) {
        QString text;
        const int length = 1 + int(random.bounded(7));
        for (int c = 0; c < length; ++c)
            text += alphabet[int(random.bounded(i % 4 == 0 ? alphabet.size() : alphabet.size() - 9))];
        texts.append(text);
    }
    QStringList expected = texts;
    std::sort(expected.begin(), expected.end(), reference);
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());

    QStringList shuffled = texts;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    QCOMPARE(VerifiedPaths::sortedBatch(shuffled), expected);
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QVERIFY2(verifiedOrderLess(expected.at(i - 1), expected.at(i)),
                 qPrintable(expected.at(i - 1) + " / " + expected.at(i)));
        QVERIFY(!verifiedOrderLess(expected.at(i), expected.at(i - 1)));
    }
}

// A batch of many runs into a long list makes the list anew: the rows are the same as when each
// path goes in on its own, and the current row stays on its path.
void TestPropagation::manyRunsIntoALongList() {
    const auto path = [](int n) { return QStringLiteral("Site\\Dev %1\\nvo").arg(n, 5, 10, QChar(u'0')); };
    QStringList even;
    QStringList odd;
    QStringList all;
    for (int n = 0; n < 24000; ++n) {
        (n % 2 == 0 ? even : odd).append(path(n));
        all.append(path(n));
    }
    VerifiedNvList list;
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.addVerifiedNVs(even);
    list.setCurrentRow(5000);
    QCOMPARE(list.text(list.currentRow()), path(10000));
    std::reverse(odd.begin(), odd.end());
    list.addVerifiedNVs(odd);
    QCOMPARE(list.paths(), all);
    QCOMPARE(list.text(list.currentRow()), path(10000));

    QStringList thirds;
    QStringList kept;
    for (int n = 0; n < 24000; ++n)
        (n % 3 == 0 ? thirds : kept).append(path(n));
    list.setCurrentRow(9999);
    list.removeVerifiedNVs(thirds);
    QCOMPARE(list.paths(), kept);
    QCOMPARE(list.currentRow(), 9999); // its own path went: the row it had
}

// "Tick all matches" holds the list's additions and sorts them in once at the end; a removal in
// between still finds what was added before it.
void TestPropagation::heldAdditionsGoInOnce() {
    VerifiedNvList list;
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.addVerifiedNV("m");
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    list.holdAdditions();
    list.addVerifiedNVs({"b", "z", "a"});
    list.addVerifiedNV("c");
    QCOMPARE(list.paths(), QStringList{"m"});
    list.holdAdditions(); // nested: only the outer release lets them in
    list.addVerifiedNVs({"y", "a"});
    list.releaseAdditions();
    QCOMPARE(list.count(), 1);
    list.releaseAdditions();
    QCOMPARE(list.paths(), (QStringList{"a", "b", "c", "m", "y", "z"}));
    QCOMPARE(inserted.count(), 2); // one run before "m", one after

    list.holdAdditions();
    list.addVerifiedNVs({"d", "e"});
    list.removeVerifiedNVs({"e", "a"});
    list.addVerifiedNV("f");
    list.releaseAdditions();
    QCOMPARE(list.paths(), (QStringList{"b", "c", "d", "f", "m", "y", "z"}));
}

namespace {
// The nodes a model announced as changed in their check boxes.
QSet<int> announcedChecks(const CheckTreeView& t, const QSignalSpy& changes) {
    QSet<int> nodes;
    for (const QList<QVariant>& change : changes) {
        const auto from = change.at(0).value<QModelIndex>();
        const auto to = change.at(1).value<QModelIndex>();
        const auto roles = change.at(2).value<QList<int>>();
        if (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))
            continue;
        for (int row = from.row(); row <= to.row(); ++row)
            nodes.insert(t.nodeAt(from.siblingAtRow(row)));
    }
    return nodes;
}
} // namespace

// Every check box the program sets (a tick passed down, the copy between the two trees) is
// announced to the view, so that no box stays as it was on the screen.
void TestPropagation::programTicksReachTheView() {
    CheckTreeView t;
    fixture::buildTree(t);
    VerifiedNvList list;
    connectNodeCheck(t, list);
    t.expandAll();
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    QSignalSpy changes(t.model(), &QAbstractItemModel::dataChanged);
    const int device = fixture::byPath(t, dev);
    fixture::pressSpace(t, device);
    QCOMPARE(list.count(), devANvs.size());
    QSet<int> ticked;
    for (int node = 1; node <= t.nodeCount(); ++node) {
        if (t.isChecked(node))
            ticked.insert(node);
    }
    QCOMPARE(ticked.size(), 9); // the device, three object nodes, five NV nodes
    QCOMPARE(announcedChecks(t, changes), ticked);

    CheckTreeView floating;
    floating.showNodesOf(t);
    floating.expandAll();
    floating.show();
    QVERIFY(QTest::qWaitForWindowExposed(&floating));
    QSignalSpy copied(floating.model(), &QAbstractItemModel::dataChanged);
    copyNodeChecks(t, floating);
    QCOMPARE(announcedChecks(floating, copied), ticked);
}

// The tree is emptied for the next opening: a node of the second network is an NV or not by its
// own key, never by the key a node of the same number had in the first.
void TestPropagation::secondOpeningTakesItsOwnNvs() {
    CheckTreeView t;
    fixture::buildTree(t);
    VerifiedNvList list;
    connectNodeCheck(t, list);
    QVERIFY(!t.key(3).isEmpty()); // "Thermostat", an object node
    t.clearNodes();
    t.addNode({}, QStringLiteral("Yard"), QStringLiteral("Yard"));
    t.addNode(QStringLiteral("Yard"), QStringLiteral(" 0x"), QStringLiteral("Gate"));
    t.addNode(QStringLiteral(" 0x"), {}, QStringLiteral("nviOpen"));
    QVERIFY(t.store().isNv(2));
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    fixture::pressSpace(t, t.nodeByKey(QStringLiteral(" 0x")));
    QCOMPARE(list.paths(), QStringList{QStringLiteral("Yard\\Gate\\nviOpen")});
    fixture::pressSpace(t, 3); // the NV itself: unticked, and gone from the list
    QCOMPARE(list.paths(), QStringList());
}

QTEST_MAIN(TestPropagation)
#include "tst_propagation.moc"
