#pragma once
// The hive file behind the registry functions: checking that a file is one, the per-thread
// connections to it, and the transactions that write it. Failures travel as Failure and become the
// functions' return codes at the API's edge.

#include "registry.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>

namespace registry::detail {

constexpr int SchemaVersion = 1;
constexpr int ApplicationId = 0x5A524547; // "ZREG": tells our files from other SQLite files
constexpr qint64 RootKeyId = 1;           // the row that stands for HKEY_LOCAL_MACHINE

struct Failure {
    LONG code;
    QString message;
};
[[noreturn]] void fail(LONG code, const QString& message);

// One hive as seen by one operation: a connection and the file it stands for.
class Hive {
public:
    Hive(QSqlDatabase db, QString path)
        : m_db(std::move(db))
        , m_path(std::move(path)) {}
    const QString& path() const { return m_path; }
    // Runs the statement with its positional arguments; a failure throws the matching code.
    QSqlQuery exec(const char* statement, std::initializer_list<QVariant> arguments = {}) const;
    void rollback() const noexcept;

private:
    QSqlDatabase m_db;
    QString m_path;
};

enum class Access { Read, Write };

// Runs body on the hive at `path` (absolute), in one transaction: a read sees one state of the file,
// a write holds the file's write lock from the start. Reads see a missing or zero-length file as an
// empty hive; a missing hive is created only when a write really changes something (it first runs
// on an empty hive that is thrown away), so a write that fails leaves no file behind. A hive whose
// keys do not form one tree below the top key is refused as damaged before body runs. Throws
// Failure.
void withHive(const QString& path, Access access, const std::function<void(const Hive&)>& body);

// A batch: this thread's writes to the hive at `path` from now on join one transaction, begun by the
// first of them, that endBatch commits or rolls back; reads after that first write see the batch's
// changes. A write that fails inside the batch makes the commit fail (all of it or none), unless
// keepTheRest: then the writes that succeeded are committed.
void beginBatch(const QString& path, bool keepTheRest);
// Commits (commit true, and no write of the batch failed) or rolls back; throws Failure when the
// batch is not committed as asked. The batch is over either way.
void endBatch(bool commit);

// Called when HKEY_LOCAL_MACHINE now stands for `current`: this thread's connections to other hives
// that no handle in `inUse` refers to are closed, so tests that move between many hives do not
// pile them up.
void forgetHivesExcept(const QString& current, const QStringList& inUse);

} // namespace registry::detail
