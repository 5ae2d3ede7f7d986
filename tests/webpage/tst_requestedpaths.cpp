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
};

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
    const std::shared_ptr<const webpage::NvPaths> sorted = requested.takeSorted();
    QStringList got;
    for (qsizetype i = 0; i < sorted->size(); ++i)
        got << sorted->at(i);
    const QStringList expected = VerifiedPaths(paths).paths();
    QVERIFY(expected.size() < paths.size()); // the rows hold duplicates to drop
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestRequestedPaths)
#include "tst_requestedpaths.moc"
