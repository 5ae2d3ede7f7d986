#pragma once
// Shared by the object server's suites: a database file in a temporary folder, filled from JSON.

#include "fixturedatabase.h"
#include "objectserver.h"

#include <QTemporaryDir>
#include <QTest>

struct TestDatabase {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("network.db"));

    explicit TestDatabase(const QByteArray& json = {}) {
        if (!json.isEmpty())
            import(json);
    }
    void import(const QByteArray& json) const { importFixture(dir, json); }
};

// Runs the call and checks that it throws objectserver::Error with that number; gives the description.
template <class F> QString errorOf(F&& call, qint32 number) {
    try {
        call();
    } catch (const objectserver::Error& e) {
        if (e.number() != number)
            return QStringLiteral("unexpected number 0x%1: %2")
                .arg(quint32(e.number()), 8, 16, QLatin1Char('0'))
                .arg(e.description());
        return e.description();
    }
    return QStringLiteral("no error");
}
