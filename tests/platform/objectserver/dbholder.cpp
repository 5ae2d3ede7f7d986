// Test helper: holds a network database's write lock from another process, as a busy program does.
// Usage: dbholder DATABASE immediate|exclusive MILLISECONDS. Prints "held" once the lock is taken,
// keeps it for the time given, then commits and ends.

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(arguments.at(1));
        if (!db.open())
            return 1;
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("BEGIN %1").arg(arguments.at(2).toUpper())) ||
            !query.exec(QStringLiteral("UPDATE network SET attached_other_mode = attached_other_mode")))
            return 1;
        std::printf("held\n");
        std::fflush(stdout);
        QThread::msleep(arguments.at(3).toULong());
        query.exec(QStringLiteral("COMMIT"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    return 0;
}
