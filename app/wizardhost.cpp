#include "wizardhost.h"

#include "fhtmloutput.h"
#include "fmain.h"

WizardHost::WizardHost(ProgramState& state, QString databasePath)
    : m_state(state)
    , m_databasePath(std::move(databasePath)) {}

WizardHost::~WizardHost() = default;

fMain& WizardHost::wizard() {
    if (!m_wizard) {
        m_wizard = std::make_unique<fMain>(m_state, m_databasePath);
        if (m_onLoad)
            m_onLoad(*m_wizard);
        m_wizard->load();
    }
    return *m_wizard;
}

void WizardHost::adopt(std::unique_ptr<fMain> window) {
    m_wizard = std::move(window);
    if (m_wizard && m_onLoad)
        m_onLoad(*m_wizard);
}

bool WizardHost::wizardVisible() const {
    if (!m_wizard)
        return false;
    const fHTMLOutput* output = m_wizard->outputWindowIfLoaded();
    return m_wizard->isVisible() || (output && output->isVisible());
}
