#pragma once
// The sketra-page commands that work on saved pages: "check" compares a page's tags with the
// network as it is now, "serve" shows pages in a browser as the device would serve them.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace objectserver {
class ObjectServer;
}
class PlainOpeningView;

// arguments are the words after the command's name. Each returns the exit status: 0 success,
// 1 failure (for check also: a tag that is not ok), 2 a wrong command line.
int runCheckCommand(const QStringList& arguments);
int runServeCommand(const QStringList& arguments);

// Opens the network as the wizard does and scans it into view's tree; what the opening tells (the
// wizard's boxes) is printed on standard error.
bool openNetworkHeadless(objectserver::ObjectServer& server, const QString& network, PlainOpeningView& view);

void printPageError(const QString& text);

// The database a command line names (see objectserver::chooseDatabase). Both options at once are a
// usage error, which the caller reports before asking.
std::unique_ptr<objectserver::ObjectServer> namedObjectServer(bool serverSet, const QString& server,
                                                              bool databaseSet, const QString& database);

// The whole of a file, a pipe or a device, read up to limit bytes: more is refused with a message
// that names the bound and its purpose ("for a page"), since /dev/zero or an endless pipe would
// otherwise fill the memory. Failures are printed; nothing is returned then.
std::optional<QByteArray> readBounded(const QString& path, qint64 limit, const QString& purpose);
