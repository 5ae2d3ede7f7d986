// The paths sketra-page is asked for come out in the verified list's order, without duplicates,
// whether they take the fast order for printable ASCII or the list's own sort.

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "nvpathlist.h"
#include "requestedpaths.h"
#include "verifiedpaths.h"

class TestRequestedPaths : public QObject {
    Q_OBJECT
private slots:
    void sortedAsTheVerifiedList_data();
    void sortedAsTheVerifiedList();
    void treeOrderSortedAsTheVerifiedList();
    void everyPathReadsBackInAnyOrder();
    void listFilesAreBoundedByWhatTheyHold_data();
    void listFilesAreBoundedByWhatTheyHold();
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
    QTest::addColumn<int>("longest");
    // Case, punctuation against letters and digits, spaces, separators, prefixes of each other.
    QTest::newRow("printable ASCII") << QStringLiteral("aAbBzZ09 _-.\\[]()!~`'\"@#$%^&*+=|{}:;<>,?/") << 3000
                                     << 8;
    QTest::newRow("few characters, many duplicates and prefixes") << QStringLiteral("aA\\ 1") << 3000 << 8;
    // Paths are compared many bytes at a time: first differences on either side of such steps.
    QTest::newRow("long paths, long shared starts") << QStringLiteral("aaaaaaaaaaaaaaaA\\") << 3000 << 40;
    QTest::newRow("beyond ASCII") << QStringLiteral("aAéÉ\\ 1č") << 500 << 8;
}

void TestRequestedPaths::sortedAsTheVerifiedList() {
    QFETCH(QString, alphabet);
    QFETCH(int, count);
    QFETCH(int, longest);
    QRandomGenerator random(7);
    QStringList paths;
    RequestedPaths requested;
    for (int i = 0; i < count; ++i) {
        QString path;
        for (int length = int(random.bounded(1, longest + 1)); length > 0; --length)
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

// A list of one-letter lines (as `yes` gives) costs far more than its bytes: the bound counts each
// path's bookkeeping too, so such a stream is refused long before the memory is gone. A line may be
// as long as a listed path can be, and no longer.
// The sorted paths are kept by what each shares with the one before: each must read back whole,
// in order, out of order and backwards, also where the kept text runs on into another block (a few
// mebibytes) and where a path shares nothing or all but its last byte with its neighbour.
void TestRequestedPaths::everyPathReadsBackInAnyOrder() {
    QRandomGenerator random(11);
    QStringList paths;
    RequestedPaths requested;
    for (int i = 0; i < 24000; ++i) {
        QString tail;
        for (int k = 0; k < 200; ++k)
            tail += QChar(u'a' + random.bounded(26));
        const QString path = i % 3 == 0 ? tail : QStringLiteral("Area %1\\%2").arg(i % 7).arg(tail);
        paths << path << path + u'x';
        requested.add(path);
        requested.add(path + u'x');
    }
    const std::shared_ptr<const webpage::NvPaths> sorted = requested.takeSorted();
    const QStringList expected = VerifiedPaths(paths).paths();
    QCOMPARE(sorted->size(), expected.size());
    for (qsizetype i = 0; i < sorted->size(); ++i)
        QCOMPARE(sorted->at(i), expected.at(i));
    for (qsizetype i = sorted->size(); i-- > 0;)
        QCOMPARE(sorted->at(i), expected.at(i));
    for (int k = 0; k < 2000; ++k) {
        const qsizetype i = random.bounded(int(sorted->size()));
        QCOMPARE(sorted->at(i), expected.at(i));
    }
}

void TestRequestedPaths::listFilesAreBoundedByWhatTheyHold_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<QString>("failure"); // %1 is the file's name; empty when it is read
    QTest::addColumn<qsizetype>("paths");

    constexpr qint64 mib = 1024 * 1024;
    QByteArray yes;
    for (int i = 0; i < 40000; ++i)
        yes += "y\n";
    // 29 bytes a path: 36,157 of them fit a mebibyte, the next does not.
    QTest::newRow("one-letter lines") << yes << mib
                                      << "the NV paths reach past 1 MiB at line 36158 of \"%1\", the most kept for a page"
                                      << qsizetype(0);
    QTest::newRow("one-letter lines within the bound") << yes.left(2 * 36157) << mib << QString() << qsizetype(36157);
    const QByteArray longest(NvPathList::lineBytesBound, 'x');
    QTest::newRow("a line of the longest path") << longest + "\r\ny" << 4 * mib << QString() << qsizetype(2);
    QTest::newRow("a line one byte longer")
        << "y\n" + longest + "x\n" << 4 * mib
        << "line 2 of \"%1\" is longer than 1024 KiB, the most read for an NV path" << qsizetype(0);
    QTest::newRow("an endless last line") << "y\n" + longest + "x" << 4 * mib
                                          << "line 2 of \"%1\" is longer than 1024 KiB, the most read for an NV path"
                                          << qsizetype(0);
}

void TestRequestedPaths::listFilesAreBoundedByWhatTheyHold() {
    QFETCH(QByteArray, contents);
    QFETCH(qint64, bound);
    QFETCH(QString, failure);
    QFETCH(qsizetype, paths);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list%1.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
    file.close();
    RequestedPaths requested;
    const std::optional<QString> got = readNvFile(path, requested, bound);
    if (failure.isEmpty()) {
        QCOMPARE(got, std::nullopt);
        QCOMPARE(requested.size(), paths);
        QVERIFY(requested.keptBytes() <= bound);
    } else {
        QCOMPARE(got.value_or(QString()), failure.arg(path));
    }
}

QTEST_GUILESS_MAIN(TestRequestedPaths)
#include "tst_requestedpaths.moc"
