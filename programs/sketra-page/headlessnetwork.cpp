#include <QCoreApplication>
#include <QTextStream>

#include <databasechoice.h>
#include <objectserver.h>

#include "networkopener.h"
#include "pagecommands.h"
#include "plainopeningview.h"

void printPageError(const QString& text) {
    QTextStream(stderr) << "sketra-page: " << text << Qt::endl;
}

std::unique_ptr<objectserver::ObjectServer> namedObjectServer(bool serverSet, const QString& server,
                                                              bool databaseSet, const QString& database) {
    // An empty --server has always meant the global file here.
    auto opened = serverSet && server.isEmpty()
                      ? objectserver::objectServerFor({})
                      : objectserver::objectServerFor(
                            objectserver::chooseDatabase(serverSet ? std::optional(server) : std::nullopt,
                                                         databaseSet ? std::optional(database) : std::nullopt));
    // Pages, checks and path lists only read: they go on beside the wizard that holds the network.
    opened->setReadsOnly(true);
    return opened;
}

// The opening tells its failures to the view, which the wizard shows in message boxes; here they
// are printed on standard error. Page generation and the page check open a network the same way.
bool openNetworkHeadless(objectserver::ObjectServer& server, const QString& network, PlainOpeningView& view) {
    try {
        server.open();
    } catch (const objectserver::Error& error) {
        // A site server's message names the server itself, as libpq resolved it.
        if (server.databasePath().isEmpty())
            printPageError(QStringLiteral("%1 (#%2)").arg(error.description(), QString::number(error.number())));
        else
            printPageError(
                QCoreApplication::translate("sketra-page",
                                            "cannot open the network database \"%1\": %2 (#%3)")
                    .arg(server.shownName(), error.description(), QString::number(error.number())));
        return false;
    }
    try {
        server.networks().item(network);
    } catch (const objectserver::Error&) {
        printPageError(QCoreApplication::translate("sketra-page", "no network named \"%1\" in \"%2\"")
                           .arg(network, server.shownName()));
        return false;
    }

    NetworkOpener opener(
        server, view, [] { return false; }, [&] { return network; });
    const std::size_t toldBefore = view.told.size();
    const bool opened = opener.openSelectedNetwork();
    for (std::size_t i = toldBefore; i < view.told.size(); ++i)
        printPageError(view.told[i].text);
    if (!opened && view.told.size() == toldBefore)
        printPageError(QCoreApplication::translate("sketra-page", "the network \"%1\" could not be opened")
                           .arg(network));
    // The wizard shows what it could read after such a box; a script must not take it for the network.
    return opened && !opener.treeScan().databaseFailure();
}
