/*
 * Keeps the process's single fMain and builds it lazily: wizard() creates and loads it on first
 * use, and adopt() takes one built by the user's start. The onLoad hook runs on either path, and
 * every plug-in method reaches the window through wizard(), so any of them may load it hidden.
 */
#include "wizardhost.h"

#include <QLabel>

#include "fhtmloutput.h"
#include "fmain.h"
#include "fprogress.h"

WizardHost::WizardHost(ProgramState& state, QString databasePath)
    : m_state(state)
    , m_databasePath(std::move(databasePath)) {}

WizardHost::~WizardHost() = default;

fMain& WizardHost::wizard() {
    if (!m_wizard) {
        m_wizard = std::make_unique<fMain>(m_state, m_databasePath);
        // The hook runs before load(), so it acts on the window before its load behaviour runs.
        if (m_onLoad)
            m_onLoad(*m_wizard);
        m_wizard->load();
    }
    return *m_wizard;
}

void WizardHost::adopt(std::unique_ptr<fMain> window) {
    m_wizard = std::move(window);
    // An adopted window has already been loaded, so here the hook runs after load. A null window
    // leaves the host unloaded.
    if (m_wizard && m_onLoad)
        m_onLoad(*m_wizard);
}

bool WizardHost::wizardVisible() const {
    if (!m_wizard)
        return false;
    const fHTMLOutput* output = m_wizard->outputWindowIfLoaded();
    // The wizard still counts as seen while only its output window is visible, as after Finish.
    return m_wizard->isVisible() || (output && output->isVisible());
}

objectserver::ObjectServer& WizardHost::objectServer() {
    return wizard().objectServer();
}

QWidget& WizardHost::window() {
    return wizard();
}

void WizardHost::showAtFirstStep() {
    fMain& window = wizard();
    window.steps().returnToStep(WizardStep::Options);
    window.show();
    window.raise();
    window.activateWindow();
}

void WizardHost::showProgress(const QString& status) {
    fProgress& progress = wizard().progressWindow();
    progress.show();
    progress.status()->setText(status);
}

void WizardHost::closeProgress() {
    // Deleting a null progress window does nothing, so closing never creates a progress window.
    delete wizard().progressWindowIfLoaded();
}

void WizardHost::endPlugIn() {
    wizard().EndPlugIn();
}
