#pragma once
// Every suite's network databases: a JSON description of the source tree imported into a fresh
// file of a temporary folder. A fixture that does not import ends the run at once.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <objectserver.h>

// A file below tests/ in the source tree, e.g. "network/data/harbour.json".
inline QByteArray testData(const QString& relativePath) {
    QFile file(QStringLiteral(SKETRA_SOURCE_DIR "/tests/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(file.fileName()));
    return file.readAll();
}

// Imports json into dir/fileName and gives the database's path.
inline QString importFixture(const QTemporaryDir& dir, const QByteArray& json,
                             const QString& fileName = QStringLiteral("network.db")) {
    if (!dir.isValid())
        qFatal("no temporary folder");
    const QString path = dir.filePath(fileName);
    const objectserver::ImportResult result = objectserver::importDescription(path, json);
    if (!result.ok)
        qFatal("fixture import failed: %s", qPrintable(result.error));
    return path;
}
