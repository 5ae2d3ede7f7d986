#include "wizardsteps.h"

#include <QCoreApplication>

#include "programstate.h"

namespace {

const QString messageTitle = QStringLiteral("Orvane Sketra Utility");

// Holds back an unload of the windows for as long as the work runs, also when it ends in an
// exception such as the end of the process under test.
class Working {
public:
    explicit Working(WizardView& view)
        : m_view(view) {
        m_view.beginWork();
    }
    ~Working() { m_view.endWork(); }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;

private:
    WizardView& m_view;
};

} // namespace

WizardSteps::WizardSteps(ProgramState& state, WizardView& view)
    : m_state(state)
    , m_view(view) {}

void WizardSteps::setWizardButtons(int step, bool enabled) {
    m_state.wizardStep = step;
    m_view.setBackEnabled(enabled);
    m_view.setNextEnabled(enabled);
    m_view.setFinishEnabled(false);
}

void WizardSteps::next() {
    switch (m_state.wizardStep) {
    case 0:
        if (m_state.startedByDirector()) {
            // The director's network is the one opened; the list page is never shown.
            m_state.wizardStep = 1;
            nextFromNetworkList();
            return;
        }
        setWizardButtons(1, true);
        m_view.setFloatVisible(false);
        m_view.showPage(1);
        return;
    case 1:
        nextFromNetworkList();
        return;
    case 2:
        m_view.clearVerification();
        m_view.setFloatVisible(true);
        m_view.setFocusTo(WizardView::Focus::DummyFocus);
        setWizardButtons(3, true);
        m_view.showPage(3);
        return;
    case 3:
        if (m_view.verifiedCount() > 0)
            m_view.selectFirstVerified();
        if (m_view.treeFloats())
            m_view.unfloatTree();
        m_view.setFloatVisible(false);
        setWizardButtons(4, true);
        m_view.showPage(4);
        return;
    case 4:
        nextToGeneration();
        return;
    default:
        return;
    }
}

void WizardSteps::nextFromNetworkList() {
    const Working working(m_view);
    m_view.setFloatVisible(false);
    m_state.chosenNetworkIndex = m_view.selectedNetworkIndex();
    m_view.showPage(2);
    // The page is drawn and queued clicks run before the buttons go dead.
    m_view.pauseWithEvents(10);
    m_view.setBackEnabled(false);
    m_view.setNextEnabled(false);
    if (!m_view.openSelectedNetwork())
        return;
    setWizardButtons(2, true);
}

void WizardSteps::nextToGeneration() {
    if (m_view.verifiedCount() == 0) {
        m_view.showError(
            QCoreApplication::translate("WizardSteps",
                                        "Please select a subsystem, device, or Corlex object with at least "
                                        "one network variable."),
            messageTitle);
        return;
    }
    const Working working(m_view);
    m_view.setFloatVisible(false);
    setWizardButtons(5, false);
    m_view.resetGenerationBars();
    m_view.showPage(5);
    m_view.pauseWithEvents(10);
    m_view.setStatus(QCoreApplication::translate("WizardSteps", "Generating HTML for webpage..."));
    if (!m_view.generatePage()) {
        // Back on the verified list, as it was: Next tries again.
        m_view.setStatus(
            QCoreApplication::translate("WizardSteps", "Generating HTML for webpage... Unable to generate."));
        setWizardButtons(4, true);
        m_view.showPage(4);
        return;
    }
    m_view.setStatus(QCoreApplication::translate("WizardSteps", "Generating HTML for webpage... Done."));
    // Next stays dead: there is no step after the generated page.
    m_view.setBackEnabled(true);
    m_view.setFinishEnabled(true);
}

void WizardSteps::back() {
    int& step = m_state.wizardStep;
    // There is no page below the options page: Back at step 0 (possible after a director showed
    // the wizard again with the buttons of an earlier run) changes nothing.
    if (step <= 0)
        return;
    if (m_state.startedByDirector() && (step == 2 || step == 3)) {
        step = 0;
        m_view.showPage(0);
        m_view.setBackEnabled(false);
        m_view.setFocusTo(WizardView::Focus::Next);
        return;
    }
    if (!m_state.startedByDirector() && step == 2)
        m_view.setEngineeredMarkVisible(false);
    if (step == 1)
        m_view.setBackEnabled(false);
    m_view.setStatus(QString());
    const int left = step;
    --step;
    if (left == 3) {
        // The opening page is skipped; the ticks come back from the floating tree as it was left.
        step = 1;
        m_view.unfloatTree();
    }
    m_view.showPage(step);
    if (step == 3) {
        m_view.setFloatVisible(true);
        m_view.setFocusTo(WizardView::Focus::DummyFocus);
    }
    m_view.setNextEnabled(true);
}

void WizardSteps::finish() {
    m_view.hideWizard();
    m_view.showOutputWindow();
}

void WizardSteps::cancel() {
    m_view.requestExit();
}

void WizardSteps::returnToStep(int step) {
    m_state.wizardStep = step;
    m_view.showPage(step);
}

void WizardSteps::returnToVerification() {
    m_view.showPage(4);
    m_view.setNextEnabled(true);
    m_view.setFinishEnabled(false);
    m_state.wizardStep = 4;
    m_view.showWizard();
}
