// The registry hive at size: listing a key of 100,000 subkeys and 16,000 values, and deleting a
// tree 5,000 keys deep, each beside a plain SQL statement on the same rows of the same file.
//
// The rows are put in with SQL of the bench's own, as another process would: the registry then
// finds the file changed and looks the whole hive over once before it answers. "AfterOutsideChange"
// measures the listing with that check; the plain listing shows the steady state.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <registry.h>

#include <cstdio>
#include <cstdlib>

using namespace registry;

namespace {

constexpr int wideSubkeys = 100000;
constexpr int wideValues = 16000;
constexpr int deepLevels = 5000;

void die(const char* what) {
    std::fprintf(stderr, "registry_hive_bench: %s\n", what);
    std::exit(1);
}

// A connection of the bench's own to the hive file.
class Raw {
public:
    explicit Raw(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(path);
        if (!db.open())
            die("cannot open the hive");
    }
    ~Raw() { QSqlDatabase::removeDatabase(name()); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    QSqlQuery run(const QString& statement, const QVariantList& arguments = {}) const {
        QSqlQuery query(QSqlDatabase::database(name(), false));
        query.setForwardOnly(true);
        if (!query.prepare(statement))
            die(qPrintable(query.lastError().text()));
        for (const QVariant& argument : arguments)
            query.addBindValue(argument);
        if (!query.exec())
            die(qPrintable(query.lastError().text()));
        return query;
    }
    qint64 number(const QString& statement, const QVariantList& arguments = {}) const {
        QSqlQuery query = run(statement, arguments);
        return query.next() ? query.value(0).toLongLong() : -1;
    }

private:
    static QString name() { return QStringLiteral("bench-raw"); }
};

struct Hive {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("registry.db"));
    // The registry makes the file and the key; the bench fills it.
    explicit Hive(const char* key) {
        qputenv("ZERVO_REGISTRY", path.toLocal8Bit());
        HKEY handle = 0;
        if (RegCreateKeyA(HKEY_LOCAL_MACHINE, key, &handle) != ERROR_SUCCESS)
            die("cannot create the key");
        RegCloseKey(handle);
    }
};

Hive& wideHive() {
    static Hive hive("Wide");
    static const bool filled = [] {
        const Raw raw(hive.path);
        const qint64 wide = raw.number(QStringLiteral("SELECT id FROM key WHERE name = 'Wide'"));
        raw.run(QStringLiteral("BEGIN"));
        for (int i = 0; i < wideSubkeys; ++i)
            raw.run(QStringLiteral("INSERT INTO key (parent_id, name) VALUES (?, ?)"),
                    {wide, QStringLiteral("Subkey %1").arg(i)});
        for (int i = 0; i < wideValues; ++i)
            raw.run(QStringLiteral("INSERT INTO value (key_id, name, type, data) VALUES (?, ?, 1, ?)"),
                    {wide, QStringLiteral("Value %1").arg(i), QByteArray("some text")});
        raw.run(QStringLiteral("COMMIT"));
        return true;
    }();
    Q_UNUSED(filled);
    qputenv("ZERVO_REGISTRY", hive.path.toLocal8Bit());
    return hive;
}

void listWide(benchmark::State& state) {
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Wide", 0, KEY_READ, &key) != ERROR_SUCCESS)
        die("cannot open the key");
    QList<QByteArray> names;
    QList<Value> values;
    if (listSubkeys(key, &names) != ERROR_SUCCESS || listValues(key, &values) != ERROR_SUCCESS)
        die(qPrintable(lastErrorMessage()));
    RegCloseKey(key);
    if (names.size() != wideSubkeys || values.size() != wideValues)
        die("the listing is not complete");
    benchmark::DoNotOptimize(names.data());
    benchmark::DoNotOptimize(values.data());
    state.counters["items"] = double(names.size() + values.size());
}

void BM_ListWideKey(benchmark::State& state) {
    wideHive();
    for (auto _ : state)
        listWide(state);
}
BENCHMARK(BM_ListWideKey)->Unit(benchmark::kMillisecond);

void BM_ListWideKeyAfterOutsideChange(benchmark::State& state) {
    const Raw raw(wideHive().path);
    for (auto _ : state) {
        state.PauseTiming();
        raw.run(QStringLiteral("UPDATE value SET data = ? WHERE name = 'Value 0'"), {QByteArray("changed")});
        state.ResumeTiming();
        listWide(state);
    }
}
BENCHMARK(BM_ListWideKeyAfterOutsideChange)->Unit(benchmark::kMillisecond);

// The same rows in the same order, read into the same kind of lists.
void BM_PlainSelectWideKey(benchmark::State& state) {
    const Raw raw(wideHive().path);
    const qint64 wide = raw.number(QStringLiteral("SELECT id FROM key WHERE name = 'Wide'"));
    for (auto _ : state) {
        QList<QByteArray> names;
        QSqlQuery keys =
            raw.run(QStringLiteral("SELECT name FROM key WHERE parent_id = ? ORDER BY id"), {wide});
        while (keys.next())
            names.append(keys.value(0).toString().toLatin1());
        QList<Value> values;
        QSqlQuery rows = raw.run(
            QStringLiteral("SELECT name, type, data FROM value WHERE key_id = ? ORDER BY id"), {wide});
        while (rows.next())
            values.append(
                {rows.value(0).toString().toLatin1(), rows.value(1).toUInt(), rows.value(2).toByteArray()});
        if (names.size() != wideSubkeys || values.size() != wideValues)
            die("the plain listing is not complete");
        benchmark::DoNotOptimize(names.data());
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_PlainSelectWideKey)->Unit(benchmark::kMillisecond);

// A chain "Deep\d\d\...", each key with one value; gives the id range of its keys.
QPair<qint64, qint64> buildDeepTree(const Raw& raw) {
    raw.run(QStringLiteral("BEGIN"));
    qint64 parent = raw.run(QStringLiteral("INSERT INTO key (parent_id, name) VALUES (1, 'Deep')"))
                        .lastInsertId()
                        .toLongLong();
    const qint64 first = parent;
    for (int level = 0; level < deepLevels; ++level) {
        raw.run(QStringLiteral("INSERT INTO value (key_id, name, type, data) VALUES (?, 'v', 1, 'x')"),
                {parent});
        parent = raw.run(QStringLiteral("INSERT INTO key (parent_id, name) VALUES (?, 'd')"), {parent})
                     .lastInsertId()
                     .toLongLong();
    }
    raw.run(QStringLiteral("COMMIT"));
    return {first, parent};
}

Hive& deepHive() {
    static Hive hive("Other");
    qputenv("ZERVO_REGISTRY", hive.path.toLocal8Bit());
    return hive;
}

// With the check of the whole hive that the outside change brings (5,001 keys here).
void BM_DeleteDeepTree(benchmark::State& state) {
    const Raw raw(deepHive().path);
    for (auto _ : state) {
        state.PauseTiming();
        buildDeepTree(raw);
        state.ResumeTiming();
        if (deleteTree(HKEY_LOCAL_MACHINE, "Deep") != ERROR_SUCCESS)
            die(qPrintable(lastErrorMessage()));
    }
    if (raw.number(QStringLiteral("SELECT count(*) FROM key")) != 2)
        die("the tree is not gone");
}
BENCHMARK(BM_DeleteDeepTree)->Unit(benchmark::kMillisecond);

// The same rows deleted by their known ids, in one transaction.
void BM_PlainDeleteDeepTree(benchmark::State& state) {
    const Raw raw(deepHive().path);
    for (auto _ : state) {
        state.PauseTiming();
        const QPair<qint64, qint64> ids = buildDeepTree(raw);
        state.ResumeTiming();
        raw.run(QStringLiteral("BEGIN IMMEDIATE"));
        raw.run(QStringLiteral("DELETE FROM value WHERE key_id BETWEEN ? AND ?"), {ids.first, ids.second});
        raw.run(QStringLiteral("DELETE FROM key WHERE id BETWEEN ? AND ?"), {ids.first, ids.second});
        raw.run(QStringLiteral("COMMIT"));
    }
}
BENCHMARK(BM_PlainDeleteDeepTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
