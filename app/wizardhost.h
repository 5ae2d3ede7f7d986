#pragma once
// The one wizard window of the process, loaded on first touch: by the user's start, or hidden by
// a director's first plug-in object.

#include <QString>

#include <functional>
#include <memory>

#include "pluginwizard.h"

class ProgramState;
class fMain;

class WizardHost : public plugin::PluginWizard {
public:
    // databasePath: the network database (empty: the global one).
    explicit WizardHost(ProgramState& state, QString databasePath = {});
    ~WizardHost() override;

    ProgramState& state() override { return m_state; }
    // Loads the window (its load behaviour runs, hidden) when it is not loaded yet.
    fMain& wizard();
    fMain* wizardIfLoaded() const { return m_wizard.get(); }
    // A window started elsewhere (the user's start) becomes the process's wizard.
    void adopt(std::unique_ptr<fMain> window);
    // Runs once the window is there (loaded here or adopted), before anything else uses it.
    void onLoad(std::function<void(fMain&)> hook) { m_onLoad = std::move(hook); }
    // Whether the user is looking at the wizard: the main window or the page it made.
    bool wizardVisible() const;

    // The plug-in's view of the wizard.
    objectserver::ObjectServer& objectServer() override;
    QWidget& window() override;
    bool loaded() const override { return m_wizard != nullptr; }
    bool seenByUser() const override { return wizardVisible(); }
    void showAtFirstStep() override;
    void showProgress(const QString& status) override;
    void closeProgress() override;
    [[noreturn]] void endPlugIn() override;

private:
    ProgramState& m_state;
    QString m_databasePath;
    std::unique_ptr<fMain> m_wizard;
    std::function<void(fMain&)> m_onLoad;
};
