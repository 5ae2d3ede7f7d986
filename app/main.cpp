#include <QApplication>

#include "fmain.h"
#include "programstate.h"
#include "startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sketra7"));
    // A director's process lives without any window; the wizard's own unload ends a user's run.
    QApplication::setQuitOnLastWindowClosed(false);

    ProgramState state(QApplication::arguments());
    std::unique_ptr<fMain> wizard = startProgram(state);
    if (wizard) {
        QObject::connect(wizard.get(), &fMain::unloaded, &app, [&state] {
            if (state.directorCount == 0)
                QCoreApplication::quit();
        });
    }
    return QApplication::exec();
}
