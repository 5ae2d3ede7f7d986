/*
 * Shows a list of device lines that the user keeps in QSettings, lets them tick some, and runs a
 * dry run or a send of one page to the ticked devices on a worker thread through
 * deploy::deployFiles. Each change to the list or the ticks clears m_dryRunDone, writes the list
 * back and recomputes the buttons, so Send is only enabled after a dry run of the current choice.
 * start() parses the ticked lines again, adds a "waiting" row per device and launches the thread.
 * The deploy callbacks post deviceStarted and deviceFinished to the GUI thread's event queue, and
 * allFinished joins the thread and writes the summary. busy() is true while the worker is
 * joinable, so the dialog counts as busy until allFinished has joined it.
 */
#include "sendtodevice.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include <services.h>

namespace {

const char* const messageTitle = "Orvane Sketra Utility";
// The full list and the ticked subset are kept under separate keys and always written together by
// remember(); a stored tick only takes effect if its line is also in the stored list.
const char* const devicesKey = "SendToDevice/devices";
const char* const chosenKey = "SendToDevice/chosen";

// Indexes into the results tree, in the order of the header labels the constructor sets.
enum Column { DeviceColumn, FileColumn, ResultColumn };
constexpr int lineRole = Qt::UserRole; // the device's line in the chosen list
// Set on a row once its result is written, so deviceFinished never fills the same row twice.
constexpr int finishedRole = Qt::UserRole + 1;

// Remembered per user. The program names no organisation, so its own name names the file
// (~/.config/Sketra7.conf) rather than a folder of an unknown one.
std::unique_ptr<QSettings> userSettings() {
    const QString organisation = QCoreApplication::organizationName();
    return organisation.isEmpty()
               ? std::make_unique<QSettings>(QCoreApplication::applicationName(), QString())
               : std::make_unique<QSettings>(organisation, QCoreApplication::applicationName());
}

// English has a text of its own for one; the others take the language's plural forms.
QString devices(qsizetype n) {
    return n == 1 ? QCoreApplication::translate("SendToDevice", "1 device")
                  : QCoreApplication::translate("SendToDevice", "%n devices", nullptr, int(n));
}

// The deploy library's status words stay English for the scripts that read a deploy's output; a
// person reads these.
QString stateText(deploy::FileState state) {
    // Failed breaks out to the text after the switch, which also serves any value not listed.
    switch (state) {
    case deploy::FileState::New:
        return QCoreApplication::translate("SendToDevice", "new");
    case deploy::FileState::Changed:
        return QCoreApplication::translate("SendToDevice", "changed");
    case deploy::FileState::Unchanged:
        return QCoreApplication::translate("SendToDevice", "unchanged");
    case deploy::FileState::TooLarge:
        return QCoreApplication::translate("SendToDevice", "too large");
    case deploy::FileState::Failed:
        break;
    }
    return QCoreApplication::translate("SendToDevice", "failed");
}

QString summaryText(const deploy::DeviceResult& result, bool dryRun) {
    // A failed device shows only its failure; an ok device with no changes shows "unchanged"
    // without counts.
    if (!result.ok)
        return QCoreApplication::translate("SendToDevice", "failed: %1").arg(result.failure);
    if (!result.changes)
        return QCoreApplication::translate("SendToDevice", "unchanged");
    // One slot per file state, indexed by the state's integer value; TooLarge and Failed are
    // counted but not reported. For example, one file New and two Changed give "sent (1 new, 2
    // changed, 0 unchanged)".
    int counts[5] = {};
    for (const deploy::FileResult& f : result.files)
        ++counts[int(f.state)];
    return (dryRun
                ? QCoreApplication::translate("SendToDevice", "would send (%1 new, %2 changed, %3 unchanged)")
                : QCoreApplication::translate("SendToDevice", "sent (%1 new, %2 changed, %3 unchanged)"))
        .arg(counts[int(deploy::FileState::New)])
        .arg(counts[int(deploy::FileState::Changed)])
        .arg(counts[int(deploy::FileState::Unchanged)]);
}

// The row's text until its device is taken up, which also marks it as not yet begun.
QString waiting() {
    return QCoreApplication::translate("SendToDevice", "waiting");
}

} // namespace

// Builds the widgets from top to bottom, then restores the remembered devices and their ticks;
// every widget gets an object name so it can be found by name.
SendToDevice::SendToDevice(Page page, QWidget* parent)
    : QDialog(parent)
    , m_page(std::move(page)) {
    setObjectName(QStringLiteral("dlgSendToDevice"));
    setWindowTitle(tr("Send to Device - %1").arg(m_page.fileName));

    auto* layout = new QVBoxLayout(this);
    auto* lblDevices = new QLabel(tr("De&vices (tick those to send to):"), this);
    m_lstDevices = new QListWidget(this);
    m_lstDevices->setObjectName(QStringLiteral("lstDevices"));
    lblDevices->setBuddy(m_lstDevices);
    layout->addWidget(lblDevices);
    layout->addWidget(m_lstDevices);

    auto* adding = new QHBoxLayout;
    auto* lblDevice = new QLabel(tr("&New device:"), this);
    m_txtDevice = new QLineEdit(this);
    m_txtDevice->setObjectName(QStringLiteral("txtDevice"));
    m_txtDevice->setPlaceholderText(QStringLiteral("ftp://user@10.0.0.5/web/ name=press-1 budget=262144"));
    lblDevice->setBuddy(m_txtDevice);
    m_cmdAddDevice = new QPushButton(tr("&Add"), this);
    m_cmdAddDevice->setObjectName(QStringLiteral("cmdAddDevice"));
    m_cmdRemoveDevice = new QPushButton(tr("&Remove"), this);
    m_cmdRemoveDevice->setObjectName(QStringLiteral("cmdRemoveDevice"));
    adding->addWidget(lblDevice);
    adding->addWidget(m_txtDevice, 1);
    adding->addWidget(m_cmdAddDevice);
    adding->addWidget(m_cmdRemoveDevice);
    layout->addLayout(adding);

    auto* lblResults = new QLabel(tr("Res&ults:"), this);
    m_lstResults = new QTreeWidget(this);
    m_lstResults->setObjectName(QStringLiteral("lstResults"));
    m_lstResults->setHeaderLabels({tr("Device"), tr("File"), tr("Result")});
    m_lstResults->header()->setStretchLastSection(true);
    m_lstResults->setRootIsDecorated(true);
    lblResults->setBuddy(m_lstResults);
    layout->addWidget(lblResults);
    layout->addWidget(m_lstResults, 1);

    m_txtCheck = new QPlainTextEdit(this);
    m_txtCheck->setObjectName(QStringLiteral("txtCheck"));
    m_txtCheck->setReadOnly(true);
    // Stays hidden until a dry run of a page with a refusal has finished without being cancelled.
    m_txtCheck->hide();
    layout->addWidget(m_txtCheck);

    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setTextFormat(Qt::PlainText);
    m_lblStatus->setWordWrap(true);
    m_lblStatus->setText(tr("A dry run shows what a send would do; nothing is sent before it."));
    layout->addWidget(m_lblStatus);

    auto* buttons = new QHBoxLayout;
    // Buttons made here are not auto-default, so pressing Return in the dialog does not press Dry
    // Run, Send or any of the others.
    auto button = [&](const char* name, const QString& caption, void (SendToDevice::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    buttons->addStretch(1);
    m_cmdDryRun = button("cmdDryRun", tr("&Dry Run"), &SendToDevice::cmdDryRun_Click);
    m_cmdSend = button("cmdSend", tr("&Send..."), &SendToDevice::cmdSend_Click);
    m_cmdSendAnyway = button("cmdSendAnyway", tr("Send &Anyway..."), &SendToDevice::cmdSendAnyway_Click);
    m_cmdCancel = button("cmdCancel", tr("Cancel"), &SendToDevice::cmdCancel_Click);
    // Close goes through reject(), so closing while work runs becomes a cancel followed by a
    // close.
    m_cmdClose = button("cmdClose", tr("&Close"), &SendToDevice::reject);
    // Only shown once a dry run has shown the refusal.
    m_cmdSendAnyway->hide();
    layout->addLayout(buttons);
    connect(m_cmdAddDevice, &QPushButton::clicked, this, &SendToDevice::cmdAddDevice_Click);
    connect(m_cmdRemoveDevice, &QPushButton::clicked, this, &SendToDevice::cmdRemoveDevice_Click);
    connect(m_txtDevice, &QLineEdit::returnPressed, this, &SendToDevice::cmdAddDevice_Click);

    const auto settings = userSettings();
    const QStringList chosen = settings->value(QLatin1String(chosenKey)).toStringList();
    for (const QString& line : settings->value(QLatin1String(devicesKey)).toStringList()) {
        auto* item = new QListWidgetItem(line, m_lstDevices);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A stored tick matches a line only by its whole text.
        item->setCheckState(chosen.contains(line) ? Qt::Checked : Qt::Unchecked);
    }
    if (m_lstDevices->count() > 0)
        m_lstDevices->setCurrentRow(0);
    // A changed choice needs its own dry run before anything is sent.
    connect(m_lstDevices, &QListWidget::itemChanged, this, [this] {
        m_dryRunDone = false;
        remember();
        updateButtons();
    });
    // Sets the starting button state; with nothing ticked, only the list, the entry field and
    // Close are enabled.
    updateButtons();
    resize(720, 520);
}

SendToDevice::~SendToDevice() {
    // A dialog destroyed mid-work cancels and waits here. deployFiles reads m_cancel through
    // options.connection.cancel, so the thread ends before the object its callbacks post to is
    // gone.
    if (m_worker.joinable()) {
        m_cancel = true;
        m_worker.join();
    }
}

void SendToDevice::setConnection(const deploy::ConnectionSettings& settings) {
    m_connection = settings;
}

QStringList SendToDevice::deviceLines() const {
    QStringList lines;
    for (int i = 0; i < m_lstDevices->count(); ++i)
        lines.append(m_lstDevices->item(i)->text());
    return lines;
}

QStringList SendToDevice::chosenLines() const {
    QStringList lines;
    for (int i = 0; i < m_lstDevices->count(); ++i) {
        if (m_lstDevices->item(i)->checkState() == Qt::Checked)
            lines.append(m_lstDevices->item(i)->text());
    }
    return lines;
}

void SendToDevice::remember() const {
    const auto settings = userSettings();
    // Each call rewrites both keys in full from the list as it stands.
    settings->setValue(QLatin1String(devicesKey), deviceLines());
    settings->setValue(QLatin1String(chosenKey), chosenLines());
}

void SendToDevice::cmdAddDevice_Click() {
    // simplified() trims the line and collapses inner runs of whitespace, so a line that differs
    // only in spacing is caught as a duplicate.
    const QString line = m_txtDevice->text().simplified();
    if (line.isEmpty())
        return;
    // The line as a devices file takes it; a refused one stays in the field to be put right.
    const deploy::ParsedDevices parsed = deploy::parseDevicesFile(line.toUtf8());
    // The line is refused on a parse error, and also when it does not yield exactly one device.
    if (!parsed.error.isEmpty() || parsed.devices.size() != 1) {
        QString error = parsed.error;
        // The parser prefixes its errors with a line number, which says nothing for a single line.
        error.remove(QStringLiteral("line 1: "));
        services::message(this, tr("This device cannot be added:\n%1").arg(error), services::Icon::Warning,
                          QLatin1String(messageTitle));
        m_txtDevice->setFocus();
        return;
    }
    // What the list keeps is the device as written, without a password (which was refused above).
    if (!deviceLines().contains(line)) {
        auto* item = new QListWidgetItem(line);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // Blocks itemChanged while the ticked item goes in; the handler's steps (reset, remember,
        // update) run below anyway.
        const QSignalBlocker quiet(m_lstDevices);
        m_lstDevices->addItem(item);
        m_lstDevices->setCurrentItem(item);
    }
    m_txtDevice->clear();
    m_dryRunDone = false;
    remember();
    updateButtons();
}

void SendToDevice::cmdRemoveDevice_Click() {
    QListWidgetItem* item = m_lstDevices->currentItem();
    // Does nothing while work runs or when no row is current.
    if (!item || busy())
        return;
    delete item;
    m_dryRunDone = false;
    remember();
    updateButtons();
}

void SendToDevice::cmdDryRun_Click() {
    start(Work::DryRun);
}

void SendToDevice::cmdSend_Click() {
    // Requires a finished dry run for the current choice; the button additionally requires that
    // some device would change.
    if (!m_dryRunDone || busy())
        return;
    const QString question =
        tr("Send \"%1\" to %2?\n\nThe page each device has now is kept on it as %3.")
            .arg(m_page.fileName, devices(chosenLines().size()), deploy::backupName(m_page.fileName));
    // No is the default answer, so a stray Return sends nothing.
    if (services::message(this, question, services::Icon::Question, QLatin1String(messageTitle),
                          services::Buttons::YesNo, services::Answer::No) == services::Answer::Yes)
        start(Work::Send);
}

void SendToDevice::cmdSendAnyway_Click() {
    // Only offered after a dry run that showed the refusal; the question repeats the refusal text.
    if (!m_dryRunDone || !m_checkShown || busy())
        return;
    const QString question = tr("%1\n\nSend \"%2\" to %3 anyway?")
                                 .arg(m_page.refusal, m_page.fileName, devices(chosenLines().size()));
    if (services::message(this, question, services::Icon::Warning, QLatin1String(messageTitle),
                          services::Buttons::YesNo, services::Answer::No) == services::Answer::Yes)
        start(Work::SendAnyway);
}

void SendToDevice::cmdCancel_Click() {
    if (!busy())
        return;
    // Cancelling is cooperative: deployFiles sees the flag through the pointer set in start(), and
    // updateButtons now disables Cancel so it cannot be pressed twice.
    m_cancel = true;
    m_lblStatus->setText(tr("Cancelling: what was begun is put straight on the devices..."));
    updateButtons();
}

void SendToDevice::reject() {
    // The transfers stop and clean up first; the dialog goes once they have.
    if (busy()) {
        // allFinished reads this and closes the dialog once the thread has been joined.
        m_closeWhenDone = true;
        cmdCancel_Click();
        return;
    }
    QDialog::reject();
}

void SendToDevice::closeEvent(QCloseEvent* event) {
    if (busy()) {
        // The window stays open until the work has stopped; reject() starts the cancel.
        event->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(event);
}

void SendToDevice::start(Work work) {
    if (busy())
        return;
    const QStringList chosen = chosenLines();
    if (chosen.isEmpty()) {
        services::message(this, tr("Tick the devices to send to, or add one."), services::Icon::Information,
                          QLatin1String(messageTitle));
        return;
    }
    // Each line was checked as it was added; a remembered one may have been edited since.
    const deploy::ParsedDevices parsed = deploy::parseDevicesFile(chosen.join(u'\n').toUtf8());
    if (!parsed.error.isEmpty()) {
        const qsizetype number = parsed.error.section(u' ', 1, 1).section(u':', 0, 0).toLongLong();
        const QString line = number >= 1 && number <= chosen.size() ? chosen.at(number - 1) : QString();
        services::message(
            this,
            tr("The device \"%1\" cannot be used:\n%2")
                .arg(deploy::withoutPassword(line), parsed.error.section(QStringLiteral(": "), 1)),
            services::Icon::Warning, QLatin1String(messageTitle));
        return;
    }
    // Per-run state is reset; m_cancel must be false before the thread can read it.
    m_work = work;
    m_devices = parsed.devices;
    m_results.clear();
    m_cancel = false;
    // A send keeps the check report from the dry run on show; only a new dry run hides it.
    if (work == Work::DryRun) {
        m_checkShown = false;
        m_txtCheck->hide();
    }
    m_lstResults->clear();
    for (const deploy::Device& device : m_devices) {
        auto* row = new QTreeWidgetItem(m_lstResults, {device.label(), QString(), waiting()});
        // The device's line is stored for deviceFinished, which matches rows by line because
        // labels can repeat.
        row->setData(DeviceColumn, lineRole, device.line);
    }
    m_lblStatus->setText(work == Work::DryRun ? tr("Dry run: reading the devices...") : tr("Sending..."));

    deploy::DeployOptions options;
    options.connection = m_connection;
    options.connection.cancel = &m_cancel;
    options.dryRun = work == Work::DryRun;
    options.force = work == Work::SendAnyway;
    // A single file is sent, and its refusal travels with it; options.force decides whether a
    // refused file goes anyway.
    std::vector<deploy::LocalFile> files{{m_page.fileName, m_page.bytes, m_page.refusal}};
    // The results come back to this window through its event queue; a window that is gone by then
    // has waited for the thread in its destructor, and its queued calls are dropped with it.
    deploy::Callbacks callbacks;
    // These callbacks run on the worker thread, so they only copy the label or result into a call
    // queued to this window, where the widgets are touched.
    callbacks.started = [this](const QString& label) {
        QMetaObject::invokeMethod(
            this, [this, label] { deviceStarted(label); }, Qt::QueuedConnection);
    };
    callbacks.finished = [this](const deploy::DeviceResult& result) {
        QMetaObject::invokeMethod(
            this, [this, result] { deviceFinished(result); }, Qt::QueuedConnection);
    };
    // The thread works on copies of the devices, files, options and callbacks, so nothing it reads
    // changes underneath it. allFinished is posted after deployFiles returns, so it is queued
    // behind every deviceFinished.
    m_worker = std::thread([this, devices = m_devices, files = std::move(files), options, callbacks] {
        deploy::deployFiles(devices, files, options, callbacks);
        QMetaObject::invokeMethod(
            this, [this] { allFinished(); }, Qt::QueuedConnection);
    });
    updateButtons();
}

QTreeWidgetItem* SendToDevice::rowOf(const QString& label) const {
    for (int i = 0; i < m_lstResults->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_lstResults->topLevelItem(i);
        // Takes the first row with this label that is still waiting. With two devices both
        // labelled "press", the first start marks row one and the second start finds row two.
        if (row->text(DeviceColumn) == label && row->text(ResultColumn) == waiting())
            return row;
    }
    return nullptr;
}

void SendToDevice::deviceStarted(const QString& label) {
    if (QTreeWidgetItem* row = rowOf(label))
        row->setText(ResultColumn, m_work == Work::DryRun ? tr("reading...") : tr("sending..."));
}

void SendToDevice::deviceFinished(const deploy::DeviceResult& result) {
    m_results.push_back(result);
    for (int i = 0; i < m_lstResults->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_lstResults->topLevelItem(i);
        // Matches by line rather than by label, and skips a row that already has its result.
        if (row->data(DeviceColumn, lineRole).toInt() != result.device.line ||
            row->data(DeviceColumn, finishedRole).toBool())
            continue;
        row->setData(DeviceColumn, finishedRole, true);
        row->setText(ResultColumn, summaryText(result, m_work == Work::DryRun));
        for (const deploy::FileResult& file : result.files) {
            QString word = stateText(file.state);
            if (!file.reason.isEmpty())
                word += QStringLiteral(": ") + file.reason;
            auto* child = new QTreeWidgetItem(row, {QString(), file.name, word});
            child->setToolTip(ResultColumn, word);
        }
        row->setToolTip(ResultColumn, row->text(ResultColumn));
        // Expanded so the per-file rows under the device are visible.
        row->setExpanded(true);
        break;
    }
}

void SendToDevice::allFinished() {
    // busy() stays true until this join; the worker has already posted its last call, so the join
    // does not wait long.
    if (m_worker.joinable())
        m_worker.join();
    const bool cancelled = m_cancel.load();
    qsizetype changes = 0;
    qsizetype failed = 0;
    for (const deploy::DeviceResult& r : m_results) {
        // The bools add as 0 or 1. With three results (ok and changed, ok and unchanged, failed),
        // changes is 1, failed is 1, and unchanged is 3 - 1 - 1 = 1.
        changes += r.ok && r.changes;
        failed += !r.ok;
    }
    const qsizetype total = qsizetype(m_results.size());
    QString status;
    if (m_work == Work::DryRun) {
        // A cancelled dry run does not count as done, so Send stays disabled.
        m_dryRunDone = !cancelled;
        status = tr("Dry run: nothing was sent. %1 of %2 would get the page, %3 unchanged, %4 failed.")
                     .arg(changes)
                     .arg(devices(total))
                     .arg(total - changes - failed)
                     .arg(failed);
        // What holds the page back is shown before sending it anyway is offered.
        if (!m_page.refusal.isEmpty() && !cancelled) {
            m_checkShown = true;
            m_txtCheck->setPlainText(m_page.refusal + QStringLiteral("\n\n") + m_page.checkReport);
            m_txtCheck->show();
        }
    } else {
        // After any send, a further send needs a new dry run.
        m_dryRunDone = false;
        status = tr("%1 of %2 sent, %3 unchanged, %4 failed.")
                     .arg(changes)
                     .arg(devices(total))
                     .arg(total - changes - failed)
                     .arg(failed);
    }
    if (cancelled)
        status = tr("Cancelled. %1").arg(status);
    m_lblStatus->setText(status);
    updateButtons();
    emit workDone();
    // Closes the dialog if a close was asked for while the work ran; busy() is already false here.
    if (m_closeWhenDone)
        QDialog::reject();
}

void SendToDevice::updateButtons() {
    const bool working = busy();
    const bool any = !chosenLines().isEmpty();
    bool sendable = false;
    for (const deploy::DeviceResult& r : m_results)
        sendable = sendable || (r.ok && r.changes);
    m_lstDevices->setEnabled(!working);
    m_txtDevice->setEnabled(!working);
    m_cmdAddDevice->setEnabled(!working);
    m_cmdRemoveDevice->setEnabled(!working && m_lstDevices->count() > 0);
    m_cmdDryRun->setEnabled(!working && any);
    m_cmdSend->setEnabled(!working && m_dryRunDone && sendable);
    m_cmdSendAnyway->setVisible(m_checkShown);
    m_cmdSendAnyway->setEnabled(!working && m_dryRunDone && m_checkShown);
    // Cancel is disabled once pressed, until the work ends.
    m_cmdCancel->setEnabled(working && !m_cancel.load());
    m_cmdClose->setEnabled(!working);
}
