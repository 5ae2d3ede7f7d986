/*
 * Adds a "Preview in browser" action to a page list's context menu that serves the current page
 * text from a loopback PageServer and opens the browser on its address. The server is created on
 * the first preview, owned by this object and kept, so each later preview re-serves the page under
 * the same name and port. Opening goes through openInBrowser, which, while a BrowserHooks object
 * exists, records the URL and returns the hook's answer instead of starting a browser.
 */
#include "browserpreview.h"

#include <QAction>
#include <QDesktopServices>
#include <QWidget>

#include <services.h>

#include "pageserver.h"

namespace webpage {
namespace {

// Set by the most recently constructed BrowserHooks and reset to null by any hook's destructor,
// even while another hook is still alive.
BrowserHooks* activeHooks = nullptr;

// The name the preview's page is served under; the form's placeholder target leads to it too.
const char* const previewPageName = "webpage.html";

} // namespace

bool openInBrowser(const QUrl& url) {
    if (activeHooks) {
        activeHooks->opened.push_back(url);
        return activeHooks->answer;
    }
    return QDesktopServices::openUrl(url);
}

BrowserHooks::BrowserHooks() {
    activeHooks = this;
}

BrowserHooks::~BrowserHooks() {
    activeHooks = nullptr;
}

BrowserHooks* BrowserHooks::active() {
    return activeHooks;
}

BrowserPreview::BrowserPreview(QWidget* list, std::function<QString()> pageText)
    : QObject(list)
    , m_list(list)
    , m_pageText(std::move(pageText)) {
    m_action = new QAction(QStringLiteral("Preview in browser"), list);
    m_action->setObjectName(QStringLiteral("mnuPreviewInBrowser"));
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    list->addAction(m_action);
    connect(m_action, &QAction::triggered, this, &BrowserPreview::preview);
}

BrowserPreview::~BrowserPreview() = default;

void BrowserPreview::preview() {
    const QString title = QStringLiteral("Orvane Sketra Utility");
    // One server for the window's life; each preview serves the page as it is now, and the values
    // written through it so far stay.
    if (!m_server) {
        auto* server = new PageServer(this);
        QString error;
        // Port 0 lets the system choose a free port; on failure the server is deleted and m_server
        // stays null, so the next preview tries to listen again.
        if (!server->listen(QHostAddress::LocalHost, 0, &error)) {
            delete server;
            services::message(m_list->window(),
                              QStringLiteral("The page could not be served for the preview:\n%1").arg(error),
                              services::Icon::Error, title);
            return;
        }
        m_server = server;
    }
    // m_pageText is called on each preview, so the browser sees the page as it is at that moment.
    m_server->servePage(QLatin1String(previewPageName), m_pageText());
    if (!openInBrowser(m_server->pageUrl())) {
        services::message(m_list->window(),
                          QStringLiteral("No browser could be opened. The page is served at\n%1")
                              .arg(m_server->pageUrl().toString()),
                          services::Icon::Warning, title);
    }
}

QUrl BrowserPreview::url() const {
    return m_server ? m_server->pageUrl() : QUrl();
}

} // namespace webpage
