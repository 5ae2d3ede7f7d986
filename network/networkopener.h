#pragma once
// Listing the networks of the global database and opening the chosen one for the wizard.

#include <QString>

#include <functional>
#include <optional>

#include "networktreescan.h"
#include "openingview.h"

namespace objectserver {
class ObjectServer;
}

// The one shell command that imports the sample network that comes with the program into the
// database at databasePath (named with --database unless it is the user's default database).
QString sampleImportCommand(const QString& databasePath);

// The wizard's list of network names (lstNetworks).
class NetworkListView {
public:
    virtual ~NetworkListView() = default;
    virtual void clearNetworks() = 0;
    virtual void appendNetwork(const QString& name) = 0;
    virtual void selectFirstNetwork() = 0;
};

class NetworkOpener {
public:
    // startedByDirector is asked each time it matters; currentNetworkName names the network in use
    // (the director's network, or the list entry chosen on step 1).
    NetworkOpener(objectserver::ObjectServer& server, OpeningView& view,
                  std::function<bool()> startedByDirector, std::function<QString()> currentNetworkName);

    // Opens the object server and fills the list. A database without networks, or one that cannot be
    // opened or read, is told to the view, which then ends the program (OpeningView::endProgram);
    // after what is told of a database without networks, the view and standard error get the
    // database and the sampleImportCommand. Started by a director, opens the director's network
    // instead (when it has named one yet) and leaves the list alone.
    void loadNetworkList(NetworkListView& list);

    // Opens the network in use and its first system and scans it into view.treeSink(). False when it
    // failed: the view has been told why, returned to step 1 (or 0) and its buttons enabled.
    bool openSelectedNetwork();

    // The scan state of the last opening (tavikCount, tavikOnly, progress counters).
    const NetworkTreeScan& treeScan() const { return m_scan; }

private:
    // A skipped step's failure, pending until a later failure replaces it or the engineered-mode
    // check clears it.
    struct Failure {
        qint32 number = 0;
        QString description;
    };

    template <class Step> void attempt(Step&& step);

    objectserver::ObjectServer& m_server;
    OpeningView& m_view;
    std::function<bool()> m_startedByDirector;
    std::function<QString()> m_currentNetworkName;
    NetworkTreeScan m_scan;
    std::optional<Failure> m_pending;
};
