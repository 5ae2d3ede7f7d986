#pragma once
// What opening a network and scanning it touch on the wizard window. fMain implements it; tests
// and the headless page tool use plain implementations.

#include <QString>

#include "networktreesink.h"

class OpeningView {
public:
    enum class Bar { OpeningSystem, Subsystems, Devices, NVs };
    enum class Label { Subsystems, Devices };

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
};
