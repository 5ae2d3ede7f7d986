// The plug-in's registration for directors on real hive files: CRegistry's texts and tree
// deletion, the version rule, every outcome of registering and deregistering with its box and
// what it leaves in the hive, and the registration window. The automation server's (de)
// registration runs the real program with the switch, on a service folder of the case's own.

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <unistd.h>

#include "../../app/wizardfixture.h"
#include "cregistry.h"
#include "fregisterplugin.h"
#include "pluginfixture.h"
#include "registration.h"
#include "registry.h"
#include "services.h"
#include "twips.h"

using namespace pluginfixture;
using registration::Outcome;

// Lets Outcome serve as a QTest data column and a QFETCH target in the data-driven cases below;
// without it addColumn<Outcome> and QFETCH(Outcome, ...) would not compile.
Q_DECLARE_METATYPE(registration::Outcome)

namespace {

// The ProgID the cases expect as the plug-in key's default value and inside the registration
// boxes; rows that store it are told apart from rows that store another ProgID.
const QString ProgId = QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI");
// Title of every outcome box; only the box for a program that cannot be started carries a
// different one.
const QString OutcomeTitle = QStringLiteral("Kalvex Orvane Sketra Utility");

// The case's own hive and service folder, chosen for this process and for every program it
// starts, with the services answered by the test. The start of "this program" starts the real
// sketra, so a registration really writes the service file.
struct Sandbox : Places {
    // The base Places is built before the members, so hive and serviceFolder already hold their
    // paths when the two ScopedEnv members read them; the body runs last and points the start of
    // "this program" at the real executable.
    Sandbox() { hooks.executable = Sketra; }
    // Every registry call of this process, and of any program it starts, goes to the case's own
    // hive file; the variable is put back when the Sandbox is destroyed, so cases cannot see each
    // other's keys.
    ScopedEnv hiveChoice{"ZERVO_REGISTRY", hive};
    ScopedEnv serviceChoice{"SKETRA_DBUS_SERVICE_DIR", serviceFolder};
    // Collects the program starts and message boxes that the cases inspect through programStarts
    // and messages.
    services::TestHooks hooks;
};

// The A-suffixed registry calls take one byte per character, so paths and names go as Latin-1; a
// character outside Latin-1 cannot be represented this way.
QByteArray latin1(const QString& text) {
    return text.toLatin1();
}

// Writes a value of any type with raw bytes, which the typed helpers cannot do; the value is set
// only if the key could be created or opened, and the first failing status is what is returned.
registry::LONG writeRaw(const QString& path, const QByteArray& name, quint32 type, const QByteArray& data) {
    registry::HKEY key = 0;
    registry::LONG result =
        registry::RegCreateKeyA(registry::HKEY_LOCAL_MACHINE, latin1(path).constData(), &key);
    if (result == registry::ERROR_SUCCESS)
        result =
            registry::RegSetValueExA(key, name.constData(), 0, type,
                                     reinterpret_cast<const quint8*>(data.constData()), quint32(data.size()));
    registry::RegCloseKey(key);
    return result;
}

// Setup must not fail quietly: a failed write ends the whole test run through qFatal instead of
// letting a case check a hive it did not prepare.
void writeText(const QString& path, const QByteArray& name, const QByteArray& data) {
    if (writeRaw(path, name, registry::REG_SZ, data) != registry::ERROR_SUCCESS)
        qFatal("cannot write %s", qPrintable(path));
}

// Creates a key with no values, along with any missing parents, which the tree cases use to build
// subkeys that hold nothing.
void createKey(const QString& path) {
    registry::HKEY key = 0;
    if (registry::RegCreateKeyA(registry::HKEY_LOCAL_MACHINE, latin1(path).constData(), &key) !=
        registry::ERROR_SUCCESS)
        qFatal("cannot create %s", qPrintable(path));
    registry::RegCloseKey(key);
}

// The cases use a protected key to make writes under it, or its deletion, fail on purpose.
void protect(const QString& path) {
    if (registry::setProtected(path, true) != registry::ERROR_SUCCESS)
        qFatal("cannot protect %s", qPrintable(path));
}

// Uses open rather than create, so checking for a key never adds it to the hive.
bool keyExists(const QString& path) {
    registry::HKEY key = 0;
    const bool found = registry::RegOpenKeyA(registry::HKEY_LOCAL_MACHINE, latin1(path).constData(), &key) ==
                       registry::ERROR_SUCCESS;
    registry::RegCloseKey(key);
    return found;
}

// A value's type and bytes exactly as stored ("<missing>" when it cannot be read).
QPair<quint32, QByteArray> storedValue(const QString& path, const QByteArray& name) {
    registry::HKEY key = 0;
    if (registry::RegOpenKeyA(registry::HKEY_LOCAL_MACHINE, latin1(path).constData(), &key) !=
        registry::ERROR_SUCCESS)
        return {0, "<missing>"};
    quint32 type = 0;
    quint32 size = 0;
    QByteArray data;
    // The first query passes no buffer and only asks for the size of the data.
    registry::LONG result = registry::RegQueryValueExA(key, name.constData(), nullptr, &type, nullptr, &size);
    if (result == registry::ERROR_SUCCESS) {
        // The buffer takes exactly the reported size before the second query fills it, so any
        // stored terminating zero stays visible in the bytes.
        data.resize(qsizetype(size));
        result = registry::RegQueryValueExA(key, name.constData(), nullptr, &type,
                                            reinterpret_cast<quint8*>(data.data()), &size);
    }
    registry::RegCloseKey(key);
    // Any failure, whether opening the key or either query, becomes type 0 with "<missing>", which
    // never equals a real (REG_SZ, data) pair in a comparison.
    return result == registry::ERROR_SUCCESS ? qMakePair(type, data)
                                             : qMakePair(quint32(0), QByteArray("<missing>"));
}

// Stands in for an installed bus activation with a one-line file; the folder is created first
// because a fresh sandbox may not have it yet.
void writeServiceFile(const Places& places) {
    QDir().mkpath(places.serviceFolder);
    QFile file(places.serviceFile);
    if (!file.open(QIODevice::WriteOnly) || file.write("[D-BUS Service]\n") < 0)
        qFatal("cannot write %s", qPrintable(places.serviceFile));
}

// Every box in these cases offers only an Ok button, so the buttons are checked here rather than
// passed in.
void compareBox(const services::MessageRecord& box, const QString& text, services::Icon icon,
                const QString& title) {
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.title, title);
    QCOMPARE(box.buttons, services::Buttons::Ok);
}

// A failure inside compareBox ends only compareBox: this ends the case, as a QCOMPARE of its own.
#define COMPARE_BOX(...)                                                                                     \
    do {                                                                                                     \
        compareBox(__VA_ARGS__);                                                                             \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

// "name=data" entries, the name before the first "=".
void writeEntries(const QString& path, const QStringList& entries) {
    for (const QString& entry : entries) {
        // An entry that starts with "=" gives an empty name, which is the key's default value; the
        // rows use this to store the ProgID. With no "=", at is -1, so the whole entry becomes
        // both the name and the data.
        const qsizetype at = entry.indexOf(QLatin1Char('='));
        writeText(path, latin1(entry.left(at)), latin1(entry.mid(at + 1)));
    }
}

} // namespace

class TestRegistration : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // CRegistry
    void textIsStoredWithoutTerminatingZero();
    void readTable_data();
    void readTable();
    void deleteTree();
    void protectedSubkeyStopsDeletion();
    void writeUnderProtectedKeyCreatesNothing();

    // the helpers of the version rule
    void splitVersionTable_data();
    void splitVersionTable();
    void splitAtFirstTable_data();
    void splitAtFirstTable();

    // registering and deregistering
    void registrationWritesTheTenValues();
    void registerOverStoredKey_data();
    void registerOverStoredKey();
    void serverStartFailure_data();
    void serverStartFailure();
    void protectedFolderFailsHonestly_data();
    void protectedFolderFailsHonestly();
    void registrationIsAllOrNothing();
    void deregister_data();
    void deregister();
    void deregisterWithoutWriteAccess();

    // the window
    void windowControls();
    void windowButtonsReportEveryOutcome();
    void escapeHidesAndShowsWizard();
    void closeBoxUnloads();
    void wizardOpensAndUnloadsWindow();
};

void TestRegistration::initTestCase() {
    // The programs these cases start must never reach a desktop's session bus.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// ---- CRegistry --------------------------------------------------------------------------------

void TestRegistration::textIsStoredWithoutTerminatingZero() {
    // The sandbox comes first so that the CRegistry built after it works on the case's hive.
    Sandbox s;
    CRegistry reg;
    QVERIFY(reg.setMachineSetting(QStringLiteral("Software\\Test"), QStringLiteral("Version"),
                                  QStringLiteral("7.0")));
    // Exactly three bytes are stored, with no terminating zero.
    QCOMPARE(storedValue(QStringLiteral("Software\\Test"), "Version"),
             qMakePair(registry::REG_SZ, QByteArray("7.0")));
    QCOMPARE(reg.MachineSetting(QStringLiteral("Software\\Test"), QStringLiteral("Version")),
             QStringLiteral("7.0"));
    // One byte a character both ways.
    QVERIFY(reg.setMachineSetting(QStringLiteral("Software\\Test"), QStringLiteral("Caf\u00e9"),
                                  QStringLiteral("\u00e9t\u00e9")));
    // é is stored as the single byte 0xE9, in the name as well as in the data: Latin-1 and not
    // UTF-8, which would use two bytes.
    QCOMPARE(storedValue(QStringLiteral("Software\\Test"), "Caf\xe9"),
             qMakePair(registry::REG_SZ, QByteArray("\xe9t\xe9")));
    QCOMPARE(reg.MachineSetting(QStringLiteral("Software\\Test"), QStringLiteral("Caf\u00e9")),
             QStringLiteral("\u00e9t\u00e9"));
}

void TestRegistration::readTable_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<uint>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("read");
    // The rows show that reading stops at the first zero byte, that an empty name reads the
    // default value, and that every type other than REG_SZ reads as empty text, REG_EXPAND_SZ
    // included.
    QTest::newRow("text") << QByteArray("Name") << uint(registry::REG_SZ) << QByteArray("plain") << "plain";
    // The explicit length is needed because a QByteArray built from a char pointer alone would
    // stop at the zero.
    QTest::newRow("zero byte inside")
        << QByteArray("Name") << uint(registry::REG_SZ) << QByteArray("abc\0more", 8) << "abc";
    QTest::newRow("zero byte first") << QByteArray("Name") << uint(registry::REG_SZ) << QByteArray("\0abc", 4)
                                     << "";
    QTest::newRow("terminating zero")
        << QByteArray("Name") << uint(registry::REG_SZ) << QByteArray("7.0\0", 4) << "7.0";
    QTest::newRow("default value") << QByteArray("") << uint(registry::REG_SZ) << QByteArray("dflt")
                                   << "dflt";
    QTest::newRow("empty text") << QByteArray("Name") << uint(registry::REG_SZ) << QByteArray() << "";
    QTest::newRow("expandable text") << QByteArray("Name") << uint(registry::REG_EXPAND_SZ)
                                     << QByteArray("%HOME%") << "";
    QTest::newRow("number") << QByteArray("Name") << uint(registry::REG_DWORD) << QByteArray("\x07\0\0\0", 4)
                            << "";
    QTest::newRow("bytes") << QByteArray("Name") << uint(registry::REG_BINARY) << QByteArray("7.0") << "";
}

// Every value is written beside a decoy, so a read of the wrong value shows.
void TestRegistration::readTable() {
    QFETCH(QByteArray, name);
    QFETCH(uint, type);
    QFETCH(QByteArray, data);
    QFETCH(QString, read);
    Sandbox s;
    const QString key = QStringLiteral("Software\\Test");
    // The decoy is written before the value and a second text after it, so a read that takes a
    // neighbouring row gives a wrong answer.
    writeText(key, "Decoy", "decoy");
    // The raw write must succeed even for empty data, or the row would test a missing value
    // instead.
    QCOMPARE(writeRaw(key, name, type, data), registry::ERROR_SUCCESS);
    writeText(key, "Later", "later");
    // The name goes back through Latin-1, so the empty name of the default-value row asks for the
    // default value.
    QCOMPARE(CRegistry().MachineSetting(key, QString::fromLatin1(name)), read);
}

void TestRegistration::deleteTree() {
    Sandbox s;
    CRegistry reg;
    // A missing key reads as empty and cannot be deleted; neither call creates it.
    QCOMPARE(reg.MachineSetting(QStringLiteral("Software\\Missing"), QStringLiteral("Value")), QString());
    QVERIFY(!reg.DeleteMachineKey(QStringLiteral("Software\\Missing")));
    QVERIFY(!keyExists(QStringLiteral("Software\\Missing")));

    const QString top = QStringLiteral("Software\\Tree");
    // Four leaves under three branches, two levels deep, so the deletion has to recurse to reach
    // all of them.
    for (const char* sub : {"\\A\\A1", "\\A\\A2", "\\B\\B1", "\\C"})
        writeText(top + QLatin1String(sub), "Value", "x");
    writeText(top, "Value", "x");
    // The neighbour's name begins with the deleted key's name, so it would go too if deletion
    // matched on a path prefix.
    writeText(QStringLiteral("Software\\TreeNeighbour"), "Value", "stays");
    QVERIFY(reg.DeleteMachineKey(top));
    QVERIFY(!keyExists(top));
    QVERIFY(!keyExists(top + QStringLiteral("\\A\\A1")));
    // Only the tree goes: its parent stays.
    QVERIFY(keyExists(QStringLiteral("Software")));
    QCOMPARE(reg.MachineSetting(QStringLiteral("Software\\TreeNeighbour"), QStringLiteral("Value")),
             QStringLiteral("stays"));
    // The same deletion a second time fails, just as it does for a key that never existed.
    QVERIFY(!reg.DeleteMachineKey(top));
}

// Subkeys go in the order they were created; the protected one ends the deletion there.
void TestRegistration::protectedSubkeyStopsDeletion() {
    Sandbox s;
    const QString top = QStringLiteral("Software\\Tree");
    createKey(top + QStringLiteral("\\First\\Inner"));
    createKey(top + QStringLiteral("\\Locked\\Inner"));
    createKey(top + QStringLiteral("\\Last"));
    writeText(top, "Value", "kept");
    // Protection is set after the keys are created; otherwise the Inner subkey under Locked could
    // not be made.
    protect(top + QStringLiteral("\\Locked"));

    CRegistry reg;
    QVERIFY(!reg.DeleteMachineKey(top));
    // First, created before Locked, goes with its subkey; Locked keeps its own child, and Last and
    // the top key's value are never reached.
    QVERIFY(!keyExists(top + QStringLiteral("\\First")));
    QVERIFY(keyExists(top + QStringLiteral("\\Locked\\Inner")));
    QVERIFY(keyExists(top + QStringLiteral("\\Last")));
    QCOMPARE(reg.MachineSetting(top, QStringLiteral("Value")), QStringLiteral("kept"));
    // The top key itself survives, so a failed deletion reports false and still leaves the key
    // readable.
    QVERIFY(reg.MachineKeyExists(top));
}

void TestRegistration::writeUnderProtectedKeyCreatesNothing() {
    Sandbox s;
    const QString locked = QStringLiteral("Software\\Locked");
    writeText(locked, "Value", "old");
    protect(locked);
    // The listing taken before any attempt is compared afterwards, to show that no value or key
    // changed.
    const Run before = listKey(s.hive, locked);

    CRegistry reg;
    // A new path two levels under the protected key is refused, and neither New nor Deeper is
    // created (checked below).
    QVERIFY(!reg.setMachineSetting(locked + QStringLiteral("\\New\\Deeper"), QStringLiteral("Value"),
                                   QStringLiteral("new")));
    // Overwriting an existing value and adding a new name are both refused under protection.
    QVERIFY(!reg.setMachineSetting(locked, QStringLiteral("Value"), QStringLiteral("new")));
    QVERIFY(!reg.setMachineSetting(locked, QStringLiteral("Other"), QStringLiteral("new")));
    QCOMPARE(listKey(s.hive, locked), before);
    QVERIFY(!keyExists(locked + QStringLiteral("\\New")));
    // A write beside it is not affected.
    QVERIFY(reg.setMachineSetting(QStringLiteral("Software\\Open"), QStringLiteral("Value"),
                                  QStringLiteral("new")));
}

// ---- the version rule -----------------------------------------------------------------------------

void TestRegistration::splitVersionTable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    // The minor counts in hundredths: one digit is scaled ("7.5" gives 50, "6.9 beta" gives 90)
    // and two digits are taken as they are ("7.05" gives 5, "7.12" gives 12). Anything after a
    // second point is dropped ("7.0.002" gives 7, 0).
    QTest::newRow("7.0") << "7.0" << 7 << 0;
    QTest::newRow("7") << "7" << 7 << 0;
    QTest::newRow("7.0.002") << "7.0.002" << 7 << 0;
    QTest::newRow("6.9 beta") << "6.9 beta" << 6 << 90;
    QTest::newRow("7.12") << "7.12" << 7 << 12;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("7.5 in hundredths") << "7.5" << 7 << 50;
    QTest::newRow("7.05") << "7.05" << 7 << 5;
    QTest::newRow("6.95") << "6.95" << 6 << 95;
    QTest::newRow("7.00") << "7.00" << 7 << 0;
    // Blanks are dropped wherever they are, even inside a number: "1 2.3 4" reads as 12 and 30.
    QTest::newRow("blanks around the point") << " 7 . 5" << 7 << 50;
    QTest::newRow("blanks inside a number") << "1 2.3 4" << 12 << 30;
    // A leading letter makes the whole text read as 0, 0. Letters after the minor end it, and then
    // the minor is not scaled: "7.5x" gives 5, not 50.
    QTest::newRow("letter first") << "v7.0" << 0 << 0;
    QTest::newRow("letters after the minor") << "7.5x" << 7 << 5;
    QTest::newRow("negative") << "-1.5" << -1 << 50;
    // The major may use an exponent and is rounded half to even: "25e-1" is 2.5 and gives 2,
    // "35e-1" is 3.5 and gives 4.
    QTest::newRow("exponent, half to even") << "25e-1.0" << 2 << 0;
    QTest::newRow("exponent, half to even up") << "35e-1.0" << 4 << 0;
}

void TestRegistration::splitVersionTable() {
    QFETCH(QString, text);
    QFETCH(int, major);
    QFETCH(int, minor);
    const registration::Version version = registration::splitVersion(text);
    QCOMPARE(version.major, major);
    QCOMPARE(version.minor, minor);
}

void TestRegistration::splitAtFirstTable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("rest");
    // The rows show a split at the first match only, with case counting; the rest is trimmed and
    // the head is not; with no match the head is the whole text and the rest is empty.
    QTest::newRow("plain") << "a.b"
                           << "."
                           << "a"
                           << "b";
    QTest::newRow("rest trimmed, head not") << " a . b "
                                            << "."
                                            << " a "
                                            << "b";
    QTest::newRow("first of two") << "a.b.c"
                                  << "."
                                  << "a"
                                  << "b.c";
    QTest::newRow("none") << "abc"
                          << "."
                          << "abc"
                          << "";
    QTest::newRow("at the end") << "abc."
                                << "."
                                << "abc"
                                << "";
    QTest::newRow("at the start") << ".abc"
                                  << "."
                                  << ""
                                  << "abc";
    // A separator of two characters is matched as a whole, and the rest keeps the later separator
    // untouched.
    QTest::newRow("longer separator") << "a<>b<>c"
                                      << "<>"
                                      << "a"
                                      << "b<>c";
    QTest::newRow("case counts") << "aXb"
                                 << "x"
                                 << "aXb"
                                 << "";
    QTest::newRow("empty") << ""
                           << "."
                           << ""
                           << "";
}

void TestRegistration::splitAtFirstTable() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, head);
    QFETCH(QString, rest);
    const registration::Split split = registration::splitAtFirst(text, separator);
    QCOMPARE(split.head, head);
    QCOMPARE(split.rest, rest);
}

// ---- registering and deregistering ----------------------------------------------------------------

void TestRegistration::registrationWritesTheTenValues() {
    Sandbox s;
    // false asks for a silent registration, so no box may appear.
    QCOMPARE(registration::registerPlugIn(false).outcome, Outcome::Registered);
    // Status 0, exactly the registered listing and no error text: the key holds the registered
    // values and nothing else.
    QCOMPARE(listKey(s.hive, PlugInKey), (Run{0, registeredListing(), {}}));
    // Exactly one program start, with the registration switch as its only argument.
    QCOMPARE(s.hooks.programStarts, (std::vector<QStringList>{{QStringLiteral("/regserver")}}));
    QVERIFY(s.hooks.messages.empty());
    // The real program ran with the switch.
    QTRY_VERIFY(QFile::exists(s.serviceFile));
}

void TestRegistration::registerOverStoredKey_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("interactive");
    // The leading "=" makes writeEntries store the ProgID as the default value.
    const QString registered = QLatin1Char('=') + ProgId;
    const QString newer = QStringLiteral("A newer version of this plug-in is already registered");
    const QString same = QStringLiteral("This plug-in is already registered");
    const QString updated = QStringLiteral("Updated version of plug-in registered as ") + ProgId;
    const QString fresh = QStringLiteral("Plug-in registered as ") + ProgId;
    const struct {
        const char* name;
        QStringList stored;
        Outcome outcome;
        QString message;
    } rows[] = {
        {"7.5 is newer", {registered, QStringLiteral("Version=7.5")}, Outcome::NewerRegistered, newer},
        {"7.05 is newer", {registered, QStringLiteral("Version=7.05")}, Outcome::NewerRegistered, newer},
        {"8.0 is newer", {registered, QStringLiteral("Version=8.0")}, Outcome::NewerRegistered, newer},
        {"6.9 is older", {registered, QStringLiteral("Version=6.9")}, Outcome::Updated, updated},
        {"6.95 is older", {registered, QStringLiteral("Version=6.95")}, Outcome::Updated, updated},
        {"7 is equal", {registered, QStringLiteral("Version=7")}, Outcome::AlreadyRegistered, same},
        {"7.0 is equal", {registered, QStringLiteral("Version=7.0")}, Outcome::AlreadyRegistered, same},
        {"Version missing", {registered}, Outcome::Updated, updated},
        {"Version not a number", {registered, QStringLiteral("Version=beta")}, Outcome::Updated, updated},
        {"another ProgID registered",
         {QStringLiteral("=Other.Program"), QStringLiteral("Version=7.0")},
         Outcome::AlreadyRegistered,
         same},
        {"empty default value",
         {QStringLiteral("="), QStringLiteral("Version=9.0")},
         Outcome::Registered,
         fresh},
        {"no default value", {QStringLiteral("Version=9.0")}, Outcome::Registered, fresh},
    };
    for (const auto& row : rows) {
        // Each row runs both interactive and silent, to show that silent mode drops only the box
        // and changes no outcome.
        for (const bool interactive : {true, false})
            QTest::addRow("%s, %s", row.name, interactive ? "interactive" : "silent")
                << row.stored << row.outcome << row.message << interactive;
    }
}

// The key holds the stored values, another value and a subkey: a registration that goes ahead
// overwrites the ten and keeps the rest; one that stops leaves the key exactly as it was.
void TestRegistration::registerOverStoredKey() {
    QFETCH(QStringList, stored);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);
    QFETCH(bool, interactive);
    Sandbox s;
    writeEntries(PlugInKey, stored);
    writeText(PlugInKey, "Extra", "kept");
    createKey(PlugInKey + QStringLiteral("\\Sub"));
    const Run before = listKey(s.hive, PlugInKey);

    const registration::Result result = registration::registerPlugIn(interactive);
    QCOMPARE(result.outcome, outcome);
    // None of these rows fails, so every row has nothing unwritten and no failure text.
    QVERIFY(result.unwritten.isEmpty());
    QVERIFY(registration::failureText(result).isEmpty());
    if (interactive) {
        QCOMPARE(s.hooks.messages.size(), size_t(1));
        COMPARE_BOX(s.hooks.messages.front(), message, services::Icon::Information, OutcomeTitle);
    } else {
        QVERIFY(s.hooks.messages.empty());
    }

    // Only Registered and Updated write values and start the program; the other outcomes stop
    // before either.
    const bool goesAhead = outcome == Outcome::Registered || outcome == Outcome::Updated;
    if (!goesAhead) {
        QVERIFY(s.hooks.programStarts.empty());
        QCOMPARE(listKey(s.hive, PlugInKey), before);
        return;
    }
    QCOMPARE(s.hooks.programStarts, (std::vector<QStringList>{{QStringLiteral("/regserver")}}));
    // Each registered name must now hold its registered data as REG_SZ, whatever the row had
    // stored under it.
    for (const auto& [name, data] : registeredValues())
        QCOMPARE(storedValue(PlugInKey, name), qMakePair(registry::REG_SZ, data));
    // The extra value and the subkey outlive an overwrite, so a registration does not delete the
    // key first.
    QCOMPARE(storedValue(PlugInKey, "Extra"), qMakePair(registry::REG_SZ, QByteArray("kept")));
    QVERIFY(keyExists(PlugInKey + QStringLiteral("\\Sub")));
    QTRY_VERIFY(QFile::exists(s.serviceFile));
}

void TestRegistration::serverStartFailure_data() {
    QTest::addColumn<bool>("deregister");
    QTest::addColumn<bool>("interactive");
    QTest::newRow("registration, interactive") << false << true;
    QTest::newRow("registration, silent") << false << false;
    QTest::newRow("deregistration, interactive") << true << true;
    QTest::newRow("deregistration, silent") << true << false;
}

// The program cannot be started: the boxes run the ProgID straight into the next word, and the
// key is left as it was (an older version, which a registration would otherwise update).
void TestRegistration::serverStartFailure() {
    QFETCH(bool, deregister);
    QFETCH(bool, interactive);
    Sandbox s;
    // A path in the case's folder that does not exist, so the start fails.
    s.hooks.executable = s.dir.filePath(QStringLiteral("no such program"));
    writeEntries(PlugInKey, {QLatin1Char('=') + ProgId, QStringLiteral("Version=6.9")});
    const Run before = listKey(s.hive, PlugInKey);

    const registration::Result result =
        deregister ? registration::deregisterPlugIn(interactive) : registration::registerPlugIn(interactive);
    QCOMPARE(result.outcome, Outcome::ServerStartFailed);
    QVERIFY(!registration::failureText(result).isEmpty());
    // The failed start is still recorded, with the switch that matches the direction.
    QCOMPARE(s.hooks.programStarts, (std::vector<QStringList>{{deregister ? QStringLiteral("/unregserver")
                                                                          : QStringLiteral("/regserver")}}));
    QCOMPARE(listKey(s.hive, PlugInKey), before);
    if (!interactive) {
        QVERIFY(s.hooks.messages.empty());
        return;
    }
    QCOMPARE(s.hooks.messages.size(), size_t(1));
    COMPARE_BOX(s.hooks.messages.front(),
                deregister
                    ? QStringLiteral("Plug-in KalvexOrvaneSketraUtility.ZervoPlugInAPIderegistration as COM "
                                     "server failed")
                    : QStringLiteral("Plug-in KalvexOrvaneSketraUtility.ZervoPlugInAPIregistration as COM "
                                     "server failed"),
                services::Icon::Error, QStringLiteral("Sketra7"));
}

void TestRegistration::protectedFolderFailsHonestly_data() {
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<bool>("older");
    QTest::newRow("interactive") << true << false;
    QTest::newRow("silent") << false << false;
    QTest::newRow("update of an older version, interactive") << true << true;
    QTest::newRow("update of an older version, silent") << false << true;
}

// A registration that cannot write leaves the machine as it found it: no value, and the bus
// activation that "/regserver" installed meanwhile undone (an older one put back as it was).
void TestRegistration::protectedFolderFailsHonestly() {
    QFETCH(bool, interactive);
    QFETCH(bool, older);
    Sandbox s;
    // Puts a key in the plug-ins folder, so the folder exists to be protected and holds a
    // neighbour.
    writeText(PlugInsFolder + QStringLiteral("\\Other Plug-In"), "Name", "other");
    if (older) {
        writeEntries(PlugInKey, {QLatin1Char('=') + ProgId, QStringLiteral("Version=6.9")});
        // For the update rows a service file already exists before the registration, and it must
        // come through byte for byte.
        writeServiceFile(s);
    }
    const Run before = listKey(s.hive, PlugInKey);
    const QByteArray serviceBefore = fileBytes(s.serviceFile);
    // Protection comes after both snapshots, so it is the registration's writes under the folder
    // that fail.
    protect(PlugInsFolder);

    const registration::Result result = registration::registerPlugIn(interactive);
    QCOMPARE(result.outcome, Outcome::WriteFailed);
    QStringList names;
    for (const auto& value : registeredValues())
        names.append(QString::fromLatin1(value.first));
    // Every value is reported unwritten, in the order registeredValues gives them.
    QCOMPARE(result.unwritten, names);
    QCOMPARE(listKey(s.hive, PlugInKey), before);

    // The first registered value is the default and is shown as "(default)"; the other names are
    // shown in quotes.
    QStringList shownNames{QStringLiteral("(default)")};
    for (const QString& name : names.mid(1))
        shownNames.append(QLatin1Char('"') + name + QLatin1Char('"'));
    const QString failure = registration::failureText(result);
    for (const QString& name : shownNames)
        QVERIFY2(failure.contains(name), qPrintable(failure));
    if (interactive) {
        QCOMPARE(s.hooks.messages.size(), size_t(1));
        const services::MessageRecord& box = s.hooks.messages.front();
        QCOMPARE(box.title, OutcomeTitle);
        QCOMPARE(box.icon, services::Icon::Error);
        for (const QString& name : shownNames)
            QVERIFY2(box.text.contains(name), qPrintable(box.text));
    } else {
        QVERIFY(s.hooks.messages.empty());
    }
    // The program was started before the writes, and its work is undone.
    QCOMPARE(s.hooks.programStarts, (std::vector<QStringList>{{QStringLiteral("/regserver")}}));
    QCOMPARE(fileBytes(s.serviceFile), serviceBefore);
    // The fresh rows end with an empty service folder, or none at all (next check); the update
    // rows keep only the file that was there before.
    QCOMPARE(QDir(s.serviceFolder).entryList(QDir::Files),
             older ? QStringList{QFileInfo(s.serviceFile).fileName()} : QStringList());
    QCOMPARE(QFileInfo::exists(s.serviceFolder), older);
}

// A write that fails half-way (as a registration killed half-way would) leaves none of the ten,
// so the next registration is a new one and writes them all. The failure is put into the
// registry's own connection, where the third value goes in.
void TestRegistration::registrationIsAllOrNothing() {
    Sandbox s;
    writeText(PlugInsFolder + QStringLiteral("\\Other Plug-In"), "Name", "other");
    // Reading through CRegistry first makes sure the registry's connection to the sandbox hive is
    // open when the connections are searched.
    QCOMPARE(
        CRegistry().MachineSetting(PlugInsFolder + QStringLiteral("\\Other Plug-In"), QStringLiteral("Name")),
        QStringLiteral("other"));
    QStringList triggered;
    for (const QString& connection : QSqlDatabase::connectionNames()) {
        // Passing false to database() hands back the connection as it is, without opening one that
        // is closed.
        QSqlQuery query(QSqlDatabase::database(connection, false));
        // Only connections to this case's hive get the trigger. Being TEMP, it exists only in that
        // connection and aborts the insert of the row named Description.
        if (QSqlDatabase::database(connection, false).databaseName() == s.hive &&
            query.exec(
                QStringLiteral("CREATE TEMP TRIGGER cut_short BEFORE INSERT ON value"
                               " WHEN NEW.name = 'Description' BEGIN SELECT RAISE(ABORT, 'cut short'); END")))
            triggered.append(connection);
    }
    // If no connection got the trigger, the case would test nothing, so it stops here.
    QVERIFY(!triggered.isEmpty());

    registration::Result result = registration::registerPlugIn(false);
    QCOMPARE(result.outcome, Outcome::WriteFailed);
    // All ten are reported unwritten, not only the failing value and those after it.
    QCOMPARE(result.unwritten.size(), 10);
    // Status 1 instead of 0 shows that the key was not left behind holding the values written
    // before the failure.
    QCOMPARE(listKey(s.hive, PlugInKey).status, 1);
    // No service folder at all: the program's work is undone along with the values.
    QVERIFY(!QFileInfo::exists(s.serviceFolder));

    // The trigger is dropped on every connection that got it, so the second registration finds no
    // key and writes everything as a fresh one.
    for (const QString& connection : std::as_const(triggered))
        QSqlQuery(QSqlDatabase::database(connection, false)).exec(QStringLiteral("DROP TRIGGER cut_short"));
    result = registration::registerPlugIn(false);
    QCOMPARE(result.outcome, Outcome::Registered);
    QCOMPARE(listKey(s.hive, PlugInKey), (Run{0, registeredListing(), {}}));
    QTRY_VERIFY(QFile::exists(s.serviceFile));
}

void TestRegistration::deregister_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("interactive");
    const QString gone = QStringLiteral("Plug-in Kalvex Orvane Sketra Utility deregistered");
    const QString missing =
        QStringLiteral("Plug-in Kalvex Orvane Sketra Utility does not exisit in the Windows registry");
    const QString stays =
        QStringLiteral("Plug-in Kalvex Orvane Sketra Utility could not be deregistered: plug-in key ") +
        PlugInKey + QStringLiteral(" could not be deleted");
    const struct {
        const char* key;
        Outcome outcome;
        QString message;
    } rows[] = {
        {"registered", Outcome::Deregistered, gone},
        {"missing", Outcome::NotFound, missing},
        {"no hive yet", Outcome::NotFound, missing},
        {"protected subkey", Outcome::NotDeletable, stays},
    };
    for (const auto& row : rows) {
        for (const bool interactive : {true, false})
            QTest::addRow("%s, %s", row.key, interactive ? "interactive" : "silent")
                << QString::fromLatin1(row.key) << row.outcome << row.message << interactive;
    }
}

// Whatever the key, the bus activation's removal is started; the service file goes unless the key
// stays. Another plug-in's key in the same folder is never touched.
void TestRegistration::deregister() {
    QFETCH(QString, key);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);
    QFETCH(bool, interactive);
    Sandbox s;
    // The "no hive yet" row writes nothing, so the hive file does not exist; the check below shows
    // that deregistering does not create it either.
    const bool hive = key != QLatin1String("no hive yet");
    if (hive)
        writeText(PlugInsFolder + QStringLiteral("\\Other Plug-In"), "Name", "other");
    if (hive && key != QLatin1String("missing")) {
        for (const auto& [name, data] : registeredValues())
            writeText(PlugInKey, name, data);
        // A subkey two levels deep makes the deletion recurse; in the protected row, the deepest
        // key is the one that stops it.
        writeText(PlugInKey + QStringLiteral("\\Sub\\Deeper"), "Value", "x");
    }
    if (key == QLatin1String("protected subkey"))
        protect(PlugInKey + QStringLiteral("\\Sub\\Deeper"));
    // The service file is present in every row, so whether it is removed or kept can be seen.
    writeServiceFile(s);

    const registration::Result result = registration::deregisterPlugIn(interactive);
    QCOMPARE(result.outcome, outcome);
    // Only NotDeletable gives failure text.
    QCOMPARE(registration::failureText(result).isEmpty(), outcome != Outcome::NotDeletable);
    // The removal program starts in every row, NotFound included.
    QCOMPARE(s.hooks.programStarts, (std::vector<QStringList>{{QStringLiteral("/unregserver")}}));
    QCOMPARE(keyExists(PlugInKey), outcome == Outcome::NotDeletable);
    if (hive)
        QCOMPARE(storedValue(PlugInsFolder + QStringLiteral("\\Other Plug-In"), "Name"),
                 qMakePair(registry::REG_SZ, QByteArray("other")));
    else
        QVERIFY(!QFile::exists(s.hive));
    if (interactive) {
        QCOMPARE(s.hooks.messages.size(), size_t(1));
        const services::MessageRecord& box = s.hooks.messages.front();
        if (outcome == Outcome::NotDeletable) {
            // The reason follows the key's name.
            QVERIFY2(box.text.startsWith(message + QStringLiteral(" (")), qPrintable(box.text));
            // The text is compared with itself, so this checks only the icon, the title and the Ok
            // button.
            COMPARE_BOX(box, box.text, services::Icon::Error, OutcomeTitle);
        } else {
            COMPARE_BOX(box, message, services::Icon::Information, OutcomeTitle);
        }
    } else {
        QVERIFY(s.hooks.messages.empty());
    }
    if (outcome == Outcome::NotDeletable)
        QVERIFY(QFile::exists(s.serviceFile)); // the plug-in is still registered: directors still start it
    else
        QTRY_VERIFY(!QFile::exists(s.serviceFile));
}

// A user without write access to the hive (the hive and its folder are root's, the window runs as
// nobody): the key is there and stays, and the box says that it could not be deleted and why,
// never that it is missing. This case runs itself again as that user; the run as nobody clicks.
void TestRegistration::deregisterWithoutWriteAccess() {
    // The re-run child: the parent passes the hive and the service folder through the environment,
    // so the child sets only the hooks and uses no Sandbox.
    if (qEnvironmentVariableIsSet("SKETRA_TEST_DEREGISTER_AS_USER")) {
        services::TestHooks hooks;
        hooks.executable = Sketra;
        QWidget wizard;
        // Parented to the stack wizard, the window is destroyed when the wizard goes.
        auto* window = new fRegisterPlugIn(&wizard);
        window->show();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("bDeregister")), Qt::LeftButton);
        QCOMPARE(hooks.messages.size(), size_t(1));
        const services::MessageRecord& box = hooks.messages.front();
        const QString expected =
            QStringLiteral("Plug-in Kalvex Orvane Sketra Utility could not be deregistered: plug-in key ") +
            PlugInKey + QStringLiteral(" could not be deleted (");
        // The reason in parentheses must say that the hive is read-only, not that the key is
        // missing.
        QVERIFY2(box.text.startsWith(expected) && box.text.contains(QLatin1String("readonly")),
                 qPrintable(box.text));
        COMPARE_BOX(box, box.text, services::Icon::Error, OutcomeTitle);
        QCOMPARE(hooks.programStarts, (std::vector<QStringList>{{QStringLiteral("/unregserver")}}));
        return;
    }
    // The parent side needs root in order to drop to another user.
    if (::geteuid() != 0)
        QSKIP("needs root, to run the window as a user to whom the hive is read-only");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("running as root without setpriv: no user to whom the hive is read-only");
    // Plain Places instead of a Sandbox: the hive is chosen only while the values are written, and
    // the child gets its paths from the environment built below.
    Places places;
    {
        ScopedEnv hiveChoice("ZERVO_REGISTRY", places.hive);
        for (const auto& [name, data] : registeredValues())
            writeText(PlugInKey, name, data);
    }
    writeServiceFile(places);
    // The hive stays writable only for its owner; the folders can be entered by everyone, so the
    // child can reach the hive and the service file but cannot change them.
    const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto enterable = readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    for (const QString& folder : {places.dir.path(), places.serviceFolder})
        QVERIFY(QFile::setPermissions(folder, enterable));
    QVERIFY(QFile::setPermissions(places.hive, readable));
    // The hive's bytes, to show afterwards that the child changed nothing at all.
    const QByteArray hiveBefore = fileBytes(places.hive);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SKETRA_TEST_DEREGISTER_AS_USER"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ZERVO_REGISTRY"), places.hive);
    environment.insert(QStringLiteral("SKETRA_DBUS_SERVICE_DIR"), places.serviceFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), places.dir.path());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR")); // root's, which nobody may enter
    // setpriv runs this same test binary as the unprivileged user, with no supplementary groups,
    // and passes only this case's name, so just this case runs.
    const Run run = runProgram(QStringLiteral("setpriv"),
                               {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                                QStringLiteral("deregisterWithoutWriteAccess")},
                               environment);
    // The child's exit status carries its verdict; on failure its output is shown.
    QVERIFY2(run.status == 0, run.out.constData());
    QCOMPARE(fileBytes(places.hive), hiveBefore);
    QCOMPARE(listKey(places.hive, PlugInKey), (Run{0, registeredListing(), {}}));
    // The key stays, so the service file must stay too.
    QVERIFY(QFile::exists(places.serviceFile));
}

// ---- the window ---------------------------------------------------------------------------------

void TestRegistration::windowControls() {
    QWidget wizard;
    auto* window = new fRegisterPlugIn(&wizard);
    QCOMPARE(window->windowTitle(), QStringLiteral("Windows Registry Keys"));
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowType(), Qt::Tool);
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The same size as minimum and maximum, so the window cannot be resized; it is given in twips
    // and converted per axis.
    const QSize size(twips::toPixelsX(2295), twips::toPixelsY(1335));
    QCOMPARE(window->minimumSize(), size);
    QCOMPARE(window->maximumSize(), size);

    const struct {
        const char* name;
        QString text;
    } buttons[] = {
        {"bRegister", QStringLiteral("&Register Plug-in")},
        {"bDeregister", QStringLiteral("&Deregister Plug-in")},
        {"bExit", QStringLiteral("&Back to Wizard Interface")},
    };
    int previousTop = -1; // the buttons are designed to overlap by 15 twips: only their tops are ordered
    for (const auto& expected : buttons) {
        auto* button = window->findChild<QPushButton*>(QLatin1String(expected.name));
        QVERIFY2(button, expected.name);
        QCOMPARE(button->text(), expected.text);
        // Top to bottom, each whole inside the window.
        QVERIFY2(window->rect().contains(button->geometry()), expected.name);
        QVERIFY(button->y() > previousTop);
        previousTop = button->y();
    }

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Centred by its own size before the frame is known: off by at most half the frame.
    const QPoint offCentre = window->frameGeometry().center() - window->screen()->geometry().center();
    const QSize frame = window->frameGeometry().size() - window->size();
    // The extra pixel allows for rounding when halving the frame.
    QVERIFY2(qAbs(offCentre.x()) <= frame.width() / 2 + 1 && qAbs(offCentre.y()) <= frame.height() / 2 + 1,
             qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
}

// The window keeps nothing: each click reads the hive anew and says what it found.
void TestRegistration::windowButtonsReportEveryOutcome() {
    Sandbox s;
    QWidget wizard;
    auto* window = new fRegisterPlugIn(&wizard);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* bRegister = window->findChild<QPushButton*>(QStringLiteral("bRegister"));
    auto* bDeregister = window->findChild<QPushButton*>(QStringLiteral("bDeregister"));

    QTest::mouseClick(bRegister, Qt::LeftButton);
    // The registration program runs separately, so the file is waited for.
    QTRY_VERIFY(QFile::exists(s.serviceFile));
    QTest::mouseClick(bRegister, Qt::LeftButton);
    // The second click finds the plug-in already registered and starts nothing.
    QCOMPARE(s.hooks.programStarts.size(), size_t(1));
    QTest::mouseClick(bDeregister, Qt::LeftButton);
    QTRY_VERIFY(!QFile::exists(s.serviceFile));
    // The second deregistration finds no key but still starts the removal program, which makes
    // three starts in all.
    QTest::mouseClick(bDeregister, Qt::LeftButton);

    QStringList texts;
    for (const services::MessageRecord& box : s.hooks.messages) {
        texts.append(box.text);
        QCOMPARE(box.title, OutcomeTitle);
    }
    QCOMPARE(
        texts,
        (QStringList{
            QStringLiteral("Plug-in registered as KalvexOrvaneSketraUtility.ZervoPlugInAPI"),
            QStringLiteral("This plug-in is already registered"),
            QStringLiteral("Plug-in Kalvex Orvane Sketra Utility deregistered"),
            QStringLiteral("Plug-in Kalvex Orvane Sketra Utility does not exisit in the Windows registry"),
        }));
    QCOMPARE(s.hooks.programStarts, (std::vector<QStringList>{{QStringLiteral("/regserver")},
                                                              {QStringLiteral("/unregserver")},
                                                              {QStringLiteral("/unregserver")}}));
    // The window is still visible after four clicks: no outcome closes it.
    QVERIFY(window->isVisible());
}

void TestRegistration::escapeHidesAndShowsWizard() {
    QWidget wizard;
    QPointer<fRegisterPlugIn> window = new fRegisterPlugIn(&wizard);
    window->show();
    // Activating the window and waiting for it to be active makes sure the key press goes to the
    // window.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The wizard was never shown, so its showing below can only come from the Escape.
    QVERIFY(!wizard.isVisible());

    QTest::keyClick(window, Qt::Key_Escape);
    // Escape hides the window but does not destroy it.
    QVERIFY(!window.isNull());
    QVERIFY(!window->isVisible());
    QVERIFY(wizard.isVisible());

    // Shown again, it still works: hiding is not unloading.
    window->show();
    // The exit button acts like Escape.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("bExit")), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    // qWait(0) processes pending events, deferred deletions among them, so a deletion queued by
    // the click would already have happened before the check.
    QTest::qWait(0);
    QVERIFY(!window.isNull());
}

void TestRegistration::closeBoxUnloads() {
    QWidget wizard;
    QPointer<fRegisterPlugIn> window = new fRegisterPlugIn(&wizard);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->close());
    // The window is deleted some time after close(), so the pointer is polled until it turns null.
    QTRY_VERIFY(window.isNull());
    // It does nothing else: the wizard is not shown.
    QVERIFY(!wizard.isVisible());
}

void TestRegistration::wizardOpensAndUnloadsWindow() {
    WizardFixture f;
    f.window->load();
    f.window->show();
    // The registration window does not exist until the button is clicked.
    QVERIFY(!f.window->registrationWindowIfLoaded());

    QTest::mouseClick(f.child<QPushButton>("cmdPlugin"), Qt::LeftButton);
    QPointer<fRegisterPlugIn> window = f.window->registrationWindowIfLoaded();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(f.window->isVisible());
    // With the wizard's font every text fits its button.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        const int text =
            button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&')));
        // The text is measured without "&" mnemonic markers and must leave at least 8 pixels of
        // the button's width free.
        QVERIFY2(text + 8 <= button->width(), qPrintable(button->text()));
    }
    // A second click shows the same window.
    QTest::mouseClick(f.child<QPushButton>("cmdPlugin"), Qt::LeftButton);
    // The wizard reuses the loaded window instead of making a second one.
    QCOMPARE(f.window->registrationWindowIfLoaded(), window.data());

    // Unloading destroys the window, and the wizard forgets it as well.
    f.window->unloadOtherWindows();
    QVERIFY(window.isNull());
    QVERIFY(!f.window->registrationWindowIfLoaded());
}

// Runs the slots in order. The command line can pick a single case, which is how the re-run as
// another user runs just one.
QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
