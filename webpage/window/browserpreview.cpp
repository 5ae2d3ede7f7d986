#include "browserpreview.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryFile>
#include <QWidget>

#include <services.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "pageserver.h"

namespace webpage {
namespace {

// The name the preview's page is served under; the form's placeholder target leads to it too.
const char* const previewPageName = "webpage.html";
const char* const messageTitle = "Orvane Sketra Utility";
constexpr int watchIntervalMs = 100;
// What a browser wrote on its error output is shown up to this much, its last lines first kept.
constexpr qsizetype shownErrorChars = 600;

// A started browser command is over when its process is gone or only a zombie is left of it
// (a detached process belongs to whoever adopted it, who may never reap it).
bool processRuns(qint64 pid) {
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')'); // the command's name may hold blanks
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

QString lastLines(QTemporaryFile* file) {
    if (!file)
        return {};
    QFile read(file->fileName());
    if (!read.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = read.size();
    if (size > shownErrorChars * 4)
        read.seek(size - shownErrorChars * 4);
    QString text = QString::fromLocal8Bit(read.readAll()).trimmed();
    if (text.size() > shownErrorChars)
        text = text.right(shownErrorChars);
    return text;
}

} // namespace

QList<QStringList> browserCommands(const QUrl& url, const QString& browserVariable) {
    const QString address = url.toString(QUrl::FullyEncoded);
    QList<QStringList> commands;
    for (const QString& entry : browserVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Split at blanks and nothing else, as xdg-open splits it: no quotes.
        QStringList words = entry.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool placed = false;
        for (QString& word : words) {
            if (word.contains(QLatin1String("%s"))) {
                word.replace(QLatin1String("%s"), address);
                placed = true;
            }
        }
        if (!placed)
            words.append(address);
        commands.append(words);
    }
    if (commands.isEmpty())
        commands.append({QStringLiteral("xdg-open"), address});
    return commands;
}

struct BrowserPreview::Launch {
    QList<QStringList> commands;
    qsizetype next = 0;
    qint64 pid = 0;
    std::unique_ptr<QTemporaryFile> errors;
    QElapsedTimer started;
    QElapsedTimer ended;
    bool taken = false;
};

BrowserPreview::BrowserPreview(QWidget* list, std::function<QString()> pageText)
    : QObject(list)
    , m_list(list)
    , m_pageText(std::move(pageText)) {
    m_action = new QAction(tr("Preview in browser"), list);
    m_action->setObjectName(QStringLiteral("mnuPreviewInBrowser"));
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    list->addAction(m_action);
    connect(m_action, &QAction::triggered, this, &BrowserPreview::preview);
    m_watch.setInterval(watchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &BrowserPreview::watch);
}

BrowserPreview::~BrowserPreview() = default;

void BrowserPreview::setWaits(int pageWaitMs, int handOverMs) {
    m_pageWaitMs = pageWaitMs;
    m_handOverMs = handOverMs;
}

void BrowserPreview::preview() {
    // One server for the window's life; each preview serves the page as it is now, and the values
    // written through it so far stay.
    if (!m_server) {
        auto* server = new PageServer(this);
        QString error;
        if (!server->listen(QHostAddress::LocalHost, 0, &error)) {
            delete server;
            services::message(m_list->window(),
                              tr("The page could not be served for the preview:\n%1").arg(error),
                              services::Icon::Error, QLatin1String(messageTitle));
            return;
        }
        m_server = server;
        connect(m_server, &PageServer::answered, this, &BrowserPreview::pageAnswered);
    }
    m_server->servePage(QLatin1String(previewPageName), m_pageText());

    m_watch.stop();
    m_launch = std::make_unique<Launch>();
    m_launch->commands = browserCommands(url(), qEnvironmentVariable("BROWSER"));
    setStatus(tr("starting the browser..."));
    startNextCommand();
}

QUrl BrowserPreview::url() const {
    return m_server ? m_server->pageUrl() : QUrl();
}

// Detached, so that closing the window or the program never takes the user's browser with it.
void BrowserPreview::startNextCommand() {
    Launch& launch = *m_launch;
    QString failures;
    while (launch.next < launch.commands.size()) {
        const QStringList command = launch.commands.at(launch.next++);
        auto errors = std::make_unique<QTemporaryFile>();
        QProcess process;
        process.setProgram(command.first());
        process.setArguments(command.mid(1));
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        if (errors->open())
            process.setStandardErrorFile(errors->fileName());
        qint64 pid = 0;
        if (process.startDetached(&pid)) {
            launch.pid = pid;
            launch.errors = std::move(errors);
            launch.started.start();
            launch.ended.invalidate();
            m_watch.start();
            return;
        }
        const QString reason = process.errorString();
        failures += QStringLiteral("\n%1: %2")
                        .arg(command.first(), reason.isEmpty() ? tr("it could not be run") : reason);
    }
    m_watch.stop();
    setStatus(tr("the browser could not be started: open the address by hand."));
    tellUser(tr("The browser could not be started.") + failures);
}

void BrowserPreview::watch() {
    Launch& launch = *m_launch;
    if (launch.taken) {
        m_watch.stop();
        return;
    }
    if (!launch.ended.isValid() && !processRuns(launch.pid))
        launch.ended.start();
    // A command that ended may have handed the page to a browser that was running already.
    if (launch.ended.isValid() && launch.ended.elapsed() >= m_handOverMs) {
        if (launch.next < launch.commands.size()) {
            startNextCommand();
            return;
        }
        m_watch.stop();
        setStatus(tr("the browser did not open it: open the address by hand."));
        const QString errors = lastLines(launch.errors.get());
        tellUser(tr("The browser ended without opening the page.") +
                 (errors.isEmpty() ? QString() : tr("\nIt said:\n") + errors));
        return;
    }
    if (launch.started.elapsed() >= m_pageWaitMs) {
        // It may still come: a late request still shows the page as open.
        m_watch.stop();
        setStatus(tr("the browser has not asked for it yet."));
        const QString wait = QLocale().toString(m_pageWaitMs / 1000.0, 'g', 3);
        tellUser((m_pageWaitMs == 1000 ? tr("The browser has not asked for the page after %1 second.")
                                       : tr("The browser has not asked for the page after %1 seconds."))
                     .arg(wait));
    }
}

void BrowserPreview::pageAnswered(int status) {
    if (!m_launch || m_launch->taken || status != 200)
        return;
    m_launch->taken = true;
    m_watch.stop();
    setStatus(tr("the page is open in the browser."));
}

void BrowserPreview::setStatus(const QString& state) {
    m_status = tr("Preview at %1: %2").arg(url().toString(), state);
    emit statusChanged(m_status);
}

void BrowserPreview::tellUser(const QString& what) {
    QString text = what + tr("\n\nOpen this address in a browser by hand:\n") + url().toString();
    if (::geteuid() == 0)
        text += tr("\n\nChromium does not start for root without --no-sandbox: start the wizard "
                   "with BROWSER=\"chromium --no-sandbox\", or as another user.");
    services::messageLater(m_list->window(), text, services::Icon::Warning, QLatin1String(messageTitle),
                           [] {});
}

} // namespace webpage
