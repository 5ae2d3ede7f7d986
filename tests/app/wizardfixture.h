#pragma once
// A wizard window on a network database made from tests/app/data/wizard.json in a temporary
// folder, with the message, exit and dialog services answered by the test.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "fixturedatabase.h"
#include "fmain.h"
#include "objectserver.h"
#include "programstate.h"
#include "services.h"

inline QString makeWizardDatabase(const QTemporaryDir& dir) {
    return importFixture(dir, testData(QStringLiteral("app/data/wizard.json")), QStringLiteral("wizard.db"));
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
