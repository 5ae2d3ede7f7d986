#pragma once
// What the page generator and the output window need of the wizard window. The wizard (fMain)
// implements it; the headless page tool has its own implementation without any window.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "pagegenerator.h"

class QWidget;

namespace objectserver {
class ObjectServer;
}

class OutputWindowHost {
public:
    using GenerationBar = webpage::GenerationBar;

    virtual ~OutputWindowHost() = default;

    virtual objectserver::ObjectServer& objectServer() = 0; // the control the lookups go through
    virtual QString currentNetworkName() const = 0;
    virtual bool elsewhereSelected() const = 0;  // optNVLocation(1), read anew at every call
    virtual bool formattedSelected() const = 0;  // optWebPageType(1), read anew at every call
    virtual QStringList verifiedNVs() const = 0; // lstVerifiedNVs, in list order
    // The page template chosen instead of a built-in kind: a template's name or a file; empty for
    // the built-in kinds.
    virtual QString templateSelected() const { return {}; }
    virtual void setGenerationBar(GenerationBar bar, int value) = 0;

    // The output window's Back: page 4, Next enabled, Finish disabled, wizardStep 4, wizard shown.
    virtual void returnToVerification() = 0;
    // The wizard's cmdExit_Click.
    virtual void requestExit() = 0;
    // The NV paths of the network in use as the "Elsewhere on the network" tree lists them (every
    // device's), which the page's tags are checked against before it is sent to a device. Nothing
    // when the network cannot be read: such a page is sent only when the user says so.
    virtual std::optional<QStringList> elsewhereNvPaths() { return std::nullopt; }
    // The window a box about the generation belongs to while the output window is still hidden.
    virtual QWidget* dialogParent() { return nullptr; }

    // Long work of the output window lets events run, and among them may be the end of the
    // program's windows (the wizard's close box, a director's release). Between the two the host
    // holds back deleting the output window, so the work never runs on in a deleted window.
    virtual void beginWork() {}
    virtual void endWork() {}
};

class HostWork {
public:
    explicit HostWork(OutputWindowHost& host)
        : m_host(host) {
        m_host.beginWork();
    }
    ~HostWork() { m_host.endWork(); }
    HostWork(const HostWork&) = delete;
    HostWork& operator=(const HostWork&) = delete;

private:
    OutputWindowHost& m_host;
};

namespace webpage {

// The whole generation against the object server, as the wizard runs it: reads the options and the
// verified list from host anew, fetches the "ALL" subsystem of the network in use, looks every NV
// up with the generator's lookup, setting the host's bars. paths (when given) replaces the host's
// verified list. Throws GenerationFailure.
CompactPage generateFromHost(OutputWindowHost& host, const WorkStep& step = {},
                             std::shared_ptr<const NvPaths> paths = {}, bool measured = true);

// The generation's lookup alone, for a page made another way (a template): the "ALL" subsystem of
// the network in use fetched once, each failure a GenerationFailure as above.
NvLookup generationLookup(OutputWindowHost& host);

} // namespace webpage
