#pragma once
// "Preview in browser" on the output window's page list: the page in memory is served on the
// loopback address and the user's browser is opened on it. The browser is reached through one
// small service with a test hook, so that no test opens a browser.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace webpage {

class PageServer;

// Opens url in the user's browser; false when none could be started. Under test the URL is
// recorded instead and the hook's answer returned.
bool openInBrowser(const QUrl& url);

class BrowserHooks {
public:
    BrowserHooks();
    ~BrowserHooks();
    BrowserHooks(const BrowserHooks&) = delete;
    BrowserHooks& operator=(const BrowserHooks&) = delete;

    std::vector<QUrl> opened;
    bool answer = true;

    static BrowserHooks* active();
};

class BrowserPreview : public QObject {
    Q_OBJECT
public:
    // Adds the action to list's context menu; pageText gives the page as it is when chosen.
    BrowserPreview(QWidget* list, std::function<QString()> pageText);
    ~BrowserPreview() override;

    QAction* action() const { return m_action; }
    // Serves the page as it is now and opens the browser on it.
    void preview();
    // The address the last preview was served at (empty before the first).
    QUrl url() const;

private:
    QWidget* m_list;
    std::function<QString()> m_pageText;
    QAction* m_action = nullptr;
    PageServer* m_server = nullptr;
};

} // namespace webpage
