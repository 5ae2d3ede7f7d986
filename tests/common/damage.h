#pragma once
// Damage done to a network database file as a failing disk would do it, for the suites that check
// that a damaged file is reported as one and never read as an empty network.

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// Zeroes the first page of the table (its root page) in the file at path.
inline void zeroTableRootPage(const QString& path, const QString& table) {
    int page = 0;
    int pageSize = 0;
    {
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        sql.setDatabaseName(path);
        QVERIFY(sql.open());
        QSqlQuery q(sql);
        QVERIFY(q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(table)) &&
                q.next());
        page = q.value(0).toInt();
        QVERIFY(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
        pageSize = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(qint64(page - 1) * pageSize));
    QCOMPARE(file.write(QByteArray(pageSize, '\0')), qint64(pageSize));
}
