// The paths sketra-page is asked for come out in the verified list's order, without duplicates,
// whether they take the fast order for printable ASCII or the list's own sort.

#include <QRandomGenerator>
#include <QtTest>

#include "requestedpaths.h"
#include "verifiedpaths.h"

class TestRequestedPaths : public QObject {
    Q_OBJECT
private slots:
    void sortedAsTheVerifiedList_data();
    void sortedAsTheVerifiedList();
    void treeOrderSortedAsTheVerifiedList();
};

namespace {

QStringList sortedPaths(RequestedPaths& requested) {
    const std::shared_ptr<const webpage::NvPaths> sorted = requested.takeSorted();
    QStringList paths;
    for (qsizetype i = 0; i < sorted->size(); ++i)
        paths << sorted->at(i);
    return paths;
}

} // namespace

void TestRequestedPaths::sortedAsTheVerifiedList_data() {
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<int>("count");
    // Case, punctuation against letters and digits, spaces, separators, prefixes of each other.
    QTest::newRow("printable ASCII") << QStringLiteral("aAbBzZ09 _-.\\[]()!~`'\"@#$%^&*+=|{}:;<>,?/") << 3000;
    QTest::newRow("few characters, many duplicates and prefixes") << QStringLiteral("aA\\ 1") << 3000;
    QTest::newRow("beyond ASCII") << QStringLiteral("aAéÉ\\ 1č") << 500;
}

void TestRequestedPaths::sortedAsTheVerifiedList() {
    QFETCH(QString, alphabet);
    QFETCH(int, count);
    QRandomGenerator random(7);
    QStringList paths;
    RequestedPaths requested;
    for (int i = 0; i < count; ++i) {
        QString path;
        for (int length = int(random.bounded(1, 9)); length > 0; --length)
            path += alphabet.at(random.bounded(alphabet.size()));
        paths << path;
        requested.add(path);
    }
    const QStringList got = sortedPaths(requested);
    const QStringList expected = VerifiedPaths(paths).paths();
    QVERIFY(expected.size() < paths.size()); // the rows hold duplicates to drop
    QCOMPARE(got, expected);
}

// A list as a network's tree gives it: the NVs of one node together, nodes of a device after each
// other in no sorted order, some names being prefixes of others, some paths given twice.
void TestRequestedPaths::treeOrderSortedAsTheVerifiedList() {
    QRandomGenerator random(11);
    const QString letters = QStringLiteral("aAbB 1[]_");
    const auto name = [&] {
        QString text;
        for (int length = int(random.bounded(1, 4)); length > 0; --length)
            text += letters.at(random.bounded(letters.size()));
        return text;
    };
    QStringList paths;
    RequestedPaths requested;
    for (int area = 0; area < 6; ++area) {
        const QString areaName = name();
        for (int device = int(random.bounded(1, 8)); device > 0; --device) {
            const QString devicePath = areaName + u'\\' + name();
            for (int node = int(random.bounded(1, 5)); node > 0; --node) {
                const QString nodePath = devicePath + u'\\' + name();
                for (int nv = int(random.bounded(1, 12)); nv > 0; --nv) {
                    const QString path = nodePath + u'\\' + name();
                    paths << path;
                    requested.add(path);
                }
            }
        }
    }
    const QStringList got = sortedPaths(requested);
    const QStringList expected = VerifiedPaths(paths).paths();
    QVERIFY(expected.size() < paths.size());
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestRequestedPaths)
#include "tst_requestedpaths.moc"
