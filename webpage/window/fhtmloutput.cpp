#include "fhtmloutput.h"

#include <QAbstractListModel>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

#include <services.h>
#include <slicedwork.h>
#include <twips.h>

#include "browserpreview.h"
#include "outputwindowhost.h"
#include "pagecheck.h"
#include "pagefile.h"
#include "sendtodevice.h"
#include "templatecatalog.h"
#include "templatepage.h"
#include "textfit.h"

namespace {

constexpr int designedWidth = 10275;
constexpr int designedHeight = 8460;
constexpr int listLeft = 30;
constexpr int listTop = 60;
constexpr int buttonWidth = 1455;
constexpr int buttonHeight = 315;
constexpr int designedButtonTop = 8040;
// The space the buttons leave below them (they end 465 twips above the bottom edge).
constexpr int previewBarHeight = 450;

const char* const messageTitle = "Orvane Sketra Utility";

// Page lines are indented with tabs. Drawn with the list's default tab stops, four levels push a
// tag past the window's edge; here a tab goes to the next multiple of four columns, on screen only
// (the items keep the page's text). All rows are as wide as the widest line, so that the list
// scrolls sideways to the end of every line while it still sizes one row for all.
class PageLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int tabColumns = 4;

    static QString expandTabs(const QString& line) {
        if (!line.contains(u'\t'))
            return line;
        QString out;
        out.reserve(line.size() + 3 * tabColumns);
        for (const QChar c : line) {
            if (c == u'\t')
                out.append(QString(tabColumns - out.size() % tabColumns, u' '));
            else
                out.append(c);
        }
        return out;
    }

    QString displayText(const QVariant& value, const QLocale&) const override {
        return expandTabs(value.toString());
    }

    // Measures the page's longest lines by their shown columns; in a proportional font the widest
    // one is among them.
    void measure(const webpage::CompactPage& page, const QFontMetrics& metrics) {
        m_widest = 0;
        for (const qsizetype line : page.longestLines())
            m_widest = std::max(m_widest, metrics.horizontalAdvance(expandTabs(page.line(line))));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(std::max(size.width(), m_widest + 2 * option.fontMetrics.averageCharWidth()));
        return size;
    }

private:
    int m_widest = 0;
};

// The clipboard's copy of a page: its text is made when a program asks for it, not at the click.
class PageMimeData : public QMimeData {
public:
    explicit PageMimeData(std::function<QString()> text)
        : m_text(std::move(text)) {}

    bool hasFormat(const QString& mimeType) const override { return isText(mimeType); }
    QStringList formats() const override {
        return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (!isText(mimeType))
            return {};
        if (type.id() == QMetaType::QByteArray)
            return m_text().toUtf8();
        return m_text();
    }

private:
    static bool isText(const QString& mimeType) {
        return mimeType == u"text/plain" || mimeType == u"text/plain;charset=utf-8";
    }

    std::function<QString()> m_text;
};

QListWidget* hiddenList(QWidget* parent, const char* name, const QStringList& lines) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->addItems(lines);
    list->hide();
    return list;
}

} // namespace

// The page's lines for the list, each made when the list draws it.
class fHTMLOutput::PageLinesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setPage(std::shared_ptr<const webpage::CompactPage> page) {
        beginResetModel();
        m_page = std::move(page);
        m_templatePage.reset();
        endResetModel();
    }
    void setPage(std::shared_ptr<const webpage::TemplatePage> page) {
        beginResetModel();
        m_page.reset();
        m_templatePage = std::move(page);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        if (parent.isValid())
            return 0;
        return m_page ? int(m_page->lineCount()) : m_templatePage ? int(m_templatePage->lineCount()) : 0;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const auto line = [&] {
            return m_page ? m_page->line(index.row()) : m_templatePage->line(index.row());
        };
        // A line of only tabs or spaces would be read as nothing at all.
        if (role == Qt::AccessibleTextRole) {
            const QString text = line();
            return text.trimmed().isEmpty() ? QCoreApplication::translate("fHTMLOutput", "Blank line") : text;
        }
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        return line();
    }

private:
    std::shared_ptr<const webpage::CompactPage> m_page;
    std::shared_ptr<const webpage::TemplatePage> m_templatePage;
};

fHTMLOutput::fHTMLOutput(OutputWindowHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_host(host)
    , m_dialogFileName(QStringLiteral("webpage.html")) {
    setObjectName(QStringLiteral("fHTMLOutput"));
    setWindowTitle(tr("Orvane Sketra Utility - HTML WebPage Output"));

    // A view that makes each line from the page's records as it is drawn: a page of a whole domain
    // is far larger as text than as records.
    m_txtHTMLOutput = new QListView(this);
    m_txtHTMLOutput->setObjectName(QStringLiteral("txtHTMLOutput"));
    m_lines = new PageLinesModel(m_txtHTMLOutput);
    m_txtHTMLOutput->setModel(m_lines);
    m_txtHTMLOutput->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_txtHTMLOutput->setUniformItemSizes(true);
    // Millions of lines are laid out a batch at a time between events, not all before the first
    // paint.
    m_txtHTMLOutput->setLayoutMode(QListView::Batched);
    m_txtHTMLOutput->setBatchSize(100000);
    // Lines run on past the edge as page text does; an ellipsis would read as part of the page.
    m_txtHTMLOutput->setTextElideMode(Qt::ElideNone);
    m_txtHTMLOutput->setItemDelegate(new PageLineDelegate(m_txtHTMLOutput));
    m_txtHTMLOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_txtHTMLOutput->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_txtHTMLOutput->setGeometry(twips::toPixels(listLeft, listTop, 10215, 7860));
    m_listHeight = 7860;
    // A context menu, so that the window's designed layout stays as it is.
    m_preview = new webpage::BrowserPreview(m_txtHTMLOutput, [this] { return pageText(); });
    m_barPreview = new QStatusBar(this);
    m_barPreview->setObjectName(QStringLiteral("barPreview"));
    m_barPreview->setSizeGripEnabled(false);
    m_lblPreview = new QLabel(m_barPreview);
    m_lblPreview->setObjectName(QStringLiteral("lblPreview"));
    m_lblPreview->setTextFormat(Qt::PlainText);
    m_lblPreview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* copyAddress = new QPushButton(tr("Copy Address"), m_barPreview);
    copyAddress->setObjectName(QStringLiteral("cmdCopyPreviewAddress"));
    copyAddress->setAutoDefault(false);
    m_barPreview->addWidget(m_lblPreview, 1);
    m_barPreview->addPermanentWidget(copyAddress);
    m_barPreview->hide();
    connect(copyAddress, &QPushButton::clicked, this, &fHTMLOutput::cmdCopyPreviewAddress_Click);
    connect(m_preview, &webpage::BrowserPreview::statusChanged, this, [this](const QString& text) {
        m_lblPreview->setText(text);
        m_barPreview->show();
        layoutControls();
    });

    // In the list's menu beside the preview, and on a key from anywhere in the window; the
    // designed row of buttons stays as it is.
    m_mnuSendToDevice = new QAction(tr("Send to &Device…"), m_txtHTMLOutput);
    m_mnuSendToDevice->setObjectName(QStringLiteral("mnuSendToDevice"));
    m_mnuSendToDevice->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    m_mnuSendToDevice->setShortcutContext(Qt::WindowShortcut);
    m_mnuSendToDevice->setStatusTip(tr("Sends the webpage to the devices' own web servers"));
    m_txtHTMLOutput->addAction(m_mnuSendToDevice);
    connect(m_mnuSendToDevice, &QAction::triggered, this, &fHTMLOutput::cmdSendToDevice_Click);

    auto button = [this](const char* name, const QString& caption, int left, void (fHTMLOutput::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twips::toPixels(left, designedButtonTop, buttonWidth, buttonHeight));
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    m_cmdBack = button("cmdBack", tr("< &Back"), 2100, &fHTMLOutput::cmdBack_Click);
    m_cmdCopyToClipboard =
        button("cmdCopyToClipboard", tr("&Copy to Clipboard"), 3540, &fHTMLOutput::cmdCopyToClipboard_Click);
    m_cmdSaveAs = button("cmdSaveAs", tr("&Save As..."), 4980, &fHTMLOutput::cmdSaveAs_Click);
    m_cmdExit = button("cmdExit", tr("&Exit"), 6420, &fHTMLOutput::cmdExit_Click);
    // The preview's bar lies below the buttons: Tab reaches it after them.
    setTabOrder(m_cmdExit, m_lblPreview);
    setTabOrder(m_lblPreview, copyAddress);

    hiddenList(this, "lstHTMLHeader1", webpage::htmlHeader1());
    hiddenList(this, "lstHTMLHeader2", webpage::htmlHeader2());
    hiddenList(this, "lstHTMLTailer", webpage::htmlTailer());

    resize(twips::toPixelsX(designedWidth), twips::toPixelsY(designedHeight));
}

bool fHTMLOutput::generateHTML() {
    // The list lets go of the page before the next one is made: only one is held at a time.
    m_lines->setPage(std::shared_ptr<const webpage::CompactPage>());
    m_page = std::make_shared<const webpage::CompactPage>();
    m_templatePage.reset();
    if (const QString chosen = m_host.templateSelected(); !chosen.isEmpty()) {
        // A broken template is told and leaves an empty page; the wizard goes on to it as before.
        if (!generateFromTemplate(chosen))
            m_lines->setPage(std::shared_ptr<const webpage::TemplatePage>());
        return true;
    }
    try {
        services::SlicedWork work({}, services::SlicedWork::defaultSliceMs, services::setBusyPointer);
        work.yield(); // the bars show their start before the first slice
        m_page = std::make_shared<const webpage::CompactPage>(
            webpage::generateFromHost(m_host, [&work] { work.step(); }));
    } catch (const webpage::GenerationFailure& failure) {
        if (failure.connectionLost) {
            // The server comes back, and the user's selection must not be lost with the page: the
            // wizard stays where it was.
            m_page = std::make_shared<const webpage::CompactPage>();
            services::message(m_host.dialogParent(),
                              tr("%1\n\nThe page was not generated; the verified list is kept. "
                                 "Press Next to try again once the server is back.")
                                  .arg(failure.reason),
                              services::Icon::Error, QLatin1String(messageTitle));
            return false;
        }
        services::message(this, failure.message, services::Icon::Error, QLatin1String(messageTitle));
        services::exitProcess(1);
    }
    static_cast<PageLineDelegate*>(m_txtHTMLOutput->itemDelegate())
        ->measure(*m_page, m_txtHTMLOutput->fontMetrics());
    m_lines->setPage(m_page);
    return true;
}

// The template's mistakes are shown as sketra-page tells them (file, line, column) and leave an
// empty page; a failed lookup ends the process as for the built-in kinds.
bool fHTMLOutput::generateFromTemplate(const QString& fileOrName) {
    const std::optional<QString> path = webpage::findTemplate(fileOrName);
    if (!path) {
        services::message(this, tr("No template is named \"%1\".").arg(fileOrName), services::Icon::Error,
                          QLatin1String(messageTitle));
        return false;
    }
    auto loaded = webpage::PageTemplate::load(*path);
    if (const auto* error = std::get_if<webpage::TemplateError>(&loaded)) {
        services::message(this, tr("The template cannot be used:\n%1").arg(error->text()),
                          services::Icon::Error, QLatin1String(messageTitle));
        return false;
    }
    webpage::TemplateNvs nvs;
    try {
        services::SlicedWork work({}, services::SlicedWork::defaultSliceMs, services::setBusyPointer);
        work.yield();
        nvs = webpage::TemplateNvs::lookUp(std::make_shared<webpage::ListedPaths>(m_host.verifiedNVs()),
                                           m_host.elsewhereSelected(), webpage::generationLookup(m_host),
                                           [&work] { work.step(); });
    } catch (const webpage::GenerationFailure& failure) {
        services::message(this, failure.message, services::Icon::Error, QLatin1String(messageTitle));
        services::exitProcess(1);
    }
    auto made = webpage::TemplatePage::make(
        std::make_shared<const webpage::PageTemplate>(std::move(std::get<webpage::PageTemplate>(loaded))),
        {m_host.currentNetworkName(), m_host.elsewhereSelected(), webpage::templatePageDate()},
        std::make_shared<const webpage::TemplateNvs>(std::move(nvs)));
    if (const auto* failure = std::get_if<webpage::TemplateError>(&made)) {
        services::message(this, tr("The template cannot be used:\n%1").arg(failure->text()),
                          services::Icon::Error, QLatin1String(messageTitle));
        return false;
    }
    using Bar = webpage::GenerationBar;
    for (const auto bar : {Bar::GetNvInfo, Bar::InputNVs, Bar::OutputNVs,
                           Bar::BuildingStrings})
        m_host.setGenerationBar(bar, 100);
    m_templatePage =
        std::make_shared<const webpage::TemplatePage>(std::move(std::get<webpage::TemplatePage>(made)));
    m_lines->setPage(m_templatePage);
    return true;
}

QString fHTMLOutput::pageText() const {
    return m_templatePage ? m_templatePage->text() : m_page->text();
}

void fHTMLOutput::cmdBack_Click() {
    hide();
    m_host.returnToVerification();
}

void fHTMLOutput::cmdCopyToClipboard_Click() {
    if (m_templatePage) {
        services::setClipboardData(new PageMimeData([page = m_templatePage] { return page->text(); }));
        return;
    }
    services::setClipboardData(new PageMimeData([page = m_page] { return page->text(); }));
}

void fHTMLOutput::cmdSaveAs_Click() {
    // The Save dialog and the slices of the writing both let the wizard's close box run.
    const HostWork working(m_host);
    const std::optional<QString> path =
        services::saveFileName(this, {tr("Save As..."), m_dialogFileName, QStringLiteral("*.html")});
    if (!path)
        return;
    // The device and a browser know a page by its suffix: a name without one gets ".html".
    QString chosen = *path;
    if (!QFileInfo(chosen).fileName().contains(u'.'))
        chosen += QStringLiteral(".html");
    m_dialogFileName = chosen;
    webpage::SaveOutcome outcome;
    {
        const QString saving = tr("Saving \"%1\"").arg(QFileInfo(chosen).fileName());
        services::SlicedWork work([&](int percent) { showProgress(saving, percent); },
                                  services::SlicedWork::defaultSliceMs, services::setBusyPointer);
        showProgress(saving, 0);
        work.yield(); // the status bar shows before the first slice
        // A template page is saved as it was rendered, made again piece by piece into the file.
        if (m_templatePage) {
            const webpage::TemplatePage& page = *m_templatePage;
            outcome = webpage::writePageFile(
                [&](const webpage::PageWrite& write) {
                    return page.writeBytes(write, [&](qint64 done) { work.step(done, page.size()); });
                },
                chosen, [&work] { work.yield(); });
        } else {
            outcome = webpage::savePage(
                *m_page, chosen, [&work](qint64 written, qint64 total) { work.step(written, total); },
                [&work] { work.yield(); });
        }
        clearProgress();
    }
    if (!outcome.ok)
        services::message(this, outcome.message, services::Icon::Error, QLatin1String(messageTitle));
}

void fHTMLOutput::cmdExit_Click() {
    m_host.requestExit();
}

void fHTMLOutput::cmdCopyPreviewAddress_Click() {
    services::setClipboardText(m_preview->url().toString());
}

void fHTMLOutput::cmdSendToDevice_Click() {
    if (m_sendDialog) {
        m_sendDialog->raise();
        m_sendDialog->activateWindow();
        return;
    }
    // The bytes sent are those Save As writes, through a file of a folder of their own.
    SendToDevice::Page page;
    page.fileName = QFileInfo(m_dialogFileName).fileName();
    {
        const HostWork working(m_host);
        QTemporaryDir folder;
        const QString path = folder.filePath(page.fileName);
        const webpage::SaveOutcome outcome =
            !folder.isValid()
                ? webpage::SaveOutcome{false, tr("No temporary folder can be made for the page.")}
            : m_templatePage ? webpage::writePageFile(
                                   [page = m_templatePage](const webpage::PageWrite& write) {
                                       return page->writeBytes(write);
                                   },
                                   path)
                             : webpage::savePage(*m_page, path);
        QFile written(path);
        if (!outcome.ok || !written.open(QIODevice::ReadOnly)) {
            services::message(this, outcome.ok ? written.errorString() : outcome.message,
                              services::Icon::Error, QLatin1String(messageTitle));
            return;
        }
        page.bytes = written.readAll();
    }
    // A page whose tags no longer match the network would show wrong values on the device.
    const QString text = QString::fromLatin1(page.bytes);
    if (webpage::holdsWebTag(text)) {
        // Reading a large network's devices takes a moment.
        const services::BusyPointer busy;
        const QString network = m_host.currentNetworkName();
        const std::optional<QStringList> paths = m_host.elsewhereNvPaths();
        if (!paths) {
            page.refusal =
                tr("The tags cannot be checked: the network \"%1\" could not be read.").arg(network);
        } else {
            const webpage::CheckReport report =
                webpage::checkPage(text, webpage::indexNetwork(m_host.objectServer(), network, *paths));
            if (!report.allOk()) {
                const int notOk = int(report.tags.size()) - report.count(webpage::TagStatus::Ok);
                page.refusal = tr("%1 of %2 tags do not check against the network \"%3\".")
                                   .arg(QString::number(notOk), QString::number(report.tags.size()), network);
                page.checkReport = webpage::reportText(report, page.fileName);
            }
        }
    }
    m_sendDialog = new SendToDevice(std::move(page), this);
    m_sendDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_sendDialog->open();
}

SendToDevice* fHTMLOutput::sendDialog() const {
    return m_sendDialog;
}

void fHTMLOutput::showProgress(const QString& what, int percent) {
    if (m_barPreview->isHidden()) {
        m_barPreview->show();
        layoutControls();
    }
    m_barPreview->showMessage(tr("%1: %2%").arg(what).arg(percent));
    m_barPreview->repaint();
}

void fHTMLOutput::clearProgress() {
    m_barPreview->clearMessage();
    // The bar stays for the preview's address once there is one.
    if (m_lblPreview->text().isEmpty()) {
        m_barPreview->hide();
        layoutControls();
    }
}

// The captions are measured once the window has its font (the wizard sets it after making the
// window), before it first shows: a button's caption longer than the design grows the window and
// its buttons by one factor.
bool fHTMLOutput::event(QEvent* event) {
    if (event->type() == QEvent::Polish) {
        m_growth = textfit::growth(*this);
        if (m_growth > 1.0)
            resize(textfit::grown(QSize(twips::toPixelsX(designedWidth), twips::toPixelsY(designedHeight)),
                                  m_growth));
        layoutControls();
    }
    return QWidget::event(event);
}

void fHTMLOutput::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

void fHTMLOutput::closeEvent(QCloseEvent* event) {
    // The window goes whatever the answer; a declined exit leaves the program running hidden.
    event->accept();
    m_host.requestExit();
}

void fHTMLOutput::layoutControls() {
    const int w = twips::fromPixelsX(width());
    const int h = twips::fromPixelsY(height());
    const auto g = [this](int measure) { return textfit::grown(measure, m_growth); };
    if (h > g(1000))
        m_listHeight = h - g(1000);
    m_txtHTMLOutput->setGeometry(twips::toPixels(listLeft, listTop, w - 250, m_listHeight));

    const int top = h - g(780);
    const int bw = g(buttonWidth);
    const int bh = g(buttonHeight);
    const int backLeft = (w - g(5950)) / 2;
    const int copyLeft = backLeft + bw - g(10);
    const int saveLeft = copyLeft + bw - g(20);
    const int exitLeft = saveLeft + bw - g(20);
    m_cmdBack->setGeometry(twips::toPixels(backLeft, top, bw, bh));
    m_cmdCopyToClipboard->setGeometry(twips::toPixels(copyLeft, top, bw, bh));
    m_cmdSaveAs->setGeometry(twips::toPixels(saveLeft, top, bw, bh));
    m_cmdExit->setGeometry(twips::toPixels(exitLeft, top, bw, bh));
    // Along the bottom edge, below the buttons.
    if (!m_barPreview->isHidden()) {
        const int barHeight = std::min(m_barPreview->sizeHint().height(), twips::toPixelsY(previewBarHeight));
        m_barPreview->setGeometry(0, height() - barHeight, width(), barHeight);
    }
}
