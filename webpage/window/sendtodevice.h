#pragma once
// The output window's page sent to the devices' own web servers. The devices are lines of a
// devices file ("URL [name=NAME] [budget=BYTES]"), remembered for the user; a dry run comes first,
// the send only after it and a confirmation. The work runs on a thread of its own, so the window
// answers (and Cancel works) while a device is slow or dead.

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>
#include <vector>

#include "deployer.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class SendToDevice : public QDialog {
    Q_OBJECT
public:
    struct Page {
        QString fileName; // its name on the device
        QByteArray bytes; // as the page is saved
        // Not empty: the page's tags do not check against the network in use, and why. Such a page
        // is sent only by "Send Anyway", which is offered once the dry run has shown this.
        QString refusal;
        QString checkReport; // the check's report of the tags, shown with the refusal
    };

    explicit SendToDevice(Page page, QWidget* parent = nullptr);
    ~SendToDevice() override;

    // Where the passwords come from and how long a device may take (default: ~/.netrc, 30 s).
    void setConnection(const deploy::ConnectionSettings& settings);

    const Page& page() const { return m_page; }
    // Every listed device's line, and those ticked for the send.
    QStringList deviceLines() const;
    QStringList chosenLines() const;
    bool busy() const { return m_worker.joinable(); }
    const std::vector<deploy::DeviceResult>& results() const { return m_results; }

    void cmdAddDevice_Click();
    void cmdRemoveDevice_Click();
    void cmdDryRun_Click();
    void cmdSend_Click();
    void cmdSendAnyway_Click();
    void cmdCancel_Click();

    void reject() override;

signals:
    // A dry run or a send has ended and its results are shown.
    void workDone();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Work { DryRun, Send, SendAnyway };
    void start(Work work);
    void deviceStarted(const QString& label);
    void deviceFinished(const deploy::DeviceResult& result);
    void allFinished();
    void remember() const;
    void updateButtons();
    QTreeWidgetItem* rowOf(const QString& label) const;

    Page m_page;
    deploy::ConnectionSettings m_connection;
    QListWidget* m_lstDevices = nullptr;
    QLineEdit* m_txtDevice = nullptr;
    QPushButton* m_cmdAddDevice = nullptr;
    QPushButton* m_cmdRemoveDevice = nullptr;
    QTreeWidget* m_lstResults = nullptr;
    QPlainTextEdit* m_txtCheck = nullptr;
    QLabel* m_lblStatus = nullptr;
    QPushButton* m_cmdDryRun = nullptr;
    QPushButton* m_cmdSend = nullptr;
    QPushButton* m_cmdSendAnyway = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdClose = nullptr;

    Work m_work = Work::DryRun;
    std::vector<deploy::Device> m_devices;
    std::vector<deploy::DeviceResult> m_results;
    bool m_dryRunDone = false; // for the devices chosen now
    bool m_checkShown = false; // the dry run showed the failed check
    bool m_closeWhenDone = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
};
