#pragma once
// Shared by the registry suites: a hive path in a temporary folder, files that are no hive, and a
// look at the file through a connection of the test's own (not through the registry code).

#include "registry.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

struct TestHive {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("registry.db"));
};

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Runs the statement on the file with a connection of its own; the first column of the first row.
inline QVariant rawValue(const QString& path, const QString& statement, const QVariantList& arguments = {}) {
    static int counter = 0;
    const QString name = QStringLiteral("testhive-%1").arg(++counter);
    QVariant result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(statement);
            for (const QVariant& argument : arguments)
                query.addBindValue(argument);
            if (query.exec() && query.next())
                result = query.value(0);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// A sound hive with the keys A\B\C (a value in C) and A\D, made by the registry itself (for the
// moment of the call, HKEY_LOCAL_MACHINE stands for the file).
inline void writeSoundHive(const QString& path) {
    const QByteArray old = qgetenv("ZERVO_REGISTRY");
    qputenv("ZERVO_REGISTRY", path.toLocal8Bit());
    registry::HKEY key = 0;
    for (const char* name : {"A\\B\\C", "A\\D"}) {
        if (registry::RegCreateKeyA(registry::HKEY_LOCAL_MACHINE, name, &key) != registry::ERROR_SUCCESS ||
            registry::RegSetValueExA(key, "v", 0, registry::REG_SZ, reinterpret_cast<const quint8*>("x"),
                                     1) != registry::ERROR_SUCCESS)
            qFatal("cannot write %s", qPrintable(path));
        registry::RegCloseKey(key);
    }
    qputenv("ZERVO_REGISTRY", old);
}

// Files the registry must refuse and leave alone. kind: "damaged" (random bytes), "foreign"
// (another application's SQLite file), "other version" (ours, of a later schema version), "plain
// SQLite" (no application id, one table), "one byte"; and hives of ours damaged after the fact:
// "column missing", "empty key name", "backslash in a key name", "loop of parents".
inline void writeRefusedFile(const QString& path, const QByteArray& kind) {
    const QHash<QByteArray, QStringList> damage = {
        {"column missing", {QStringLiteral("ALTER TABLE value DROP COLUMN type")}},
        {"empty key name", {QStringLiteral("UPDATE key SET name = '' WHERE name = 'C'")}},
        {"backslash in a key name", {QStringLiteral("UPDATE key SET name = 'D\\C' WHERE name = 'B'")}},
        {"loop of parents",
         {QStringLiteral(
             "UPDATE key SET parent_id = (SELECT id FROM key WHERE name = 'C') WHERE name = 'B'")}},
    };
    if (damage.contains(kind)) {
        writeSoundHive(path);
        for (const QString& statement : damage.value(kind))
            rawValue(path, statement);
        return;
    }
    if (kind == "plain SQLite") {
        rawValue(path, QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"));
        rawValue(path, QStringLiteral("INSERT INTO notes (text) VALUES ('keep me')"));
        return;
    }
    if (kind == "one byte") {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        return;
    }
    if (kind == "damaged") {
        QRandomGenerator random(20240601);
        QByteArray bytes(8192, '\0');
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return;
    }
    const int applicationId = kind == "foreign" ? 0x46524E47 : 0x5A524547;
    const int version = kind == "foreign" ? 1 : 2;
    rawValue(path, QStringLiteral("CREATE TABLE key (id INTEGER PRIMARY KEY, name TEXT)"));
    rawValue(path, QStringLiteral("INSERT INTO key (name) VALUES ('Software')"));
    rawValue(path, QStringLiteral("PRAGMA application_id = %1").arg(applicationId));
    rawValue(path, QStringLiteral("PRAGMA user_version = %1").arg(version));
}
