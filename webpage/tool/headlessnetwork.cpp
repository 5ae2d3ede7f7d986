/*
 * Opens a network for the page tool with no window: the server and the named network first, then a
 * NetworkOpener whose messages, gathered by a services::Headless, are printed to standard error
 * after the tool's name.
 */
#include <QTextStream>

#include <objectserver.h>
#include <services.h>

#include "networkopener.h"
#include "pagecommands.h"
#include "plainopeningview.h"

void printPageError(const QString& text) {
    QTextStream(stderr) << "sketra-page: " << text << Qt::endl;
}

bool openNetworkHeadless(objectserver::ObjectServer& server, const QString& network, PlainOpeningView& view) {
    try {
        server.open();
        // Looking the network up here lets a lookup failure be reported, with its number, before
        // the opener runs.
        server.networks().item(network);
    } catch (const objectserver::Error& error) {
        printPageError(
            QStringLiteral("cannot open the network \"%1\" in \"%2\": %3 (#%4)")
                .arg(network, server.databasePath(), error.description(), QString::number(error.number())));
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
    // A failure with no message of its own still gets one line, so a failed opening never ends
    // silently.
    if (!opened && boxes.messages.empty())
        printPageError(QStringLiteral("the network \"%1\" could not be opened").arg(network));
    return opened;
}
