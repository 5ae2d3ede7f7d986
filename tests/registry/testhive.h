#pragma once
// Shared by the registry suites: a hive path in a temporary folder, files that are no hive, and a
// look at the file through a connection of the test's own (not through the registry code).

#include <QDir>
#include <QFile>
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

// Files the registry must refuse and leave alone. kind: "damaged" (random bytes), "foreign"
// (another application's SQLite file), "other version" (ours, of a later schema version).
inline void writeRefusedFile(const QString& path, const QByteArray& kind) {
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
