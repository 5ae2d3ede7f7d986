#include <QTextStream>

#include <objectserver.h>
#include <services.h>

#include "networkopener.h"
#include "pagecommands.h"
#include "plainopeningview.h"

void printPageError(const QString& text) {
    QTextStream(stderr) << "sketra-page: " << text << Qt::endl;
}

std::unique_ptr<objectserver::ObjectServer> namedObjectServer(bool serverSet, const QString& server,
                                                              bool databaseSet, const QString& database) {
    const QString serverName = serverSet     ? server
                               : databaseSet ? QString()
                                             : objectserver::configuredServer();
    if (serverName.isEmpty())
        return std::make_unique<objectserver::ObjectServer>(database);
    return std::make_unique<objectserver::ObjectServer>(objectserver::ServerAddress{serverName});
}

// The opening reports its failures in message boxes; here they are collected instead of shown and
// printed on standard error. Page generation and the page check open a network the same way.
bool openNetworkHeadless(objectserver::ObjectServer& server, const QString& network, PlainOpeningView& view) {
    try {
        server.open();
    } catch (const objectserver::Error& error) {
        printPageError(QStringLiteral("cannot open the network database \"%1\": %2 (#%3)")
                           .arg(server.shownName(), error.description(), QString::number(error.number())));
        return false;
    }
    try {
        server.networks().item(network);
    } catch (const objectserver::Error&) {
        printPageError(QStringLiteral("no network named \"%1\" in \"%2\"").arg(network, server.shownName()));
        return false;
    }

    services::Headless boxes;
    NetworkOpener opener(
        server, view, [] { return false; }, [&] { return network; });
    bool opened = false;
    try {
        opened = opener.openSelectedNetwork();
    } catch (const services::ProcessExit&) {
        opened = false;
    }
    for (const services::MessageRecord& box : boxes.messages)
        printPageError(box.text);
    if (!opened && boxes.messages.empty())
        printPageError(QStringLiteral("the network \"%1\" could not be opened").arg(network));
    // The wizard shows what it could read after such a box; a script must not take it for the network.
    return opened && !opener.treeScan().databaseFailure();
}
