#pragma once
// What opening a network and scanning it touch on the wizard window. fMain implements it; tests
// and the headless page tool use plain implementations. What the opening has to tell the user goes
// through the view too: the wizard shows it in message boxes, a tool prints it.

#include <QString>

#include "networktreesink.h"

class OpeningView {
public:
    enum class Bar { OpeningSystem, Subsystems, Devices, NVs };
    enum class Label { Subsystems, Devices };
    enum class Notice { None, Information, Warning, Error }; // the icon of the wizard's box

    virtual ~OpeningView() = default;

    virtual void setStatus(const QString& text) = 0;             // barStatusMsg
    virtual void setBar(Bar bar, int value) = 0;                 // 0..100
    virtual void setLabel(Label label, const QString& text) = 0; // lblSubsystems, lblDevices
    virtual void setEngineeredMarkVisible(bool visible) = 0;     // lblAreWeInEngineeredMode
    virtual void setNavigationEnabled(bool back, bool next) = 0; // cmdBack, cmdNext
    virtual void setNextEnabled(bool enabled) = 0;               // cmdNext alone (cmdBack untouched)
    virtual void returnToStep(int step) = 0;        // wizardStep := step and show that page of tabWizardUI
    virtual bool tavikLocationSelected() const = 0; // optNVLocation(0)
    virtual void processEvents() = 0;               // let pending window events run
    virtual void pauseWithEvents(int milliseconds) = 0;
    virtual NetworkTreeSink& treeSink() = 0; // both tree views, node for node
    // A message for the user, once the wizard's modal box for it has been closed. An empty title
    // is the application's own.
    virtual void tell(const QString& text, Notice notice, const QString& title) = 0;
    // The opening cannot go on: the wizard's process ends with status. A view that returns leaves
    // the opener to return at once.
    virtual void endProgram(int status) = 0;
};
