#pragma once
// "Preview in browser" on the output window's page list: the page in memory is served on the
// loopback address and the user's browser is started on it. A launcher that started proves
// nothing (a browser may refuse to run, as Chromium does as root without --no-sandbox), so the
// preview watches for the page's own request: the user is told when the browser could not be
// started, ended without asking for the page, or has not asked for it after a while, with the
// address to open by hand.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QTemporaryFile;
class QWidget;

namespace webpage {

class PageServer;

// The commands tried in turn to open url: those of browserVariable (the BROWSER variable) when it
// is set, its entries separated by ":", each split at blanks (no quotes, as xdg-open reads it),
// with "%s" standing for the address (without it the address comes last); otherwise xdg-open,
// which starts the desktop's own browser.
QList<QStringList> browserCommands(const QUrl& url, const QString& browserVariable);

class BrowserPreview : public QObject {
    Q_OBJECT
public:
    // Adds the action to list's context menu; pageText gives the page as it is when chosen.
    BrowserPreview(QWidget* list, std::function<QString()> pageText);
    ~BrowserPreview() override;

    QAction* action() const { return m_action; }
    // Serves the page as it is now and starts the browser on it.
    void preview();
    // The address the last preview was served at (empty before the first).
    QUrl url() const;
    // The last text given to statusChanged.
    QString status() const { return m_status; }

    // How long a started browser has to ask for the page, and how long a browser command that
    // ended may take to hand the page on to a browser that was running already (milliseconds).
    static constexpr int defaultPageWaitMs = 20000;
    static constexpr int defaultHandOverMs = 3000;
    void setWaits(int pageWaitMs, int handOverMs);

signals:
    // The address and what became of the last preview, for a status bar.
    void statusChanged(const QString& text);

private:
    struct Launch;
    void startNextCommand();
    void watch();
    void pageAnswered(int status);
    void setStatus(const QString& state);
    void tellUser(const QString& what);

    QWidget* m_list;
    std::function<QString()> m_pageText;
    QAction* m_action = nullptr;
    PageServer* m_server = nullptr;
    std::unique_ptr<Launch> m_launch;
    QTimer m_watch;
    QString m_status;
    int m_pageWaitMs = defaultPageWaitMs;
    int m_handOverMs = defaultHandOverMs;
};

} // namespace webpage
