#pragma once
// A network database made from a JSON description in a temporary folder, for the network tests.

#include "fixturedatabase.h"

struct NetworkFixture {
    QTemporaryDir dir;
    QString databasePath;

    // Imports tests/network/data/<fileName>; an empty name gives a database without networks.
    explicit NetworkFixture(const QString& fileName = QStringLiteral("harbour.json"))
        : databasePath(importFixture(dir, fileName.isEmpty()
                                              ? QByteArray("{\"networks\": []}")
                                              : testData(QStringLiteral("network/data/") + fileName))) {}
};
