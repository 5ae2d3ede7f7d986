// The registry functions on real hive files: values byte for byte, names and order, the key tree,
// protection, handles, and the files that are missing, read-only or not a hive at all.

#include "registry.h"
#include "testhive.h"

#include <QThread>
#include <QtTest>

#include <memory>

using namespace registry;

namespace {

constexpr const char* product = "Software\\Orvane\\Sketra";

struct Read {
    LONG result = ERROR_SUCCESS;
    quint32 type = 0;
    QByteArray data;
};

// Opens the key for reading and fetches the value the way callers do: size first, then the data.
Read readValue(const char* path, const char* name) {
    Read read;
    HKEY key = 0;
    // Opens with KEY_READ, so every read in these tests goes through a read-only handle. A missing
    // key ends the helper here with the open's status, type 0 and empty data.
    read.result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
    if (read.result != ERROR_SUCCESS)
        return read;
    quint32 size = 0;
    // The first query passes no buffer, so it only fills in the type and the length in bytes. For
    // "7.0", written without a terminator, the size comes back as 3.
    read.result = RegQueryValueExA(key, name, nullptr, &read.type, nullptr, &size);
    if (read.result == ERROR_SUCCESS) {
        // The buffer is sized to exactly the reported length before the second query fills it.
        read.data.resize(qsizetype(size));
        read.result = RegQueryValueExA(key, name, nullptr, &read.type,
                                       reinterpret_cast<quint8*>(read.data.data()), &size);
        // Cut to the length the second query reports, which can be below the first one's if the
        // value changed in between.
        read.data.truncate(qsizetype(size));
    }
    RegCloseKey(key);
    return read;
}

// The key and every missing key on its path are made first, then the value is set. The status
// returned is that of creation if it failed, otherwise that of the write.
LONG writeValue(const char* path, const char* name, quint32 type, const QByteArray& data) {
    HKEY key = 0;
    LONG result = RegCreateKeyA(HKEY_LOCAL_MACHINE, path, &key);
    if (result == ERROR_SUCCESS)
        result = RegSetValueExA(key, name, 0, type, reinterpret_cast<const quint8*>(data.constData()),
                                quint32(data.size()));
    RegCloseKey(key);
    return result;
}

// Makes the key and its whole path, keeping only the status; the handle is closed right away.
LONG createKey(const char* path) {
    HKEY key = 0;
    const LONG result = RegCreateKeyA(HKEY_LOCAL_MACHINE, path, &key);
    RegCloseKey(key);
    return result;
}

// RegOpenKeyA without an access mask; only ERROR_SUCCESS counts as the key being there.
bool keyExists(const char* path) {
    HKEY key = 0;
    const LONG result = RegOpenKeyA(HKEY_LOCAL_MACHINE, path, &key);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// The subkey names in enumeration order; a failure shows as a last entry "<error N>".
QList<QByteArray> subkeys(const char* path) {
    QList<QByteArray> names;
    HKEY key = 0;
    // When the key itself cannot be opened, the list holds just the error entry, so a comparison
    // with the expected names fails with the status visible.
    if (const LONG result = RegOpenKeyA(HKEY_LOCAL_MACHINE, path, &key); result != ERROR_SUCCESS)
        return {"<error " + QByteArray::number(result) + '>'};
    // Room for 255 characters plus the terminating zero, which RegEnumKeyA needs inside the given
    // size.
    char name[256];
    // Walks the index from 0 until ERROR_NO_MORE_ITEMS. Any other status is appended as a last
    // entry and stops the walk, so an error in the middle cannot pass as a short list.
    for (quint32 index = 0;; ++index) {
        const LONG result = RegEnumKeyA(key, index, name, sizeof name);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS) {
            names.append("<error " + QByteArray::number(result) + '>');
            break;
        }
        names.append(QByteArray(name));
    }
    RegCloseKey(key);
    return names;
}

// Value names in enumeration order, read through the library's enumValue with no type or data
// wanted. Any non-success status ends the list, and "<no key>" marks a key that could not be
// opened.
QList<QByteArray> valueNames(const char* path) {
    QList<QByteArray> names;
    HKEY key = 0;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, path, &key) != ERROR_SUCCESS)
        return {"<no key>"};
    QByteArray name;
    for (quint32 index = 0; enumValue(key, index, &name, nullptr, nullptr) == ERROR_SUCCESS; ++index)
        names.append(name);
    RegCloseKey(key);
    return names;
}

// Eight bytes with a zero in the middle, so a test fails if data is cut at the first zero instead
// of kept by its length.
const QByteArray bytesAbc = QByteArray("abc\0more", 8);

} // namespace

// Tests the registry calls against a hive file. init gives each test function a hive of its own,
// and the helpers above go through HKEY_LOCAL_MACHINE on whichever hive the environment names at
// the time of the call.
class TestRegistry : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHive> hive;

private slots:
    // Qt Test runs init before every test function, including each data row. Each one therefore
    // starts on a new hive with the read-only switch cleared, even when an earlier test changed
    // both variables.
    void init() {
        hive = std::make_unique<TestHive>();
        qputenv("ZERVO_REGISTRY", hive->path.toLocal8Bit());
        qunsetenv("ZERVO_REGISTRY_READONLY");
    }

    void valuesKeepTheirBytesAndType_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QByteArray>("data");
        // No terminating zero is added on write: the stored size must be 3, not 4.
        QTest::newRow("text without terminator") << QByteArray("Version") << REG_SZ << QByteArray("7.0");
        QTest::newRow("zero inside") << QByteArray("Mixed") << REG_SZ << bytesAbc;
        // An empty name stands for the key's default value.
        QTest::newRow("default value") << QByteArray() << REG_SZ << QByteArray("C:\\Sketra");
        QTest::newRow("expandable") << QByteArray("Path") << REG_EXPAND_SZ << QByteArray("%ROOT%\\bin");
        QTest::newRow("binary") << QByteArray("Key") << REG_BINARY << QByteArray("\x00\xff\x10\x00", 4);
        QTest::newRow("dword") << QByteArray("Count") << REG_DWORD << QByteArray("\x02\x01\x00\x00", 4);
        // Zero bytes of data; the test skips its short-buffer check for this row.
        QTest::newRow("empty") << QByteArray("Nothing") << REG_BINARY << QByteArray("");
        QTest::newRow("ISO-8859-1") << QByteArray("Gr\xfc\xdf") << REG_SZ << QByteArray("\xc9t\xe9");
        // A type number outside the named constants above must still be stored and returned
        // exactly as given.
        QTest::newRow("unknown type") << QByteArray("Odd") << quint32(11) << QByteArray("\x01", 1);
    }
    void valuesKeepTheirBytesAndType() {
        QFETCH(QByteArray, name);
        QFETCH(quint32, type);
        QFETCH(QByteArray, data);
        // Every row writes into the same key under the row's own name.
        QCOMPARE(writeValue(product, name.constData(), type, data), ERROR_SUCCESS);

        // The default value is named "" when written and nullptr when read.
        const char* readName = name.isEmpty() ? nullptr : name.constData();
        HKEY key = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, product, &key), ERROR_SUCCESS);
        quint32 gotType = 0;
        quint32 size = 0;
        // Size-only query: the type must match what was written, and the size must be the data's
        // length in bytes.
        QCOMPARE(RegQueryValueExA(key, readName, nullptr, &gotType, nullptr, &size), ERROR_SUCCESS);
        QCOMPARE(gotType, type);
        QCOMPARE(size, quint32(data.size()));

        // Four guard bytes of 0xaa follow the room for the value. For "7.0" the buffer is 7 bytes,
        // and after the read the last 4 must still be 0xaa.
        QByteArray buffer(data.size() + 4, '\xaa');
        // size goes in as the whole buffer's capacity and must come out as the value's length.
        size = quint32(buffer.size());
        QCOMPARE(RegQueryValueExA(key, readName, nullptr, nullptr, reinterpret_cast<quint8*>(buffer.data()),
                                  &size),
                 ERROR_SUCCESS);
        // The returned size is the value's length, not the 7-byte capacity passed in.
        QCOMPARE(size, quint32(data.size()));
        QCOMPARE(buffer, data + QByteArray(4, '\xaa')); // nothing written past the value

        // An empty value has no buffer one byte too small, so this check runs only for data of one
        // byte or more.
        if (!data.isEmpty()) {
            // One byte short of the value: the call must fail with ERROR_MORE_DATA, still report
            // the full size and the type, and leave every 0xbb byte as it was.
            QByteArray small(data.size() - 1, '\xbb');
            size = quint32(small.size());
            gotType = 0;
            QCOMPARE(RegQueryValueExA(key, readName, nullptr, &gotType,
                                      reinterpret_cast<quint8*>(small.data()), &size),
                     ERROR_MORE_DATA);
            QCOMPARE(size, quint32(data.size()));
            QCOMPARE(gotType, type);
            QCOMPARE(small, QByteArray(data.size() - 1, '\xbb'));
        }
        // The handle is closed only after all reads through it are done.
        RegCloseKey(key);

        // What the file holds, not what the code makes of it.
        QCOMPARE(rawValue(hive->path, QStringLiteral("SELECT hex(data) FROM value WHERE name = ?"),
                          {QString::fromLatin1(name.constData())}) // "" for the default value, not NULL
                     .toByteArray(),
                 data.toHex().toUpper());
    }

    // A value keeps the place and spelling of its first write. Rewriting "beta" as "BETA" replaces
    // the type and data but neither the name nor its position.
    void valuesKeepTheirPlaceAndFirstSpelling() {
        QCOMPARE(writeValue(product, "Alpha", REG_SZ, "1"), ERROR_SUCCESS);
        QCOMPARE(writeValue(product, "beta", REG_SZ, "2"), ERROR_SUCCESS);
        QCOMPARE(writeValue(product, "Gamma", REG_SZ, "3"), ERROR_SUCCESS);
        // The DWORD replaces the REG_SZ written as "beta" earlier, since only ASCII case differs.
        QCOMPARE(writeValue(product, "BETA", REG_DWORD, QByteArray("\x07\x00\x00\x00", 4)), ERROR_SUCCESS);
        QCOMPARE(writeValue(product, "", REG_SZ, "default"), ERROR_SUCCESS);
        // Only ASCII letters fold: É and é are two names.
        QCOMPARE(writeValue(product, "\xc9", REG_SZ, "upper"), ERROR_SUCCESS);
        QCOMPARE(writeValue(product, "\xe9", REG_SZ, "lower"), ERROR_SUCCESS);
        // "beta" stays second and lowercase. The default value sits where it was first written,
        // and É and é are separate entries.
        QCOMPARE(valueNames(product), (QList<QByteArray>{"Alpha", "beta", "Gamma", "", "\xc9", "\xe9"}));

        // A third spelling still finds the value and returns the DWORD written last.
        const Read beta = readValue(product, "Beta");
        QCOMPARE(beta.result, ERROR_SUCCESS);
        QCOMPARE(beta.type, REG_DWORD);
        QCOMPARE(beta.data, QByteArray("\x07\x00\x00\x00", 4));
        // Both the key path and the value name fold ASCII case.
        QCOMPARE(readValue("SOFTWARE\\orvane\\SKETRA", "gAMMA").data, QByteArray("3"));
        // é finds only its own value, not the one named É.
        QCOMPARE(readValue(product, "\xe9").data, QByteArray("lower"));
        QCOMPARE(readValue(product, "Delta").result, ERROR_FILE_NOT_FOUND);
        // The same miss twice in a row still reports ERROR_FILE_NOT_FOUND.
        QCOMPARE(readValue(product, "Delta").result, ERROR_FILE_NOT_FOUND);
        // The last error message after the miss names the value that was asked for.
        QVERIFY2(lastErrorMessage().contains(QLatin1String("Delta")), qPrintable(lastErrorMessage()));
    }

    void keyNamesIgnoreAsciiCaseOnly() {
        QCOMPARE(createKey("Software\\Orvane"), ERROR_SUCCESS);
        QCOMPARE(createKey("SOFTWARE\\ORVANE\\Sketra"), ERROR_SUCCESS);
        // Two spellings of the same path leave one key, listed under its first spelling.
        QCOMPARE(subkeys(""), QList<QByteArray>{"Software"});
        // A lowercase path reaches the key; the child keeps its first spelling too.
        QCOMPARE(subkeys("software"), QList<QByteArray>{"Orvane"});
        QVERIFY(keyExists("software\\orvane\\SKETRA"));

        QCOMPARE(createKey("\xc9t\xe9"), ERROR_SUCCESS);
        QCOMPARE(createKey("\xe9t\xe9"), ERROR_SUCCESS);
        // Its t folds to the first key's T, but É against é does not, so this is a third key.
        QCOMPARE(createKey("\xc9T\xc9"), ERROR_SUCCESS); // not the first: É and é differ
        // All three keep creation order after the earlier key.
        QCOMPARE(subkeys(""), (QList<QByteArray>{"Software", "\xc9t\xe9", "\xe9t\xe9", "\xc9T\xc9"}));
    }

    void createMakesEveryKeyOnTheWay() {
        HKEY deep = 0;
        // One call makes all four levels and returns a handle to the deepest.
        QCOMPARE(RegCreateKeyA(HKEY_LOCAL_MACHINE, "a\\b\\c\\d", &deep), ERROR_SUCCESS);
        // A usable handle comes back, not 0.
        QVERIFY(deep != 0);
        for (const char* path : {"a", "a\\b", "a\\b\\c", "a\\b\\c\\d"})
            QVERIFY2(keyExists(path), path);
        QCOMPARE(RegSetValueExA(deep, "v", 0, REG_SZ, reinterpret_cast<const quint8*>("x"), 1),
                 ERROR_SUCCESS);
        // The value set through the returned handle is reached by a path and name in other case.
        QCOMPARE(readValue("A\\B\\C\\D", "V").data, QByteArray("x"));
        RegCloseKey(deep);

        HKEY b = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "a\\b", &b), ERROR_SUCCESS);
        HKEY below = 0;
        // Creation relative to an opened key makes the path below that key.
        QCOMPARE(RegCreateKeyA(b, "x\\y", &below), ERROR_SUCCESS);
        QVERIFY(keyExists("a\\b\\x\\y"));
        RegCloseKey(below);
        RegCloseKey(b);

        // Creation order, not name order; a deleted key's place is not taken by a new one.
        for (const char* name : {"zeta", "alpha", "Mid"})
            QCOMPARE(createKey(name), ERROR_SUCCESS);
        // "alpha" is removed from between "zeta" and "Mid".
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "alpha"), ERROR_SUCCESS);
        QCOMPARE(createKey("beta"), ERROR_SUCCESS);
        // "a" comes first because it was made earlier in this test, and "beta" goes at the end
        // rather than into alpha's old place.
        QCOMPARE(subkeys(""), (QList<QByteArray>{"a", "zeta", "Mid", "beta"}));
    }

    void pathSyntax_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<LONG>("result");
        QTest::newRow("plain") << QByteArray("a\\b") << ERROR_SUCCESS;
        // One trailing backslash is accepted as the same key.
        QTest::newRow("trailing backslash") << QByteArray("a\\b\\") << ERROR_SUCCESS;
        QTest::newRow("other case") << QByteArray("A\\B") << ERROR_SUCCESS;
        QTest::newRow("missing") << QByteArray("a\\c") << ERROR_FILE_NOT_FOUND;
        // Two backslashes in a row make an empty name inside the path, which is refused.
        QTest::newRow("empty name inside") << QByteArray("a\\\\b") << ERROR_INVALID_PARAMETER;
        QTest::newRow("leading backslash") << QByteArray("\\a") << ERROR_INVALID_PARAMETER;
        QTest::newRow("only a backslash") << QByteArray("\\") << ERROR_INVALID_PARAMETER;
        // Only one trailing backslash is allowed; two count as an empty name.
        QTest::newRow("two trailing backslashes") << QByteArray("a\\\\") << ERROR_INVALID_PARAMETER;
    }
    void pathSyntax() {
        QFETCH(QByteArray, path);
        QFETCH(LONG, result);
        // Every row starts from a\b, so only the path under test decides the result.
        QCOMPARE(createKey("a\\b"), ERROR_SUCCESS);
        HKEY key = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, path.constData(), &key), result);
        // The handle is filled only on success and stays 0 on every failure.
        QCOMPARE(key != 0, result == ERROR_SUCCESS);
        RegCloseKey(key);
        // For malformed paths, create and delete must refuse with the same status and leave the
        // tree exactly a and a\b.
        if (result == ERROR_INVALID_PARAMETER) {
            QCOMPARE(RegCreateKeyA(HKEY_LOCAL_MACHINE, path.constData(), &key), result);
            QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.constData()), result);
            QCOMPARE(subkeys(""), QList<QByteArray>{"a"});
            QCOMPARE(subkeys("a"), QList<QByteArray>{"b"});
        }
    }

    void deleteRefusesAKeyWithSubkeys() {
        QCOMPARE(writeValue("a\\b", "v", REG_SZ, "x"), ERROR_SUCCESS);
        // "a" still has the child "b", so the delete is refused and b's value stays.
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "a"), ERROR_KEY_HAS_CHILDREN);
        QCOMPARE(readValue("a\\b", "v").data, QByteArray("x"));
        // The path is matched ignoring ASCII case.
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "A\\B"), ERROR_SUCCESS);
        // A second delete of the same key finds nothing.
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "a\\b"), ERROR_FILE_NOT_FOUND);
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "a"), ERROR_SUCCESS);
        QCOMPARE(subkeys(""), QList<QByteArray>{});
        // An empty path on the predefined key would mean the top key, which cannot be deleted.
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);

        // "" deletes the key the handle stands for; its values go with it.
        HKEY key = 0;
        QCOMPARE(writeValue("gone", "v", REG_SZ, "x"), ERROR_SUCCESS);
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "gone", &key), ERROR_SUCCESS);
        // An empty path deletes the key the opened handle stands for.
        QCOMPARE(RegDeleteKeyA(key, ""), ERROR_SUCCESS);
        QVERIFY(!keyExists("gone"));
        // The hive file itself has no value rows left, so the key's values went with it.
        QCOMPARE(rawValue(hive->path, QStringLiteral("SELECT count(*) FROM value")).toInt(), 0);
        // Closing the handle of a deleted key is still allowed.
        RegCloseKey(key);
    }

    void handleOfADeletedKeyFails() {
        QCOMPARE(writeValue("old", "v", REG_SZ, "x"), ERROR_SUCCESS);
        HKEY stale = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "old", &stale), ERROR_SUCCESS);
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "old"), ERROR_SUCCESS);
        // A key made afterwards must not be reached through the old handle.
        QCOMPARE(createKey("new"), ERROR_SUCCESS);

        quint32 size = 0;
        // Every call through the stale handle fails with ERROR_FILE_NOT_FOUND, not
        // ERROR_INVALID_HANDLE.
        QCOMPARE(RegQueryValueExA(stale, "v", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
        QCOMPARE(RegSetValueExA(stale, "w", 0, REG_SZ, reinterpret_cast<const quint8*>("y"), 1),
                 ERROR_FILE_NOT_FOUND);
        HKEY child = 0;
        QCOMPARE(RegCreateKeyA(stale, "sub", &child), ERROR_FILE_NOT_FOUND);
        char name[16];
        QCOMPARE(RegEnumKeyA(stale, 0, name, sizeof name), ERROR_FILE_NOT_FOUND);
        // "new" is still empty, so none of the calls through the stale handle landed on the key
        // made after the delete.
        QCOMPARE(valueNames("new"), QList<QByteArray>{});
        QCOMPARE(subkeys("new"), QList<QByteArray>{});
        // Closing the stale handle succeeds and frees it.
        QCOMPARE(RegCloseKey(stale), ERROR_SUCCESS);
    }

    void invalidHandles_data() {
        QTest::addColumn<HKEY>("handle");
        QTest::newRow("zero") << HKEY(0);
        // A value that was never handed out by an open.
        QTest::newRow("never opened") << HKEY(0x7777);
        QTest::newRow("other predefined key") << HKEY(0x80000001);
        // The value 1 only marks this row. The test replaces it with a real handle and closes that
        // handle before the calls.
        QTest::newRow("closed") << HKEY(1); // stands for a handle opened and closed in the test
    }
    void invalidHandles() {
        QFETCH(HKEY, handle);
        // Gives each row an existing key and subkey that a valid handle could have reached.
        QCOMPARE(writeValue("k\\sub", "v", REG_SZ, "x"), ERROR_SUCCESS);
        if (handle == 1) {
            // The closed handle is the one for "k", whose child "sub" the calls below ask for.
            QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "k", &handle), ERROR_SUCCESS);
            QCOMPARE(RegCloseKey(handle), ERROR_SUCCESS);
        }
        HKEY result = 0;
        // Every call on the handle, including the close, must answer ERROR_INVALID_HANDLE.
        QCOMPARE(RegOpenKeyA(handle, "sub", &result), ERROR_INVALID_HANDLE);
        QCOMPARE(RegOpenKeyExA(handle, "sub", 0, KEY_READ, &result), ERROR_INVALID_HANDLE);
        QCOMPARE(RegCreateKeyA(handle, "new", &result), ERROR_INVALID_HANDLE);
        quint32 size = 0;
        QCOMPARE(RegQueryValueExA(handle, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        QCOMPARE(RegSetValueExA(handle, "v", 0, REG_SZ, reinterpret_cast<const quint8*>("y"), 1),
                 ERROR_INVALID_HANDLE);
        char name[16];
        QCOMPARE(RegEnumKeyA(handle, 0, name, sizeof name), ERROR_INVALID_HANDLE);
        QCOMPARE(RegDeleteKeyA(handle, "sub"), ERROR_INVALID_HANDLE);
        QCOMPARE(RegCloseKey(handle), ERROR_INVALID_HANDLE);
        // Nothing under "k" was changed by the refused calls.
        QCOMPARE(subkeys("k"), QList<QByteArray>{"sub"});
    }

    void predefinedKeyStaysOpen() {
        // Closing the predefined key succeeds every time and leaves it usable.
        QCOMPARE(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
        QCOMPARE(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
        QCOMPARE(
            RegSetValueExA(HKEY_LOCAL_MACHINE, "top", 0, REG_SZ, reinterpret_cast<const quint8*>("1"), 1),
            ERROR_SUCCESS);
        // An empty path reads values stored on the top key.
        QCOMPARE(readValue("", "top").data, QByteArray("1"));
    }

    void enumKeyNeedsRoomForTheZero() {
        QCOMPARE(createKey("Sketra"), ERROR_SUCCESS);
        // Eight bytes filled with 'x' show exactly how many the call writes.
        char name[8];
        std::memset(name, 'x', sizeof name);
        // A room of 6 holds the six-letter name but not its zero, so the call refuses.
        QCOMPARE(RegEnumKeyA(HKEY_LOCAL_MACHINE, 0, name, 6), ERROR_MORE_DATA);
        // A room of 7 fits the name and its zero.
        QCOMPARE(RegEnumKeyA(HKEY_LOCAL_MACHINE, 0, name, 7), ERROR_SUCCESS);
        // Exactly seven bytes were written: the name and a zero, with the eighth still 'x'.
        QCOMPARE(QByteArray(name, 8), QByteArray("Sketra\0x", 8));
        // The top key has only one child, so index 1 is past the end.
        QCOMPARE(RegEnumKeyA(HKEY_LOCAL_MACHINE, 1, name, 8), ERROR_NO_MORE_ITEMS);
        // No buffer with a non-zero size is refused as a bad parameter.
        QCOMPARE(RegEnumKeyA(HKEY_LOCAL_MACHINE, 0, nullptr, 8), ERROR_INVALID_PARAMETER);
    }

    void argumentsAreChecked() {
        QCOMPARE(writeValue(product, "v", REG_SZ, "x"), ERROR_SUCCESS);
        HKEY key = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, product, &key), ERROR_SUCCESS);
        quint32 reserved = 0;
        quint32 size = 1;
        quint8 buffer[4];
        // The reserved pointer must be null.
        QCOMPARE(RegQueryValueExA(key, "v", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
        // A buffer without a size pointer is refused.
        QCOMPARE(RegQueryValueExA(key, "v", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
        // The reserved argument must be 0.
        QCOMPARE(RegSetValueExA(key, "v", 1, REG_SZ, buffer, 1), ERROR_INVALID_PARAMETER);
        // No data with a size of 3 is refused.
        QCOMPARE(RegSetValueExA(key, "v", 0, REG_SZ, nullptr, 3), ERROR_INVALID_PARAMETER);
        // None of the refused calls changed the stored value.
        QCOMPARE(readValue(product, "v").data, QByteArray("x"));
        // A null result pointer is refused for open and create alike.
        QCOMPARE(RegOpenKeyA(key, "", nullptr), ERROR_INVALID_PARAMETER);
        QCOMPARE(RegCreateKeyA(key, "new", nullptr), ERROR_INVALID_PARAMETER);
        // The refused create made no key either.
        QVERIFY(!keyExists("Software\\Orvane\\Sketra\\new"));
        RegCloseKey(key);
    }

    void handleRightsFollowTheRequest() {
        QCOMPARE(createKey(product), ERROR_SUCCESS);
        HKEY reader = 0;
        // The rights asked for at open stay with the handle.
        QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, product, 0, KEY_READ, &reader), ERROR_SUCCESS);
        // A KEY_READ handle can neither set values nor make subkeys.
        QCOMPARE(RegSetValueExA(reader, "v", 0, REG_SZ, reinterpret_cast<const quint8*>("x"), 1),
                 ERROR_ACCESS_DENIED);
        HKEY child = 0;
        QCOMPARE(RegCreateKeyA(reader, "new", &child), ERROR_ACCESS_DENIED);
        RegCloseKey(reader);
        HKEY writer = 0;
        // A KEY_WRITE handle on the same key can do both.
        QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, product, 0, KEY_WRITE, &writer), ERROR_SUCCESS);
        QCOMPARE(RegSetValueExA(writer, "v", 0, REG_SZ, reinterpret_cast<const quint8*>("x"), 1),
                 ERROR_SUCCESS);
        QCOMPARE(RegCreateKeyA(writer, "new", &child), ERROR_SUCCESS);
        RegCloseKey(child);
        RegCloseKey(writer);
        // Only the writes through the KEY_WRITE handle reached the hive.
        QCOMPARE(valueNames(product), QList<QByteArray>{"v"});
        QCOMPARE(subkeys(product), QList<QByteArray>{"new"});
    }

    void protectedKeysRefuseChangesBelowThem() {
        QCOMPARE(writeValue("Locked\\Inner", "v", REG_SZ, "kept"), ERROR_SUCCESS);
        QCOMPARE(createKey("Open"), ERROR_SUCCESS);
        // The mark is set by a path in other case than the key was made with.
        QCOMPARE(setProtected(QStringLiteral("locked"), true), ERROR_SUCCESS);
        // Marking a key that does not exist fails and makes nothing.
        QCOMPARE(setProtected(QStringLiteral("Nowhere"), true), ERROR_FILE_NOT_FOUND);

        HKEY locked = 0;
        HKEY inner = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Locked", &locked), ERROR_SUCCESS);
        // Plain opens still succeed on and below the mark; only changes are refused.
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Locked\\Inner", &inner), ERROR_SUCCESS);
        HKEY result = 0;
        QCOMPARE(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Locked\\New", &result), ERROR_ACCESS_DENIED);
        // Creation relative to the unmarked child is refused too.
        QCOMPARE(RegCreateKeyA(inner, "Deeper\\Still", &result), ERROR_ACCESS_DENIED);
        // Through the unmarked key below the marked one.
        QCOMPARE(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Locked\\Inner\\New", &result), ERROR_ACCESS_DENIED);
        // The refusal's message says the key is protected.
        QVERIFY2(lastErrorMessage().contains(QLatin1String("protected")), qPrintable(lastErrorMessage()));
        // Neither the marked key nor its child takes a value write.
        for (HKEY key : {locked, inner})
            QCOMPARE(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const quint8*>("new"), 3),
                     ERROR_ACCESS_DENIED);
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Locked\\Inner"), ERROR_ACCESS_DENIED);
        // Deleting through the handle with an empty path is refused as well.
        QCOMPARE(RegDeleteKeyA(inner, ""), ERROR_ACCESS_DENIED);
        // Asking for write rights on or below the mark is refused at open time.
        QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Locked\\Inner", 0, KEY_ALL_ACCESS, &result),
                 ERROR_ACCESS_DENIED);
        QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Locked", 0, KEY_WRITE, &result), ERROR_ACCESS_DENIED);
        // After a refused open the result handle stays 0.
        QCOMPARE(result, HKEY(0));

        // Reading goes on, and the rest of the tree is not touched by the mark.
        QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Locked\\Inner", 0, KEY_READ, &result), ERROR_SUCCESS);
        RegCloseKey(result);
        QCOMPARE(readValue("Locked\\Inner", "v").data, QByteArray("kept"));
        QCOMPARE(subkeys("Locked"), QList<QByteArray>{"Inner"});
        QCOMPARE(createKey("Open\\Sub"), ERROR_SUCCESS);
        // A key whose name only starts like the marked one's is not below it.
        QCOMPARE(createKey("Lockedness"), ERROR_SUCCESS);
        // The top key stays writable.
        QCOMPARE(writeValue("", "top", REG_SZ, "1"), ERROR_SUCCESS);

        // A protected leaf refuses deletion by itself; clearing a mark below a marked key does not free it.
        QCOMPARE(setProtected(QStringLiteral("Open\\Sub"), true), ERROR_SUCCESS);
        // A mark on a leaf stops its own deletion, not just changes below it.
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Open\\Sub"), ERROR_ACCESS_DENIED);
        // Clearing Inner's own mark succeeds, but Locked's mark above it still refuses the write.
        QCOMPARE(setProtected(QStringLiteral("Locked\\Inner"), false), ERROR_SUCCESS);
        QCOMPARE(RegSetValueExA(inner, "v", 0, REG_SZ, reinterpret_cast<const quint8*>("new"), 3),
                 ERROR_ACCESS_DENIED);

        // Only once the upper mark is cleared do the write and delete through Inner go through.
        QCOMPARE(setProtected(QStringLiteral("Locked"), false), ERROR_SUCCESS);
        QCOMPARE(RegSetValueExA(inner, "v", 0, REG_SZ, reinterpret_cast<const quint8*>("new"), 3),
                 ERROR_SUCCESS);
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Locked\\Inner"), ERROR_SUCCESS);
        RegCloseKey(inner);
        RegCloseKey(locked);
    }

    // The one-read listings give what a loop over the index gives, in the same order.
    void listingsMatchEnumeration() {
        // Three subkeys, made in an order that is not name order.
        for (const char* name : {"zeta", "Alpha", "mid"})
            QCOMPARE(createKey(QByteArray(QByteArray(product) + '\\' + name).constData()), ERROR_SUCCESS);
        QCOMPARE(writeValue(product, "b", REG_SZ, "1"), ERROR_SUCCESS);
        // The default value is stored second, after "b".
        QCOMPARE(writeValue(product, "", REG_DWORD, QByteArray("\x05\0\0\0", 4)), ERROR_SUCCESS);
        // "B" replaces the value written as "b" and keeps its place and spelling, so two values
        // remain.
        QCOMPARE(writeValue(product, "B", REG_BINARY, bytesAbc), ERROR_SUCCESS);
        HKEY key = 0;
        QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, product, 0, KEY_READ, &key), ERROR_SUCCESS);
        QList<QByteArray> names;
        QCOMPARE(listSubkeys(key, &names), ERROR_SUCCESS);
        // listSubkeys gives the same names in the same order as the index loop.
        QCOMPARE(names, subkeys(product));
        QList<Value> values;
        QCOMPARE(listValues(key, &values), ERROR_SUCCESS);
        // Two values, the replaced one first with the BINARY type and bytes of the later write.
        QCOMPARE(values.size(), 2);
        QCOMPARE(values.at(0).name, QByteArray("b"));
        QCOMPARE(values.at(0).type, REG_BINARY);
        QCOMPARE(values.at(0).data, bytesAbc);
        QCOMPARE(values.at(1).name, QByteArray(""));
        QCOMPARE(values.at(1).data, QByteArray("\x05\0\0\0", 4));
        RegCloseKey(key);
        // A handle never handed out is refused here as well.
        QCOMPARE(listSubkeys(HKEY(0x7777), &names), ERROR_INVALID_HANDLE);
    }

    void deleteTreeTakesAllOrNothing() {
        QCOMPARE(writeValue("Tree\\A\\A1", "v", REG_SZ, "x"), ERROR_SUCCESS);
        QCOMPARE(writeValue("Tree\\B", "v", REG_SZ, "x"), ERROR_SUCCESS);
        QCOMPARE(writeValue("Tree", "v", REG_SZ, "x"), ERROR_SUCCESS);
        QCOMPARE(writeValue("TreeNeighbour", "v", REG_SZ, "stays"), ERROR_SUCCESS);
        // The protected key is deep inside the tree, beside ones that could be deleted first.
        QCOMPARE(setProtected(QStringLiteral("Tree\\B"), true), ERROR_SUCCESS);
        // Whole-file snapshot, used to show that the refusal changed nothing at all.
        const QByteArray before = fileBytes(hive->path);
        // Refused for the whole tree. The message names the blocking key with its stored spelling,
        // though the path was given in lowercase.
        QCOMPARE(deleteTree(HKEY_LOCAL_MACHINE, "tree"), ERROR_ACCESS_DENIED);
        QCOMPARE(lastErrorMessage(), QStringLiteral("HKEY_LOCAL_MACHINE\\Tree\\B: the key is protected"));
        // The file is byte for byte the same, so no key of the tree went before the protected one
        // was found.
        QCOMPARE(fileBytes(hive->path), before);
        // An empty path names the top key, which cannot be deleted.
        QCOMPARE(deleteTree(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
        QCOMPARE(deleteTree(HKEY_LOCAL_MACHINE, "Nowhere"), ERROR_FILE_NOT_FOUND);

        QCOMPARE(setProtected(QStringLiteral("Tree\\B"), false), ERROR_SUCCESS);
        // A trailing backslash is accepted here too.
        QCOMPARE(deleteTree(HKEY_LOCAL_MACHINE, "Tree\\"), ERROR_SUCCESS);
        // The key with a shared name prefix outlives the tree.
        QCOMPARE(subkeys(""), QList<QByteArray>{"TreeNeighbour"});
        QCOMPARE(rawValue(hive->path, QStringLiteral("SELECT count(*) FROM key")).toInt(), 2);
        // Its one value row is the only one left.
        QCOMPARE(rawValue(hive->path, QStringLiteral("SELECT count(*) FROM value")).toInt(), 1);
    }

    // Writes inside a transaction are seen by the thread that makes them, by nobody else before the
    // commit, and by nobody at all when one of them failed.
    void transactionIsAllOrNothing() {
        // A protected key gives a write that fails inside the batch.
        QCOMPARE(writeValue("Locked", "v", REG_SZ, "kept"), ERROR_SUCCESS);
        QCOMPARE(setProtected(QStringLiteral("Locked"), true), ERROR_SUCCESS);
        // Counts rows in the file directly, so it sees only what has reached the file.
        const auto count = [this] {
            return rawValue(hive->path, QStringLiteral("SELECT count(*) FROM value")).toInt();
        };
        {
            Transaction batch;
            QCOMPARE(writeValue(product, "First", REG_SZ, "1"), ERROR_SUCCESS);
            // The writing thread already sees its own uncommitted write.
            QCOMPARE(readValue(product, "First").data, QByteArray("1"));
            // Refused inside the batch; the batch goes on taking writes after it.
            QCOMPARE(writeValue("Locked", "v", REG_SZ, "new"), ERROR_ACCESS_DENIED);
            QCOMPARE(writeValue(product, "Last", REG_SZ, "2"), ERROR_SUCCESS);
            // The commit reports the earlier refusal and keeps none of the batch's writes.
            QCOMPARE(batch.commit(), ERROR_ACCESS_DENIED);
        }
        QCOMPARE(readValue(product, "First").result, ERROR_FILE_NOT_FOUND);
        // Only the protected key's value row is left.
        QCOMPARE(count(), 1);
        {
            Transaction batch;
            QCOMPARE(writeValue(product, "First", REG_SZ, "1"), ERROR_SUCCESS);
        } // gone without a commit
        // Leaving the scope without a commit discards the write.
        QCOMPARE(count(), 1);
        {
            Transaction batch;
            QCOMPARE(writeValue(product, "First", REG_SZ, "1"), ERROR_SUCCESS);
            QCOMPARE(writeValue(product, "Last", REG_SZ, "2"), ERROR_SUCCESS);
            // Before the commit, the file holds none of the batch's writes.
            QCOMPARE(count(), 1);
            QCOMPARE(batch.commit(), ERROR_SUCCESS);
        }
        // After the commit, both values are there in the order written.
        QCOMPARE(valueNames(product), (QList<QByteArray>{"First", "Last"}));

        // On a missing hive, a rolled back batch leaves no hive.
        const QString missing = hive->dir.filePath(QStringLiteral("sub/registry.db"));
        // Points at a path in a folder that does not exist yet.
        qputenv("ZERVO_REGISTRY", missing.toLocal8Bit());
        {
            Transaction batch;
            QCOMPARE(writeValue(product, "First", REG_SZ, "1"), ERROR_SUCCESS);
        }
        // The discarded batch created no file.
        QCOMPARE(fileBytes(missing), QByteArray());
        // The write is not visible after the rollback either.
        QCOMPARE(readValue(product, "First").result, ERROR_FILE_NOT_FOUND);
    }

    void readOnlyHiveRefusesWrites() {
        QCOMPARE(writeValue(product, "Version", REG_SZ, "7.0"), ERROR_SUCCESS);
        HKEY opened = 0; // opened before the switch: the handle must not keep a way to write
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, product, &opened), ERROR_SUCCESS);
        // Snapshot taken before the switch, to show that nothing is written afterwards.
        const QByteArray before = fileBytes(hive->path);
        // Read-only is switched on after the handle was opened, so the handle had the chance to
        // keep write access.
        qputenv("ZERVO_REGISTRY_READONLY", "1");

        // Reading goes on as before.
        QCOMPARE(readValue(product, "Version").data, QByteArray("7.0"));
        QCOMPARE(subkeys("Software"), QList<QByteArray>{"Orvane"});
        // Every kind of change is refused: value writes, the old handle, creation, deletion and
        // marking.
        QCOMPARE(writeValue(product, "Version", REG_SZ, "8.0"), ERROR_ACCESS_DENIED);
        QCOMPARE(RegSetValueExA(opened, "Other", 0, REG_SZ, reinterpret_cast<const quint8*>("x"), 1),
                 ERROR_ACCESS_DENIED);
        QCOMPARE(createKey("New"), ERROR_ACCESS_DENIED);
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, product), ERROR_ACCESS_DENIED);
        QCOMPARE(setProtected(QStringLiteral("Software"), true), ERROR_ACCESS_DENIED);
        // The message begins with the hive's path.
        QVERIFY2(lastErrorMessage().startsWith(hive->path), qPrintable(lastErrorMessage()));
        QCOMPARE(readValue(product, "Version").data, QByteArray("7.0"));
        // The file is unchanged, byte for byte.
        QCOMPARE(fileBytes(hive->path), before);
        RegCloseKey(opened);

        // A missing hive is not created either.
        const QString missing = hive->dir.filePath(QStringLiteral("sub/registry.db"));
        qputenv("ZERVO_REGISTRY", missing.toLocal8Bit());
        QCOMPARE(writeValue(product, "Version", REG_SZ, "7.0"), ERROR_ACCESS_DENIED);
        // No folder is made for the missing hive.
        QVERIFY(!QFileInfo::exists(hive->dir.filePath(QStringLiteral("sub"))));

        // Clearing the switch and going back to the first hive makes writes work again.
        qunsetenv("ZERVO_REGISTRY_READONLY");
        qputenv("ZERVO_REGISTRY", hive->path.toLocal8Bit());
        QCOMPARE(writeValue(product, "Version", REG_SZ, "8.0"), ERROR_SUCCESS);
        QCOMPARE(readValue(product, "Version").data, QByteArray("8.0"));
    }

    void refusedFilesStayAsTheyAre_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("message");
        // The %1 in each message is filled in with the hive path before comparing.
        QTest::newRow("damaged") << QByteArray("damaged") << "%1: not a registry hive";
        QTest::newRow("foreign") << QByteArray("foreign") << "%1: not a registry hive";
        QTest::newRow("other version") << QByteArray("other version")
                                       << "%1: a registry hive of version 2; this program reads version 1";
        QTest::newRow("plain SQLite") << QByteArray("plain SQLite") << "%1: not a registry hive";
        QTest::newRow("one byte") << QByteArray("one byte") << "%1: not a registry hive";
        const QString tables =
            QStringLiteral("%1: a damaged registry hive (its tables are not those of a registry hive)");
        const QString names =
            QStringLiteral("%1: a damaged registry hive (a key name is empty or holds a backslash)");
        QTest::newRow("column missing") << QByteArray("column missing") << tables;
        QTest::newRow("empty key name") << QByteArray("empty key name") << names;
        QTest::newRow("backslash in a key name") << QByteArray("backslash in a key name") << names;
        QTest::newRow("loop of parents") << QByteArray("loop of parents")
                                         << "%1: a damaged registry hive (keys without a way up to the top "
                                            "key: a parent missing or a loop of "
                                            "parents)";
    }
    void refusedFilesStayAsTheyAre() {
        QFETCH(QByteArray, kind);
        QFETCH(QString, message);
        // writeRefusedFile puts a file of the row's kind at the hive path.
        writeRefusedFile(hive->path, kind);
        const QByteArray before = fileBytes(hive->path);
        // The refused file must have content, so an unchanged file cannot be mistaken for an empty
        // one.
        QVERIFY(!before.isEmpty());
        // The folder listing taken now shows later whether any extra file was left behind.
        const QStringList files = folderEntries(hive->dir.path());

        HKEY key = 0;
        quint32 size = 0;
        char name[16];
        // Reads and writes alike all run against the bad file before any check.
        const LONG results[] = {
            RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software", &key),
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &key),
            RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\New", &key),
            RegQueryValueExA(HKEY_LOCAL_MACHINE, "v", nullptr, nullptr, nullptr, &size),
            RegSetValueExA(HKEY_LOCAL_MACHINE, "v", 0, REG_SZ, reinterpret_cast<const quint8*>("x"), 1),
            RegEnumKeyA(HKEY_LOCAL_MACHINE, 0, name, sizeof name),
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software"),
            setProtected(QStringLiteral("Software"), true),
        };
        // Every call answers ERROR_BADDB, whether it reads or writes.
        for (const LONG result : results)
            QCOMPARE(result, ERROR_BADDB);
        // The last error message is the one for the row's kind.
        QCOMPARE(lastErrorMessage(), message.arg(hive->path));
        // The file is unchanged, byte for byte.
        QCOMPARE(fileBytes(hive->path), before);
        QCOMPARE(folderEntries(hive->dir.path()), files); // no journal left beside it either
    }

    void missingHiveReadsAsEmptyAndIsMadeByTheFirstWrite() {
        // Neither the file nor its folders exist.
        const QString path = hive->dir.filePath(QStringLiteral("machine/zervo/registry.db"));
        qputenv("ZERVO_REGISTRY", path.toLocal8Bit());
        HKEY key = 0;
        quint32 size = 0;
        char name[16];
        // Opening, querying and deleting on a missing hive all report the key or value as not
        // found.
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software", &key), ERROR_FILE_NOT_FOUND);
        QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
        QCOMPARE(RegQueryValueExA(HKEY_LOCAL_MACHINE, "", nullptr, nullptr, nullptr, &size),
                 ERROR_FILE_NOT_FOUND);
        // Enumerating the empty top key ends at once.
        QCOMPARE(RegEnumKeyA(HKEY_LOCAL_MACHINE, 0, name, sizeof name), ERROR_NO_MORE_ITEMS);
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software"), ERROR_FILE_NOT_FOUND);
        // Marking is refused with not found as well.
        QCOMPARE(setProtected(QStringLiteral("Software"), true), ERROR_FILE_NOT_FOUND);
        // The top key opens even without a file.
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "", &key), ERROR_SUCCESS); // the root is always there
        RegCloseKey(key);
        // Reading created no folder.
        QVERIFY(!QFileInfo::exists(hive->dir.filePath(QStringLiteral("machine"))));

        // The first write makes the folders and the file.
        QCOMPARE(writeValue(product, "Version", REG_SZ, "7.0"), ERROR_SUCCESS);
        QVERIFY(QFileInfo::exists(path));
        // The new file carries the application id and user version 1, the version named in the
        // refusal messages.
        QCOMPARE(rawValue(path, QStringLiteral("PRAGMA application_id")).toInt(), 0x5A524547);
        QCOMPARE(rawValue(path, QStringLiteral("PRAGMA user_version")).toInt(), 1);
        // The value reads back from the new file.
        QCOMPARE(readValue(product, "Version").data, QByteArray("7.0"));
    }

    void emptyFileIsAHiveNotYetWritten() {
        QFile file(hive->path);
        // A zero-byte file at the hive path.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Read as a hive with no keys, not refused as damaged.
        QCOMPARE(subkeys(""), QList<QByteArray>{});
        // Reading leaves the file at zero bytes.
        QCOMPARE(fileBytes(hive->path), QByteArray());
        // The first write fills the empty file in.
        QCOMPARE(createKey("Software"), ERROR_SUCCESS);
        QCOMPARE(subkeys(""), QList<QByteArray>{"Software"});
    }

    void environmentChoosesTheHive() {
        const QString first = hive->path;
        const QString second = hive->dir.filePath(QStringLiteral("second.db"));
        QCOMPARE(writeValue(product, "Which", REG_SZ, "first"), ERROR_SUCCESS);
        HKEY onFirst = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, product, &onFirst), ERROR_SUCCESS);

        qputenv("ZERVO_REGISTRY", second.toLocal8Bit());
        // hivePath reads the environment anew on each call.
        QCOMPARE(hivePath(), second);
        // The second hive does not have the first hive's value.
        QCOMPARE(readValue(product, "Which").result, ERROR_FILE_NOT_FOUND);
        // The value is written into the second file.
        QCOMPARE(writeValue(product, "Which", REG_SZ, "second"), ERROR_SUCCESS);
        // The handle stays on the hive it was opened on.
        QCOMPARE(RegSetValueExA(onFirst, "Also", 0, REG_SZ, reinterpret_cast<const quint8*>("1"), 1),
                 ERROR_SUCCESS);
        // The second hive holds only its own value; the handle's write did not land here.
        QCOMPARE(valueNames(product), QList<QByteArray>{"Which"});

        qputenv("ZERVO_REGISTRY", first.toLocal8Bit());
        // Back on the first hive, the original value is unchanged.
        QCOMPARE(readValue(product, "Which").data, QByteArray("first"));
        // The first hive has the value written through the handle while the environment pointed
        // elsewhere.
        QCOMPARE(valueNames(product), (QList<QByteArray>{"Which", "Also"}));
        RegCloseKey(onFirst);

        qunsetenv("ZERVO_REGISTRY");
        // With the variable unset, the hive path falls back to a fixed default.
        QCOMPARE(hivePath(), QStringLiteral("/var/lib/zervo/registry.db"));
    }

    void handlesWorkFromAnotherThread() {
        QCOMPARE(writeValue(product, "Version", REG_SZ, "7.0"), ERROR_SUCCESS);
        HKEY key = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, product, &key), ERROR_SUCCESS);
        LONG written = -1;
        Read read;
        // The thread writes through a handle opened on the main thread and reads through an open
        // of its own.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            written = RegSetValueExA(key, "Build", 0, REG_SZ, reinterpret_cast<const quint8*>("42"), 2);
            read = readValue(product, "Version");
        }));
        thread->start();
        // The thread gets 30 seconds to finish before the test fails.
        QVERIFY(thread->wait(30000));
        QCOMPARE(written, ERROR_SUCCESS);
        // The thread's own read sees the value written before the thread started.
        QCOMPARE(read.data, QByteArray("7.0"));
        // The write from the thread is visible on the main thread.
        QCOMPARE(readValue(product, "Build").data, QByteArray("42"));
        RegCloseKey(key);
    }
};

// Qt Test's main makes a QCoreApplication and runs each private slot in turn.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
