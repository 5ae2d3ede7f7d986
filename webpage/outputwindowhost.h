#pragma once
// What the page generator and the output window need of the wizard window. The wizard (fMain)
// implements it; the headless page tool has its own implementation without any window.

#include <QString>
#include <QStringList>

namespace objectserver {
class ObjectServer;
}

class OutputWindowHost {
public:
    enum class GenerationBar { GetNvInfo, InputNVs, OutputNVs, BuildingStrings };

    virtual ~OutputWindowHost() = default;

    virtual objectserver::ObjectServer& objectServer() = 0; // the control the lookups go through
    virtual QString currentNetworkName() const = 0;
    virtual bool elsewhereSelected() const = 0;  // optNVLocation(1), read anew at every call
    virtual bool formattedSelected() const = 0;  // optWebPageType(1), read anew at every call
    virtual QStringList verifiedNVs() const = 0; // lstVerifiedNVs, in list order
    virtual void setGenerationBar(GenerationBar bar, int value) = 0;

    // The output window's Back: page 4, Next enabled, Finish disabled, wizardStep 4, wizard shown.
    virtual void returnToVerification() = 0;
    // The wizard's cmdExit_Click.
    virtual void requestExit() = 0;
};
