#pragma once
// The window that shows the generated page and saves it, copies it, goes back to the wizard or
// leaves the program.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "outputwindowhost.h"
#include "pagegenerator.h"

class QAction;
class QLabel;
class QListView;
class QStatusBar;
class QPushButton;
class OutputWindowHost;
class SendToDevice;

namespace webpage {
class BrowserPreview;
class TemplatePage;
}

class fHTMLOutput : public QWidget {
    Q_OBJECT
public:
    explicit fHTMLOutput(OutputWindowHost& host, QWidget* parent = nullptr);

    // Regenerates the page from the object server and shows its lines in txtHTMLOutput. A lost
    // connection to the site server is shown in an error box and gives false (the page is empty);
    // any other failure is shown in an error box and ends the process.
    bool generateHTML();

    QString pageText() const;
    const webpage::CompactPage& page() const { return *m_page; }
    // The file name the Save dialog proposes next: "webpage.html", then the last chosen path.
    const QString& saveDialogFileName() const { return m_dialogFileName; }

    void cmdBack_Click();
    void cmdCopyToClipboard_Click();
    void cmdSaveAs_Click();
    void cmdExit_Click();
    // Puts the address of the browser preview on the clipboard.
    void cmdCopyPreviewAddress_Click();
    // "Send to Device…": the page as shown, checked against the network, to the devices chosen
    // in a dialog of its own (one at a time; a second call brings it forward).
    void cmdSendToDevice_Click();
    SendToDevice* sendDialog() const;

    webpage::BrowserPreview& browserPreview() const { return *m_preview; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layoutControls();
    // What long work shows while it runs (a share done), in the status bar below the buttons.
    void showProgress(const QString& what, int percent);
    void clearProgress();

    OutputWindowHost& m_host;
    // Shared with the clipboard, which makes the text from it only when a program pastes.
    std::shared_ptr<const webpage::CompactPage> m_page = std::make_shared<const webpage::CompactPage>();
    // A page made from a template, kept as its records: its lines are rendered as they are shown,
    // and its bytes again as they are copied or saved.
    std::shared_ptr<const webpage::TemplatePage> m_templatePage;
    bool generateFromTemplate(const QString& fileOrName);
    QString m_dialogFileName;
    double m_growth = 1.0; // the design's growth for captions longer than it foresaw
    int m_listHeight = 0; // twips; kept when the window is too low to give the list a height
    QListView* m_txtHTMLOutput = nullptr;
    class PageLinesModel;
    PageLinesModel* m_lines = nullptr;
    QPushButton* m_cmdBack = nullptr;
    QPushButton* m_cmdCopyToClipboard = nullptr;
    QPushButton* m_cmdSaveAs = nullptr;
    QPushButton* m_cmdExit = nullptr;
    webpage::BrowserPreview* m_preview = nullptr;
    // Below the buttons, from the first preview on: its address, for copying or opening by hand.
    QStatusBar* m_barPreview = nullptr;
    QLabel* m_lblPreview = nullptr;
    QAction* m_mnuSendToDevice = nullptr;
    QPointer<SendToDevice> m_sendDialog;
};
