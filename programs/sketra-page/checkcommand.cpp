/*
 * Runs the "check" command: it reads one saved page, checks every <OrvaneWeb> tag in it against a
 * network opened from a database file or a server, and prints the report as text or JSON. The page
 * is read whole (at most 64 MiB) and decoded as ISO-8859-1. The network must be opened into a
 * PlainOpeningView before indexNetwork runs, because the index is built from that view's NV paths.
 * checkPage yields one CheckReport, which drives the repeated-field warnings, the optional
 * --update copy and the exit status. writeUpdate writes that copy and refuses any text that
 * ISO-8859-1 cannot hold.
 */
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <objectserver.h>
#include <toolio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pagecheck.h"
#include "pagecommands.h"
#include "pagefile.h"
#include "plainopeningview.h"

namespace {

// The process exit statuses; NotOk covers both a tag that does not check and any read, open or
// write failure.
enum { Ok = 0, NotOk = 1, Usage = 2 };

// Output that did not arrive (a full disk) is a failure, and says why; a reader that went away ends
// the program quietly.
bool writeOut(const QByteArray& bytes) {
    return toolio::writeStandardOutput("sketra-page", bytes);
}

// Writes the updated copy all or nothing. Today's tags may hold a name the page's charset cannot
// carry; then nothing is written.
bool writeUpdate(const QString& path, const QString& text) {
    // Every character is checked before anything is written, so a refusal leaves no partial file.
    // For example 'é' (U+00E9) passes, while 'Ł' (U+0141) stops the write.
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            printPageError(
                QCoreApplication::translate(
                    "sketra-page", "%1: not written: today's tag holds \"%2\", which ISO-8859-1 cannot carry")
                    .arg(webpage::quotedFileName(path), QString(c)));
            return false;
        }
    }
    // The same rules as a saved page: pipes and devices in place, a regular file whole or not at all.
    webpage::removeTemporaryOnSignals();
    // toLatin1 loses nothing here, because the loop above has already refused every character
    // above 0xFF.
    const webpage::SaveOutcome saved = webpage::writePageFile(text.toLatin1(), path);
    if (!saved.ok)
        printPageError(QCoreApplication::translate("sketra-page", "%1: not written: %2")
                           .arg(webpage::quotedFileName(path), saved.message));
    return saved.ok;
}

} // namespace

// Returns the exit status; arguments holds what follows the command word.
int runCheckCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "sketra-page",
        "Checks every <OrvaneWeb> tag of a saved page against the network as it is now.\n"
        "\n"
        "  sketra-page check [--database FILE | --server CONNINFO] --network NAME [--json]\n"
        "                    [--update OUT.html] PAGE.html\n"
        "\n"
        "Each tag is found by the name the page shows beside it, else by its address (subnet, node,\n"
        "NV index) or, for the Tavik block, by its NV name, and reported in page order as ok,\n"
        "changed (with each field that differs and today's tag), missing (with the nearest names)\n"
        "or ambiguous. --update writes a copy in which only the changed tags are replaced.\n"
        "\n"
        "Exit status: 0 when every tag is ok, 1 when any is not or the check failed, 2 for a wrong\n"
        "command line."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption database(
        QStringLiteral("database"),
        QCoreApplication::translate("sketra-page", "The network database (default: the global one)."),
        QStringLiteral("FILE"));
    const QCommandLineOption server(
        QStringLiteral("server"),
        QCoreApplication::translate("sketra-page",
                                    "The site database server: a libpq connection string or service=NAME\n"
                                    "(default: $ZERVO_SERVER unless --database is given)."),
        QStringLiteral("CONNINFO"));
    const QCommandLineOption network(
        QStringLiteral("network"),
        QCoreApplication::translate("sketra-page", "The network to check against."), QStringLiteral("NAME"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QCoreApplication::translate("sketra-page", "Print the report as JSON."));
    const QCommandLineOption update(
        QStringLiteral("update"),
        QCoreApplication::translate("sketra-page",
                                    "Write a copy with every changed tag replaced by today's."),
        QStringLiteral("OUT.html"));
    parser.addOptions({database, server, network, json, update});
    parser.addPositionalArgument(QStringLiteral("PAGE.html"),
                                 QCoreApplication::translate("sketra-page", "The page to check."));

    auto usage = [](const QString& text) { return toolio::usageError("sketra-page", text, QStringLiteral("check")); };
    // QCommandLineParser takes the first element as the program name, so the command is put there
    // and every given word is parsed as an option or a page.
    if (!parser.parse(QStringList{QStringLiteral("sketra-page check")} + arguments))
        return usage(parser.errorText());
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The usage line names the program by its path; the command belongs there too.
        toolio::showCommandInUsage(text, QStringLiteral("sketra-page check"));
        // Help goes to standard output; a failed write still ends the command with NotOk.
        return writeOut(text.toUtf8()) ? Ok : NotOk;
    }
    if (parser.positionalArguments().size() != 1)
        return usage(QCoreApplication::translate("sketra-page", "check takes one page"));
    // Giving neither option is allowed; namedObjectServer then chooses the default the help text
    // describes.
    if (parser.isSet(server) && parser.isSet(database))
        return usage(QCoreApplication::translate(
            "sketra-page", "--server and --database name two databases; give one of them"));
    if (!parser.isSet(network))
        return usage(QCoreApplication::translate("sketra-page", "--network is required"));

    const QString pagePath = parser.positionalArguments().first();
    // Several times the page of a whole field-bus domain.
    auto bytes = readBounded(pagePath, qint64(64) * 1024 * 1024,
                             QCoreApplication::translate("sketra-page", "for a page"));
    // readBounded has already printed why, whether the file was unreadable or over the limit.
    if (!bytes)
        return NotOk;
    // ISO-8859-1 maps every byte to one character, so offsets in the text are offsets in the file.
    const QString page = QString::fromLatin1(*bytes);
    // Frees the raw bytes, since the page now holds its own decoded copy; otherwise both copies of
    // a large page would stay alive.
    bytes.reset();
    // A page with no tag counts as a failure rather than as an empty report that is all ok.
    if (!webpage::holdsWebTag(page)) {
        printPageError(QCoreApplication::translate("sketra-page", "%1 holds no <OrvaneWeb> tag")
                           .arg(webpage::quotedFileName(pagePath)));
        return NotOk;
    }

    const QString networkName = parser.value(network);
    const std::unique_ptr<objectserver::ObjectServer> objectServer =
        namedObjectServer(parser.isSet(server), parser.value(server), parser.isSet(database), parser.value(database));
    PlainOpeningView view;
    view.tavikLocation = false;
    // openNetworkHeadless reports its own failure; view.tree must be filled before indexNetwork
    // reads its NV paths.
    if (!openNetworkHeadless(*objectServer, networkName, view))
        return NotOk;

    const auto index = webpage::indexNetwork(*objectServer, networkName, view.tree.nvPaths());
    const webpage::CheckReport report = webpage::checkPage(page, index);
    // Messages and the report name the page by its file name only, not by the path it was given.
    const QString pageName = QFileInfo(pagePath).fileName();
    // Pages made before a page gave each NV one input field; the report shows the later tag as
    // changed, and --update makes it show the value.
    for (const webpage::RepeatedField& repeated : report.repeatedFields)
        printPageError(QCoreApplication::translate(
                           "sketra-page",
                           "warning: %1: line %2 repeats the input field %3 of line %4; a browser "
                           "sends both and the device keeps the last, so what is typed into "
                           "the first is lost")
                           .arg(webpage::quotedFileName(pageName), QString::number(repeated.line),
                                repeated.symbol, QString::number(repeated.firstLine)));

    QString updateNote;
    if (parser.isSet(update)) {
        const QString out = parser.value(update);
        // The copy is written before anything is printed, so a failed write gives no report at
        // all.
        if (!writeUpdate(out, webpage::updatedPage(page, report)))
            return NotOk;
        QStringList left;
        for (const webpage::TagCheck& t : report.tags) {
            if (t.status != webpage::TagStatus::Ok && t.status != webpage::TagStatus::Changed)
                left.append(
                    QStringLiteral("line %1 (%2)").arg(t.tag.line).arg(webpage::statusName(t.status)));
        }
        const int changed = report.count(webpage::TagStatus::Changed);
        // Part of the report, which scripts read: in English, as the report is.
        updateNote = QStringLiteral("%1: %2 changed %3 replaced")
                         .arg(out, QString::number(changed),
                              changed == 1 ? QStringLiteral("tag") : QStringLiteral("tags"));
        if (!left.isEmpty())
            updateNote += QStringLiteral("; left as they are: ") + left.join(QStringLiteral(", "));
        updateNote += u'\n';
    }

    // The update note follows only the text report; the JSON output holds just the report.
    const bool written = parser.isSet(json)
                             ? writeOut(webpage::reportJson(report, pageName))
                             : writeOut((webpage::reportText(report, pageName) + updateNote).toUtf8());
    if (!written)
        return NotOk;
    // The status describes the page that was read, so it is 1 even after --update has replaced
    // every changed tag.
    return report.allOk() ? Ok : NotOk;
}
