#pragma once
// The sketra-page commands that work on saved pages: "check" compares a page's tags with the
// network as it is now, "serve" shows pages in a browser as the device would serve them.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "pagegenerator.h"
#include "pagetemplate.h"

namespace objectserver {
class ObjectServer;
}
class PlainOpeningView;
class OutputWindowHost;

// arguments are the words after the command's name. Each returns the exit status: 0 success,
// 1 failure (for check also: a tag that is not ok), 2 a wrong command line.
int runCheckCommand(const QStringList& arguments);
int runServeCommand(const QStringList& arguments);
// "templates": the shipped and the user's templates, one a line with its description.
int runTemplatesCommand(const QStringList& arguments);

// The template --template names (a file, or a template by name), read and checked; a failure is
// printed (FILE:LINE:COLUMN: what) and gives nothing.
std::optional<webpage::PageTemplate> loadNamedTemplate(const QString& fileOrName);
// The page of paths through the template, saved to outputFile as Save As saves (all or nothing)
// or, when it is empty, handed to writeStandardOutput. Returns the exit status.
int writeTemplatePage(const webpage::PageTemplate& pageTemplate, OutputWindowHost& host,
                      std::shared_ptr<const webpage::NvPaths> paths, const QString& outputFile,
                      const webpage::PageWrite& writeStandardOutput);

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
