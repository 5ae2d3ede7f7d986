// The compact NV path list against the node store whose rules it follows: the same nodes taken
// or refused, the same NV paths in the same order.

#include <QtTest>

#include <functional>

#include "nodestore.h"
#include "nvpathlist.h"

namespace {

struct Add {
    QString relativeKey;
    QString key;
    QString text;
};

// Gathers every piece write() hands out into one array; the sink always returns true, so writing
// never stops early, and a false result from write() becomes "<failed>", which equals neither the
// empty output nor a list of newline-ended paths, so it can never match an expected result.
QByteArray listed(const NvPathList& list) {
    QByteArray all;
    const bool written = list.write([&](QByteArrayView piece) {
        all += piece;
        return true;
    });
    return written ? all : QByteArray("<failed>");
}

} // namespace

// Needed so addColumn and QFETCH can carry a list of Add values as test data.
Q_DECLARE_METATYPE(QList<Add>)

class TestNvPathList : public QObject {
    Q_OBJECT
private slots:
    void followsTheNodeStore_data() {
        QTest::addColumn<QList<Add>>("adds");
        // Keys such as " 0x" are used as given, and each later add names its parent by that key;
        // the last add returns to " 0y" after other branches were filled, so the output order is
        // checked against the store's order rather than the order of the adds; the non-ASCII
        // texts, one outside the BMP, check that the list writes the same UTF-8 as
        // QString::toUtf8().
        QTest::newRow("objects and the all-NV branch")
            << QList<Add>{{"", "Building", "Building"},
                          {"Building", " 0x", "Room"},
                          {" 0x", " 0y", "Block"},
                          {" 0y", "", "nviA"},
                          {" 0y", "", "nvoB"},
                          {" 0x", " 1z", "[All Network Variables]"},
                          {" 1z", "", "nviA"},
                          {"Building", "Floor", "Floor"},
                          {"Floor", " 1x", "Lamp \u00e9\u4e2d"},
                          {" 1x", "", "nvi\U0001F600"},
                          {" 0y", "", "late"}};
        // "A again" reuses the key A and "orphan" names a parent "B" that no add created; "two"
        // comes after both, so the row also checks that a refusal leaves each store able to take
        // the next node.
        QTest::newRow("refused: a key taken twice, a parent nobody has") << QList<Add>{
            {"", "A", "A"}, {"A", "", "one"}, {"", "A", "A again"}, {"B", "", "orphan"}, {"A", "", "two"}};
        // A node without a key counts as an NV wherever it sits, even a subsystem with an empty name.
        QTest::newRow("keyless and empty nodes")
            << QList<Add>{{"", "", ""}, {"", "", "root NV"}, {"", "S", ""}, {"S", "", ""}, {"S", "", "x"}};
    }

    // The three stores get the same adds one by one, each either taking the node or throwing
    // std::invalid_argument; refusals are compared at every step, so a disagreement fails at the
    // add that caused it.
    void followsTheNodeStore() {
        QFETCH(QList<Add>, adds);
        NodeStore store;
        NvPathList list;
        // A node is added and then cleared before the rows run, so every comparison covers a list
        // that has been cleared, not only a new one.
        list.addNode({}, QStringLiteral("stale"), QStringLiteral("gone"));
        list.clear();
        // Keeping no NVs changes nothing of what is refused.
        NvPathList keyed(NvPathList::Keep::KeyedOnly);
        keyed.addNode({}, QStringLiteral("stale"), QStringLiteral("gone"));
        keyed.clear();
        for (const Add& add : adds) {
            bool storeRefused = false;
            bool listRefused = false;
            bool keyedRefused = false;
            // An earlier refusal does not skip the remaining stores, so each later step also
            // checks that all of them were left in the same state.
            try {
                store.addNode(add.relativeKey, add.key, add.text);
            } catch (const std::invalid_argument&) {
                storeRefused = true;
            }
            try {
                list.addNode(add.relativeKey, add.key, add.text);
            } catch (const std::invalid_argument&) {
                listRefused = true;
            }
            try {
                keyed.addNode(add.relativeKey, add.key, add.text);
            } catch (const std::invalid_argument&) {
                keyedRefused = true;
            }
            QCOMPARE(listRefused, storeRefused);
            QCOMPARE(keyedRefused, storeRefused);
        }
        // Every row adds NVs that the full list writes, yet the KeyedOnly list must end with a
        // count of 0 and write no bytes.
        QCOMPARE(keyed.count(), 0);
        QCOMPARE(listed(keyed), QByteArray());
        QByteArray expected;
        // The expected bytes are the store's paths in its own order, each in UTF-8 and followed by
        // '\n', the last included.
        store.forEachNvPath([&](const QString& path) { expected += path.toUtf8() + '\n'; });
        QCOMPARE(listed(list), expected);
    }

    // Many paths come out in pieces, in order, and a refused piece ends the writing.
    void writesInPiecesAndStopsAtAFailedWrite() {
        NvPathList list;
        list.addNode({}, QStringLiteral("D"), QStringLiteral("Device"));
        // Enough NVs that write() must call the sink more than once; the piece size is not fixed
        // here, only that there is more than one piece.
        const int count = 200000;
        for (int i = 0; i < count; ++i)
            list.addNode(QStringLiteral("D"), {}, QStringLiteral("nv%1").arg(i));
        int pieces = 0;
        QByteArray all;
        QVERIFY(list.write([&](QByteArrayView piece) {
            ++pieces;
            all += piece;
            return true;
        }));
        QVERIFY(pieces > 1);
        // One '\n' per NV means no line was lost or repeated where one piece ends and the next
        // begins.
        QCOMPARE(all.count('\n'), count);
        QVERIFY(all.startsWith("Device\\nv0\nDevice\\nv1\n"));
        QVERIFY(all.endsWith(QStringLiteral("Device\\nv%1\n").arg(count - 1).toUtf8()));

        int tries = 0;
        // The sink refuses the first piece it is offered: write() must return false and must not
        // offer any further piece, so tries stays at 1.
        QVERIFY(!list.write([&](QByteArrayView) {
            ++tries;
            return false;
        }));
        QCOMPARE(tries, 1);
    }
};

QTEST_GUILESS_MAIN(TestNvPathList)
#include "tst_nvpathlist.moc"
