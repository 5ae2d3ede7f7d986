#pragma once
// A network database made from a JSON description in a temporary folder, for the network tests.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <objectserver.h>

struct NetworkFixture {
    QTemporaryDir dir;
    QString databasePath;

    // Imports tests/network/data/<fileName>; an empty name gives a database without networks.
    explicit NetworkFixture(const QString& fileName = QStringLiteral("harbour.json"))
        : databasePath(dir.filePath(QStringLiteral("network.db"))) {
        QByteArray json = "{\"networks\": []}";
        if (!fileName.isEmpty()) {
            QFile file(QStringLiteral(SKETRA_SOURCE_DIR "/tests/network/data/") + fileName);
            if (!file.open(QIODevice::ReadOnly))
                qFatal("fixture %s missing", qPrintable(file.fileName()));
            json = file.readAll();
        }
        const objectserver::ImportResult result = objectserver::importDescription(databasePath, json);
        if (!result.ok)
            qFatal("fixture import failed: %s", qPrintable(result.error));
    }
};
