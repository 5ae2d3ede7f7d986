#pragma once
// The window that shows the generated page and saves it, copies it, goes back to the wizard or
// leaves the program.

#include <QString>
#include <QStringList>
#include <QWidget>

#include "pagegenerator.h"

class QLabel;
class QListView;
class QStatusBar;
class QStringListModel;
class QPushButton;
class OutputWindowHost;

namespace webpage {
class BrowserPreview;
}

class fHTMLOutput : public QWidget {
    Q_OBJECT
public:
    explicit fHTMLOutput(OutputWindowHost& host, QWidget* parent = nullptr);

    // Regenerates the page from the object server and shows its lines in txtHTMLOutput. A failure
    // is shown in an error box and ends the process.
    void generateHTML();

    QString pageText() const { return m_page.pageText(); }
    const webpage::GeneratedPage& page() const { return m_page; }
    // The file name the Save dialog proposes next: "webpage.html", then the last chosen path.
    const QString& saveDialogFileName() const { return m_dialogFileName; }

    void cmdBack_Click();
    void cmdCopyToClipboard_Click();
    void cmdSaveAs_Click();
    void cmdExit_Click();
    // Puts the address of the browser preview on the clipboard.
    void cmdCopyPreviewAddress_Click();

    webpage::BrowserPreview& browserPreview() const { return *m_preview; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layoutControls();

    OutputWindowHost& m_host;
    webpage::GeneratedPage m_page;
    QString m_dialogFileName;
    int m_listHeight = 0; // twips; kept when the window is too low to give the list a height
    QListView* m_txtHTMLOutput = nullptr;
    QStringListModel* m_lines = nullptr;
    QPushButton* m_cmdBack = nullptr;
    QPushButton* m_cmdCopyToClipboard = nullptr;
    QPushButton* m_cmdSaveAs = nullptr;
    QPushButton* m_cmdExit = nullptr;
    webpage::BrowserPreview* m_preview = nullptr;
    // Below the buttons, from the first preview on: its address, for copying or opening by hand.
    QStatusBar* m_barPreview = nullptr;
    QLabel* m_lblPreview = nullptr;
};
