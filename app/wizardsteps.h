#pragma once
// The wizard's step machine without its window: which page each step shows, which of Back, Next
// and Finish it leaves enabled, when the opening and the page generation run, and how a director's
// run differs. It keeps no state of its own: the step lives in ProgramState, where the network
// opener and the plug-in set it too, and everything visible goes through a WizardView.

#include <QString>

class ProgramState;

// The wizard's steps, each shown on the page of its number (ProgramState::wizardStep).
namespace WizardStep {
enum Step : int { Options = 0, NetworkList = 1, Opening = 2, Tree = 3, Verification = 4, Creation = 5 };
}

// What the step machine touches on the wizard window. fMain implements it with its controls;
// tests implement it with plain records.
class WizardView {
public:
    enum class Focus { DummyFocus, Next };

    virtual ~WizardView() = default;

    virtual void showPage(int page) = 0; // tabWizardUI
    virtual void setBackEnabled(bool enabled) = 0;
    virtual void setNextEnabled(bool enabled) = 0;
    virtual void setFinishEnabled(bool enabled) = 0;
    virtual void setFloatVisible(bool visible) = 0;          // cmdFloat
    virtual void setEngineeredMarkVisible(bool visible) = 0; // lblAreWeInEngineeredMode
    virtual void setFocusTo(Focus target) = 0;
    virtual void setStatus(const QString& text) = 0; // barStatusMsg

    virtual int selectedNetworkIndex() const = 0; // lstNetworks, -1 when nothing is selected
    virtual int verifiedCount() const = 0;        // entries of lstVerifiedNVs
    virtual void clearVerification() = 0;         // lstVerifiedNVs and the tag preview emptied
    virtual void selectFirstVerified() = 0;       // first entry selected and its tag previewed
    virtual bool treeFloats() const = 0;          // the floating tree window is shown
    virtual void unfloatTree() = 0;               // ticks copied back, main tree shown again
    virtual void resetGenerationBars() = 0;       // the four bars of the creation page to 0

    // Long work lets window events run. Between beginWork and endWork an unload of the program's
    // windows is held back, since the work still writes into them.
    virtual void beginWork() = 0;
    virtual void endWork() = 0;
    virtual void pauseWithEvents(int milliseconds) = 0;
    // Opens the network in use and builds its tree; on failure it has told the user and put the
    // step, page and buttons where the failure belongs.
    virtual bool openSelectedNetwork() = 0;
    // Generates the page into the output window and centres that window, still hidden. False when
    // the site server's connection was lost: the user has been told, and the selection is kept.
    virtual bool generatePage() = 0;

    virtual void showError(const QString& text, const QString& title) = 0; // an error box with OK
    virtual void showWizard() = 0;
    virtual void hideWizard() = 0;
    virtual void showOutputWindow() = 0; // when a page has been generated
    virtual void requestExit() = 0;      // the Exit operation, which may ask first
};

class WizardSteps {
public:
    WizardSteps(ProgramState& state, WizardView& view);

    // Sets the step, enables or disables Back and Next together and disables Finish; the page
    // is left as it is.
    void setWizardButtons(int step, bool enabled);
    void next();
    void back();
    void finish();
    void cancel();

    // Puts the step and its page back without touching the buttons: the opener after a failure,
    // a director asking for the wizard again at step 0.
    void returnToStep(int step);
    // The output window's Back: the verification page with Next enabled and Finish disabled.
    void returnToVerification();

private:
    void nextFromNetworkList();
    void nextToGeneration();

    ProgramState& m_state;
    WizardView& m_view;
};
