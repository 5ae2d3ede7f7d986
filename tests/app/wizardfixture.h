#pragma once
// A wizard window on a network database made from tests/app/data/wizard.json in a temporary
// folder, with the message, exit and dialog services answered by the test.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "fmain.h"
#include "objectserver.h"
#include "programstate.h"
#include "services.h"

inline QString makeWizardDatabase(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("wizard.db"));
    QFile file(QStringLiteral(SKETRA_SOURCE_DIR "/tests/app/data/wizard.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(file.fileName()));
    const objectserver::ImportResult result = objectserver::importDescription(path, file.readAll());
    if (!result.ok)
        qFatal("fixture import failed: %s", qPrintable(result.error));
    return path;
}

struct WizardFixture {
    // director: start as the bus would for a director, with the start-up marker.
    explicit WizardFixture(bool director = false)
        : databasePath(makeWizardDatabase(dir))
        , state(director ? QStringList{QStringLiteral("sketra"), QLatin1String(ProgramState::directorMarker)}
                         : QStringList{QStringLiteral("sketra")})
        , window(std::make_unique<fMain>(state, databasePath)) {}

    template <class T> T* child(const char* name) const {
        T* found = window->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    QTemporaryDir dir;
    QString databasePath;
    services::TestHooks hooks;
    ProgramState state;
    std::unique_ptr<fMain> window;
};
