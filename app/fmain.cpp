#include "fmain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "appresources.h"
#include "checktreeview.h"
#include "fhtmloutput.h"
#include "focusdecoy.h"
#include "fprogress.h"
#include "fregisterplugin.h"
#include "frmabout.h"
#include "frmtreefloat.h"
#include "networkopener.h"
#include "networktreescan.h"
#include "objectserver.h"
#include "plainopeningview.h"
#include "plaintext.h"
#include "programstate.h"
#include "propagation.h"
#include "services.h"
#include "templatecatalog.h"
#include "treefloater.h"
#include "treeviewssink.h"
#include "twips.h"
#include "verifiednvlist.h"
#include "webtag.h"

#include "textfit.h" // captions that outgrow the design

namespace {

// Outer size of the window, fixed at every activation.
constexpr int windowWidth = 6930;
constexpr int windowHeight = 4005;
constexpr int statusBarHeight = 300;
const QString exitTitle = QStringLiteral("Kalvex Orvane Sketra Utility");

template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

template <class W> W* placed(W* widget, const char* name, int left, int top, int width, int height) {
    named(widget, name)->setGeometry(twips::toPixels(left, top, width, height));
    return widget;
}

// The opening and the page generation set bars, labels and the status text for every node or NV,
// and a progress bar or the status bar repaints at once on every visible change. The value is
// taken at once, where the work sets it, but reaches the screen only when the work lets events run,
// so a run of thousands of changes costs one paint.
template <class W, class Change> void changeWithoutRepaint(W* widget, Change&& change) {
    if (!widget->updatesEnabled()) {
        change();
        return;
    }
    widget->setUpdatesEnabled(false);
    change();
    widget->setUpdatesEnabled(true); // schedules the paint
}

void setBarValue(QProgressBar* bar, int value) {
    if (bar->value() != value)
        changeWithoutRepaint(bar, [&] { bar->setValue(value); });
}

// Each page of tabWizardUI holds one frame that covers it.
QGroupBox* pageFrame(QWidget* page, const char* name, const QString& caption) {
    return placed(new QGroupBox(caption, page), name, 120, 120, 5055, 2775);
}

QProgressBar* progressBar(QWidget* parent, const char* name, int top) {
    auto* bar = placed(new QProgressBar(parent), name, 240, top, 4575, 255);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

// A caption over a progress bar, four rows to a frame.
QProgressBar* labelledBar(QWidget* frame, int row, const char* labelName, const QString& caption,
                          const char* barName, QLabel** label = nullptr) {
    const int top = 300 + row * 600;
    auto* text = placed(new QLabel(caption, frame), labelName, 240, top, 4575, 255);
    plaintext::makePlain(*text); // two of them show subsystem and device names
    if (label)
        *label = text;
    return progressBar(frame, barName, top + 255);
}

void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window.frameGeometry().size();
    window.move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

class NetworkListWidget : public NetworkListView {
public:
    explicit NetworkListWidget(QListWidget& list)
        : m_list(list) {}
    void clearNetworks() override { m_list.clear(); }
    void appendNetwork(const QString& name) override { m_list.addItem(name); }
    void selectFirstNetwork() override {
        if (m_list.count() > 0)
            m_list.setCurrentRow(0);
    }

private:
    QListWidget& m_list;
};

// Runs one shutdown step; a failure is ignored and the next step runs.
template <class Step> void survive(Step&& step) {
    try {
        step();
    } catch (const services::ProcessExit&) {
        throw;
    } catch (...) {
    }
}

// Closes an object the plug-in opened. When its open state cannot be read, the close is still
// attempted.
template <class Opened> void closeIfOpen(Opened& object) {
    bool open = true;
    try {
        open = object.isOpen();
    } catch (...) {
    }
    if (open)
        object.close();
}

// The list's box is too small to show how long it is; a tick of thousands of NVs says so here.
QString verifiedCountText(int count) {
    // English keeps "1 NV" apart; other languages pick their plural form from the count.
    return count == 1 ? QCoreApplication::translate("fMain", "Verified list: 1 NV")
                      : QCoreApplication::translate("fMain", "Verified list: %Ln NVs", nullptr, count);
}

} // namespace

fMain::fMain(ProgramState& state, const QString& databasePath, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint)
    , m_state(state) {
    loadAppResources();
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Orvane Sketra Utility 7.0"));
    // Once for the program: the output window, the Save dialog, the message boxes and every other
    // window without an icon of its own carry it too.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/sketra/icon.png")));
    setWindowIcon(QApplication::windowIcon());
    setFont(compactFont());
    setMinimumSize(twips::toPixelsX(windowWidth), twips::toPixelsY(windowHeight));
    resize(minimumSize());

    // "--server" or ZERVO_SERVER puts the global network database on a site server; a window made
    // for a file of its own reads that file.
    const objectserver::DatabaseChoice database =
        !databasePath.isEmpty() ? objectserver::chooseDatabase(std::nullopt, databasePath)
        : m_state.database      ? *m_state.database
                                : objectserver::chooseDatabase(std::nullopt, std::nullopt);
    m_ombrixOS = named(objectserver::objectServerFor(database, this).release(), "ombrixOS");
    // The server's one event: the database changed under it. The active window shows it at once.
    connect(m_ombrixOS, &objectserver::ObjectServer::databaseChanged, this, [] {
        if (QWidget* active = QApplication::activeWindow())
            active->repaint();
    });

    m_tmrGeneral = named(new QTimer(this), "tmrGeneral");
    m_tmrGeneral->setInterval(0);
    connect(m_tmrGeneral, &QTimer::timeout, m_tmrGeneral, &QTimer::stop);

    buildControls();
    growForCaptions();

    m_opener = std::make_unique<NetworkOpener>(
        *m_ombrixOS, *this, [this] { return m_state.startedByDirector(); },
        [this] { return currentNetworkName(); });
}

fMain::~fMain() {
    m_workDepth = 0;
    unloadOtherWindows();
}

// ---- controls ------------------------------------------------------------------------------

void fMain::buildControls() {
    m_picture1 = placed(new QLabel(this), "Picture1", 0, 0, 1650, 3360);
    m_picture1->setFrameShape(QFrame::Panel);
    m_picture1->setFrameShadow(QFrame::Sunken);
    m_picture4 = named(new QLabel(m_picture1), "Picture4");
    m_picture4->setGeometry(m_picture1->contentsRect());
    m_picture4->setPixmap(QPixmap(QStringLiteral(":/sketra/side.png")));
    m_picture4->setScaledContents(true);
    m_lblAreWeInEngineeredMode =
        placed(new QLabel(QStringLiteral("E"), m_picture4), "lblAreWeInEngineeredMode", 0, 3120, 135, 195);
    m_lblAreWeInEngineeredMode->setStyleSheet(QStringLiteral("color: white;"));
    m_lblAreWeInEngineeredMode->hide();
    m_picture1->installEventFilter(this);
    m_picture4->installEventFilter(this);

    m_tabWizardUI = placed(new QTabWidget(this), "tabWizardUI", 1600, -60, 5325, 3855);
    m_tabWizardUI->setDocumentMode(true);
    m_tabWizardUI->tabBar()->hide();
    // The container turns its pages on Ctrl+Tab; only the step machine may.
    m_tabWizardUI->installEventFilter(this);
    m_tabWizardUI->addTab(buildOptionsPage(), tr("Step 0"));
    m_tabWizardUI->addTab(buildNetworkListPage(), tr("Step 1"));
    m_tabWizardUI->addTab(buildOpeningPage(), tr("Step 2"));
    m_tabWizardUI->addTab(buildTreePage(), tr("Step 3"));
    m_tabWizardUI->addTab(buildVerificationPage(), tr("Step 4"));
    m_tabWizardUI->addTab(buildCreationPage(), tr("Tab 5"));

    const auto button = [this](const char* name, const QString& caption, int left) {
        return placed(new QPushButton(caption, this), name, left, 2940, 975, 315);
    };
    m_cmdPlugin = button("cmdPlugin", tr("&Plugin..."), 1830);
    m_cmdCancel = button("cmdCancel", tr("&Cancel"), 2790);
    m_cmdBack = button("cmdBack", tr("< &Back"), 3750);
    m_cmdNext = button("cmdNext", tr("&Next >"), 4710);
    m_cmdFinish = button("cmdFinish", tr("&Finish"), 5670);
    m_cmdFinish->setEnabled(false);
    connect(m_cmdPlugin, &QPushButton::clicked, this, &fMain::cmdPlugin_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &fMain::cmdCancel_Click);
    connect(m_cmdBack, &QPushButton::clicked, this, &fMain::cmdBack_Click);
    connect(m_cmdNext, &QPushButton::clicked, this, &fMain::cmdNext_Click);
    connect(m_cmdFinish, &QPushButton::clicked, this, &fMain::cmdFinish_Click);
    // cmdPlugin is the window's cancel button.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, m_cmdPlugin,
            &QPushButton::click);
    // The side picture opens About on a click; F1 is the same for a user without a pointer.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, &fMain::showAbout);

    // Below the visible part of the window, under the status bar.
    m_cmdDummyFocus = placed(new FocusDecoy(tr("Dummy Focus"), this), "cmdDummyFocus", 1560, 3840, 1215, 255);

    m_barStatusMsg = named(new QStatusBar(this), "barStatusMsg");
    // The window can be made larger: the grip shows where.
    m_barStatusMsg->setSizeGripEnabled(true);
    m_barStatusMsg->setAutoFillBackground(true);
    m_barStatusMsg->raise();

    // The side picture keeps its proportions; the panel below it takes the picture's own colour.
    stretch(m_picture1, GrowHeight);
    const QImage side = m_picture4->pixmap().toImage();
    if (!side.isNull()) {
        QPalette panel = m_picture1->palette();
        panel.setColor(QPalette::Window,
                       side.pixelColor(side.width() / 2, side.height() - 3)); // inside its border
        m_picture1->setPalette(panel);
        m_picture1->setAutoFillBackground(true);
    }
    stretch(m_tabWizardUI, GrowWidth | GrowHeight);
    for (QPushButton* b : {m_cmdPlugin, m_cmdCancel, m_cmdBack, m_cmdNext, m_cmdFinish})
        stretch(b, MoveX | MoveY);
    stretch(m_cmdDummyFocus, MoveY);
    // Inside the pages: every frame, the lists and the tree take the room; captions, options and
    // bars the width; the tag preview stays under its list.
    for (int page = 0; page < m_tabWizardUI->count(); ++page) {
        for (QGroupBox* frame :
             m_tabWizardUI->widget(page)->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
            stretch(frame, GrowWidth | GrowHeight);
            for (QWidget* control : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (control == m_lstNetworks || control == m_tvwZervoNetwork || control == m_lstVerifiedNVs)
                    stretch(control, GrowWidth | GrowHeight);
                else if (control == m_txtCurrentWebTag)
                    stretch(control, MoveY | GrowWidth);
                else
                    stretch(control, GrowWidth);
            }
        }
    }
    stretch(m_cmdFloat, MoveX);
}

void fMain::growForCaptions() {
    m_growth = textfit::growth(*this);
    if (m_growth == 1.0)
        return;
    for (Stretched& s : m_stretched)
        s.design = textfit::grown(s.design, m_growth);
    m_picture4->setGeometry(textfit::grown(m_picture4->geometry(), m_growth));
    m_lblAreWeInEngineeredMode->setGeometry(textfit::grown(m_lblAreWeInEngineeredMode->geometry(), m_growth));
    setMinimumSize(textfit::grown(minimumSize(), m_growth));
    resize(minimumSize());
    placeStretched();
}

void fMain::stretch(QWidget* widget, int how) {
    m_stretched.push_back({widget, widget->geometry(), how});
}

void fMain::placeStretched() {
    const int grownX = std::max(0, width() - minimumWidth());
    const int grownY = std::max(0, height() - minimumHeight());
    for (const Stretched& s : m_stretched) {
        QRect r = s.design;
        r.translate((s.how & MoveX) ? grownX : 0, (s.how & MoveY) ? grownY : 0);
        r.setWidth(r.width() + ((s.how & GrowWidth) ? grownX : 0));
        r.setHeight(r.height() + ((s.how & GrowHeight) ? grownY : 0));
        if (s.widget->geometry() != r)
            s.widget->setGeometry(r);
    }
}

QWidget* fMain::buildOptionsPage() {
    auto* page = new QWidget;
    auto* frame = pageFrame(page, "Frame1", tr("NV Location/Browsing Options"));
    placed(new QLabel(tr("Where are the target NVs located?"), frame), "lblNVLocation", 240, 300, 4575, 255);
    m_optNVLocation = named(new QButtonGroup(this), "optNVLocation");
    m_optNVLocation->addButton(
        placed(new QRadioButton(tr("On the Orvane's Tavik Virtual Function block"), frame), "optNVLocation0",
               480, 600, 4455, 255),
        0);
    m_optNVLocation->addButton(placed(new QRadioButton(tr("Elsewhere on the network"), frame),
                                      "optNVLocation1", 480, 900, 4455, 255),
                               1);
    m_optNVLocation->button(1)->setChecked(true);

    placed(new QLabel(tr("What type of webpage would you like to generate?"), frame), "lblWebPageType", 240,
           1440, 4575, 255);
    m_optWebPageType = named(new QButtonGroup(this), "optWebPageType");
    m_optWebPageType->addButton(
        placed(new QRadioButton(tr("A raw webpage with only <OrvaneWeb> tags"), frame), "optWebPageType0",
               480, 1740, 4455, 255),
        0);
    m_optWebPageType->addButton(
        placed(new QRadioButton(tr("A formatted webpage with extra NV information"), frame),
               "optWebPageType1", 480, 2040, 4455, 255),
        1);
    m_optWebPageType->button(1)->setChecked(true);

    // Beside the two built-in kinds, a page from a template: the shipped ones and the user's own
    // by name, or a file's path typed in. The box takes the focus only once its option is chosen.
    auto* templateOption = placed(new QRadioButton(tr("A page from a template:"), frame), "optWebPageType2",
                                  480, 2340, 2415, 255);
    m_optWebPageType->addButton(templateOption, 2);
    m_cboTemplate = placed(new QComboBox(frame), "cboTemplate", 2940, 2310, 1995, 315);
    m_cboTemplate->setEditable(true);
    m_cboTemplate->setInsertPolicy(QComboBox::NoInsert);
    m_cboTemplate->setAccessibleName(tr("Page template"));
    m_cboTemplate->setAccessibleDescription(
        tr("A shipped or user template by name, or the path of a template file"));
    // The typing field inside the box is what a screen reader lands on.
    m_cboTemplate->lineEdit()->setAccessibleName(tr("Page template"));
    for (const webpage::TemplateEntry& entry : webpage::listTemplates()) {
        m_cboTemplate->addItem(entry.name);
        m_cboTemplate->setItemData(m_cboTemplate->count() - 1,
                                   QString(entry.description + (entry.user ? tr(" (yours)") : QString())),
                                   Qt::ToolTipRole);
    }
    m_cboTemplate->setCurrentIndex(m_cboTemplate->findText(QStringLiteral("responsive")));
    m_cboTemplate->setEnabled(false);
    connect(templateOption, &QRadioButton::toggled, m_cboTemplate, &QWidget::setEnabled);
    return page;
}

QWidget* fMain::buildNetworkListPage() {
    auto* page = new QWidget;
    auto* frame = pageFrame(page, "fraDummyUI", tr("Select Zervo Database "));
    m_lstNetworks = placed(new QListWidget(frame), "lstNetworks", 240, 300, 4575, 2235);
    m_lstNetworks->setSelectionMode(QAbstractItemView::SingleSelection);
    // Ctrl+click would leave the list without a selection, and Next would open no network: one
    // entry always stays selected.
    connect(m_lstNetworks->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_lstNetworks->count() == 0 || !m_lstNetworks->selectedItems().isEmpty())
            return;
        const int row = m_lstNetworks->currentRow();
        m_lstNetworks->item(row >= 0 ? row : 0)->setSelected(true);
    });
    return page;
}

QWidget* fMain::buildOpeningPage() {
    auto* page = new QWidget;
    auto* frame = pageFrame(page, "Frame2", tr("Opening Zervo Network Database"));
    m_barOpeningSystem =
        labelledBar(frame, 0, "lblOpeningSystem", tr("Opening system..."), "barOpeningSystem");
    m_barSubsystems = labelledBar(frame, 1, "lblSubsystems", tr("Processing subsystem: "), "barSubsystems",
                                  &m_lblSubsystems);
    m_barDevices =
        labelledBar(frame, 2, "lblDevices", tr("Processing device: "), "barDevices", &m_lblDevices);
    m_barNVs = labelledBar(frame, 3, "lblNVs", tr("Processing NVs..."), "barNVs");
    return page;
}

QWidget* fMain::buildTreePage() {
    auto* page = new QWidget;
    auto* frame = pageFrame(page, "Frame3", tr("Network variables to include in HTML webpage creation"));
    m_tvwZervoNetwork = placed(new CheckTreeView(frame), "tvwZervoNetwork", 120, 300, 4815, 2355);
    connectNodeCheck(*m_tvwZervoNetwork, *this);
    connect(m_tvwZervoNetwork, &CheckTreeView::nodeChecksProgress, this, &fMain::showTickProgress);
    connect(m_tvwZervoNetwork, &CheckTreeView::nodeChecksFinished, this, &fMain::endTickProgress);
    m_cmdFloat = placed(new QPushButton(tr("Float"), page), "cmdFloat", 4540, 100, 495, 230);
    m_cmdFloat->hide();
    connect(m_cmdFloat, &QPushButton::clicked, this, &fMain::cmdFloat_Click);
    return page;
}

QWidget* fMain::buildVerificationPage() {
    auto* page = new QWidget;
    auto* frame = pageFrame(page, "Frame4", tr("Verify NV Selection/Preview Orvane WebTags"));
    m_lstVerifiedNVs = placed(new VerifiedNvList(frame), "lstVerifiedNVs", 120, 300, 4815, 1995);
    m_txtCurrentWebTag = placed(new QLineEdit(frame), "txtCurrentWebTag", 120, 2355, 4815, 285);
    m_txtCurrentWebTag->setReadOnly(true);
    m_txtCurrentWebTag->installEventFilter(this); // its tooltip goes above it
    connect(m_lstVerifiedNVs, &VerifiedNvList::rowClicked, this, &fMain::lstVerifiedNVs_Click);
    connect(m_lstVerifiedNVs, &VerifiedNvList::batchStarted, this, [this](qsizetype paths, bool adding) {
        setStatus(adding ? tr("Verified list: adding %Ln NVs...", nullptr, int(paths))
                         : tr("Verified list: removing %Ln NVs...", nullptr, int(paths)));
    });
    connect(m_lstVerifiedNVs, &VerifiedNvList::countChanged, this,
            [this](int count) { setStatus(verifiedCountText(count)); });
    // A selection the user moves with the keyboard previews too; one that moves because ticks
    // add or remove entries does not look anything up.
    connect(m_lstVerifiedNVs, &VerifiedNvList::currentRowChanged, this, [this](int row) {
        if (row >= 0 && m_lstVerifiedNVs->hasFocus())
            lstVerifiedNVs_Click();
    });
    return page;
}

QWidget* fMain::buildCreationPage() {
    auto* page = new QWidget;
    auto* frame = pageFrame(page, "Frame5", tr("Webpage Creation"));
    m_barGetNvInfoProgress =
        labelledBar(frame, 0, "lblGetNvInfoProgress", tr("Gathering information from OMBRIX ObjectServer..."),
                    "barGetNvInfoProgress");
    m_barInputNVs =
        labelledBar(frame, 1, "lblInputNVs", tr("Generating HTML for INPUT NVs..."), "barInputNVs");
    m_barOutputNVs =
        labelledBar(frame, 2, "lblOutputNVs", tr("Generating HTML for OUTPUT NVs..."), "barOutputNVs");
    m_barBuildingStrings =
        labelledBar(frame, 3, "lblBuildingStrings", tr("Building strings..."), "barBuildingStrings");
    return page;
}

// ---- load, activation, pause -------------------------------------------------------------------

void fMain::load() {
    centreOnScreen(*this);
    showPage(0);
    m_cmdBack->setEnabled(false);
    NetworkListWidget list(*m_lstNetworks);
    m_opener->loadNetworkList(list);
}

void fMain::applyActivationSize() {
    // The outer size is the least one; the client area is what the frame leaves of it. A window the
    // user made larger keeps its size.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize least =
        textfit::grown(QSize(twips::toPixelsX(windowWidth), twips::toPixelsY(windowHeight)), m_growth) -
        frame;
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(least);
    if (width() < least.width() || height() < least.height())
        resize(size().expandedTo(least));
    placeStretched();
}

bool fMain::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        applyActivationSize();
    return QWidget::event(event);
}

void fMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStretched();
    const int barHeight = textfit::grown(twips::toPixelsY(statusBarHeight), m_growth);
    m_barStatusMsg->setGeometry(0, height() - barHeight, width(), barHeight);
}

void fMain::pauseWithEvents(int milliseconds) {
    m_tmrGeneral->start(milliseconds);
    while (m_tmrGeneral->isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void fMain::processEvents() {
    QCoreApplication::processEvents();
}

// ---- the step machine ------------------------------------------------------------------------

void fMain::setWizardButtons(int step, bool enabled) {
    m_steps.setWizardButtons(step, enabled);
}

void fMain::showPage(int page) {
    m_tabWizardUI->setCurrentIndex(page);
}

int fMain::currentPage() const {
    return m_tabWizardUI->currentIndex();
}

void fMain::cmdNext_Click() {
    m_steps.next();
}

void fMain::cmdBack_Click() {
    m_steps.back();
}

void fMain::cmdFinish_Click() {
    m_steps.finish();
}

void fMain::cmdCancel_Click() {
    m_steps.cancel();
}

void fMain::cmdPlugin_Click() {
    registrationWindow().show();
    m_register->raise();
    m_register->activateWindow();
}

void fMain::cmdFloat_Click() {
    treeFloat();
    m_floater->floatTree();
}

void fMain::lstVerifiedNVs_Click() {
    const int row = m_lstVerifiedNVs->currentRow();
    if (row < 0)
        return;
    const QString tag = webpage::previewTag(*m_ombrixOS, currentNetworkName(), elsewhereSelected(),
                                            m_lstVerifiedNVs->text(row));
    m_txtCurrentWebTag->setText(tag);
    m_txtCurrentWebTag->setCursorPosition(0); // the tag's start, not its end
    m_txtCurrentWebTag->setToolTip(tag);      // shown as plain text, above the field (eventFilter)
}

// ---- exit and shutdown ----------------------------------------------------------------------

void fMain::cmdExit_Click() {
    const int directors = m_state.directorCount;
    if (directors == 0) {
        EndPlugIn();
        return;
    }
    const QString question =
        directors == 1 ? tr("A director is using this plug-in.  Exiting may cause the director to experience "
                            "errors.  Are you sure that you want to exit?")
                       : tr("There are %n directors using this plug-in.  Exiting may cause the directors to "
                            "experience errors.  Are you sure that you want to exit?",
                            nullptr, directors);
    const services::Answer answer = services::message(this, question, services::Icon::None, exitTitle,
                                                      services::Buttons::YesNo, services::Answer::No);
    if (answer == services::Answer::Yes)
        EndPlugIn();
}

void fMain::EndPlugIn() {
    survive([this] {
        if (m_state.openSystem)
            closeIfOpen(*m_state.openSystem);
    });
    m_state.openSystem.reset();
    survive([this] {
        if (m_state.openNetwork)
            closeIfOpen(*m_state.openNetwork);
    });
    m_state.openNetwork.reset();
    survive([this] {
        // Without a plug-in object there is no reference to the server: the step is skipped and
        // the control goes with the window.
        if (m_state.objectServer)
            closeIfOpen(*m_state.objectServer);
    });
    m_state.serverOpened = false;
    m_state.networkOpened = false;
    survive([this] { unload(); });
    services::exitProcess(0);
}

void fMain::unload() {
    unloadOtherWindows();
    hide();
    emit unloaded();
}

void fMain::unloadOtherWindows() {
    const QList<QWidget*> others = {m_treeFloat.data(), m_output.data(), m_about.data(), m_register.data(),
                                    m_progress.data()};
    if (m_workDepth > 0) {
        for (QWidget* window : others) {
            if (window)
                window->hide();
        }
        m_unloadPending = true;
        return;
    }
    m_unloadPending = false;
    m_floater.reset();
    m_sink.reset();
    for (QWidget* window : others) {
        if (window) {
            window->hide();
            delete window;
        }
    }
    // A tree that floated is docked again: the floating window is gone.
    m_tvwZervoNetwork->show();
}

void fMain::closeEvent(QCloseEvent* event) {
    // The close box takes every window with it; it never asks and is never refused.
    event->accept();
    unloadOtherWindows();
    emit unloaded();
}

// ---- other windows ----------------------------------------------------------------------------

bool fMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tabWizardUI && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            key->modifiers().testFlag(Qt::ControlModifier))
            return true;
    }
    if ((watched == m_picture1 || watched == m_picture4) && event->type() == QEvent::MouseButtonRelease)
        showAbout();
    if (watched == m_txtCurrentWebTag && event->type() == QEvent::ToolTip) {
        showTagToolTip(static_cast<QHelpEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QList<QWidget*> fMain::tabChain() const {
    const QRect shown = rect();
    QList<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w == m_cmdDummyFocus || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() ||
            !w->isEnabled() || w->focusProxy())
            continue;
        if (!shown.intersects(QRect(w->mapTo(this, QPoint(0, 0)), w->size())))
            continue;
        // An option group is one stop: its selected option.
        if (const auto* option = qobject_cast<const QRadioButton*>(w);
            option && option->group() && option->group()->exclusive() && !option->isChecked())
            continue;
        chain.append(w);
    }
    // In the order the eye reads the step, whatever order the controls were made in (Float over
    // the tree's corner, a find bar made on the first Ctrl+F): row by row, each row from the left.
    // Two controls share a row when their middles lie within half the lower one's height.
    const auto place = [this](const QWidget* w) { return QRect(w->mapTo(this, QPoint(0, 0)), w->size()); };
    const auto readsBefore = [](const QRect& a, const QRect& b) {
        const int rowTolerance = std::min(a.height(), b.height()) / 2;
        if (std::abs(a.center().y() - b.center().y()) <= rowTolerance)
            return a.left() < b.left();
        return a.center().y() < b.center().y();
    };
    // An insertion sort: it keeps the chain's order wherever two controls read alike, and it asks
    // nothing of the comparison beyond what it says of each pair.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        for (qsizetype j = i; j > 0 && readsBefore(place(chain[j]), place(chain[j - 1])); --j)
            chain.swapItemsAt(j, j - 1);
    }
    return chain;
}

// Tab and Shift+Tab cycle through what the user can see and use on this step; the focus target
// below the visible part of the window and the controls of other pages are never reached.
bool fMain::focusNextPrevChild(bool next) {
    const QList<QWidget*> chain = tabChain();
    if (chain.isEmpty())
        return QWidget::focusNextPrevChild(next);
    qsizetype at = -1;
    for (QWidget* w = QApplication::focusWidget(); w && w != this && at < 0; w = w->parentWidget())
        at = chain.indexOf(w);
    const qsizetype n = chain.size();
    const qsizetype target = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Below the preview the tooltip would lie over the button row, and the first click on Next would
// only close it: it goes above the preview instead.
void fMain::showTagToolTip(const QPoint& pointer) {
    const QString tag = m_txtCurrentWebTag->toolTip();
    if (tag.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(pointer, plaintext::toolTip(tag), m_txtCurrentWebTag, m_txtCurrentWebTag->rect());
    const int fieldTop = m_txtCurrentWebTag->mapToGlobal(QPoint(0, 0)).y();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel") && window->isVisible())
            window->move(window->x(), fieldTop - window->height() - 2);
    }
}

void fMain::showAbout() {
    if (!m_about)
        m_about = new frmAbout(this);
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

FrmTreeFloat& fMain::treeFloat() {
    if (!m_treeFloat) {
        m_treeFloat = new FrmTreeFloat(this);
        // A window of its own does not inherit the wizard's font, and its buttons are sized for it.
        m_treeFloat->setFont(compactFont());
        CheckTreeView* floating = m_treeFloat->tree();
        connectNodeCheck(*floating, *this);
        connect(floating, &CheckTreeView::nodeChecksProgress, this, &fMain::showTickProgress);
        connect(floating, &CheckTreeView::nodeChecksFinished, this, &fMain::endTickProgress);
        m_floater = std::make_unique<TreeFloater>(*m_tvwZervoNetwork, *m_cmdDummyFocus, *this, *m_treeFloat);
        m_sink = std::make_unique<TreeViewsSink>(*m_tvwZervoNetwork, *floating);
    }
    return *m_treeFloat;
}

fHTMLOutput& fMain::outputWindow() {
    if (!m_output) {
        m_output = new fHTMLOutput(*this);
        m_output->setFont(compactFont());
    }
    return *m_output;
}

fRegisterPlugIn& fMain::registrationWindow() {
    if (!m_register) {
        m_register = new fRegisterPlugIn(this);
        m_register->setFont(compactFont());
    }
    return *m_register;
}

fRegisterPlugIn* fMain::registrationWindowIfLoaded() const {
    return m_register;
}

fProgress& fMain::progressWindow() {
    if (!m_progress)
        m_progress = new fProgress(this);
    return *m_progress;
}

frmAbout* fMain::aboutBox() const {
    return m_about;
}
FrmTreeFloat* fMain::treeFloatIfLoaded() const {
    return m_treeFloat;
}
fHTMLOutput* fMain::outputWindowIfLoaded() const {
    return m_output;
}
fProgress* fMain::progressWindowIfLoaded() const {
    return m_progress;
}

// ---- the verified list -----------------------------------------------------------------------

void fMain::addVerifiedNV(const QString& path) {
    m_lstVerifiedNVs->addVerifiedNV(path);
}

void fMain::removeVerifiedNV(const QString& path) {
    m_lstVerifiedNVs->removeVerifiedNV(path);
}

// A whole tick reaches the list in one merge instead of one insertion per NV.
void fMain::addVerifiedNVs(const QStringList& paths) {
    m_lstVerifiedNVs->addVerifiedNVs(paths);
}

void fMain::removeVerifiedNVs(const QStringList& paths) {
    m_lstVerifiedNVs->removeVerifiedNVs(paths);
}

void fMain::holdAdditions() {
    m_lstVerifiedNVs->holdAdditions();
}

void fMain::releaseAdditions() {
    m_lstVerifiedNVs->releaseAdditions();
}

QStringList fMain::verifiedNVs() const {
    return m_lstVerifiedNVs->paths();
}

// ---- state shared with the other parts ---------------------------------------------------------

QString fMain::currentNetworkName() const {
    if (m_state.startedByDirector())
        return m_state.networkName;
    const QListWidgetItem* item = m_lstNetworks->item(m_state.chosenNetworkIndex);
    return item ? item->text() : QString();
}

void fMain::showTickProgress(int percent) {
    m_tickProgressShown = true;
    setStatus(tr("Ticking the matches: %1%").arg(percent));
}

// Connected after the list's own handler: the list has taken the ticks. The progress gives way to
// the list's count even when the count did not change.
void fMain::endTickProgress() {
    if (!std::exchange(m_tickProgressShown, false))
        return;
    setStatus(verifiedCountText(m_lstVerifiedNVs->count()));
}

QString fMain::statusText() const {
    return m_barStatusMsg->currentMessage();
}

void fMain::setStatus(const QString& text) {
    changeWithoutRepaint(m_barStatusMsg, [&] { m_barStatusMsg->showMessage(text); });
}

void fMain::setBar(Bar bar, int value) {
    // In the order of OpeningView::Bar.
    QProgressBar* const bars[] = {m_barOpeningSystem, m_barSubsystems, m_barDevices, m_barNVs};
    setBarValue(bars[int(bar)], value);
}

void fMain::setLabel(Label label, const QString& text) {
    QLabel* const shown = label == Label::Subsystems ? m_lblSubsystems : m_lblDevices;
    if (shown->text() != text)
        changeWithoutRepaint(shown, [&] { shown->setText(text); });
}

void fMain::setEngineeredMarkVisible(bool visible) {
    m_lblAreWeInEngineeredMode->setVisible(visible);
}

void fMain::setNavigationEnabled(bool back, bool next) {
    m_cmdBack->setEnabled(back);
    m_cmdNext->setEnabled(next);
}

void fMain::setNextEnabled(bool enabled) {
    m_cmdNext->setEnabled(enabled);
}

void fMain::returnToStep(int step) {
    m_steps.returnToStep(step);
}

bool fMain::tavikLocationSelected() const {
    return m_optNVLocation->button(0)->isChecked();
}

NetworkTreeSink& fMain::treeSink() {
    treeFloat();
    return *m_sink;
}

void fMain::tell(const QString& text, Notice notice, const QString& title) {
    static constexpr services::Icon icons[] = {services::Icon::None, services::Icon::Information,
                                               services::Icon::Warning, services::Icon::Error};
    services::message(this, text, icons[int(notice)], title);
}

void fMain::endProgram(int status) {
    services::exitProcess(status);
}

objectserver::ObjectServer& fMain::objectServer() {
    return *m_ombrixOS;
}

std::optional<QStringList> fMain::elsewhereNvPaths() {
    // A scan of its own into a plain list: the wizard's trees show the location the user chose,
    // and the check wants every device's NVs.
    try {
        PlainOpeningView view;
        view.tavikLocation = false;
        NetworkTreeScan scan(view);
        scan.buildNetworkTree(objectServer().networks().item(currentNetworkName()).systems().item(1));
        if (scan.databaseFailure())
            return std::nullopt;
        return view.tree.nvPaths();
    } catch (const objectserver::Error&) {
        return std::nullopt;
    }
}

bool fMain::elsewhereSelected() const {
    return m_optNVLocation->button(1)->isChecked();
}

bool fMain::formattedSelected() const {
    return m_optWebPageType->button(1)->isChecked();
}

QString fMain::templateSelected() const {
    return m_optWebPageType->button(2)->isChecked() ? m_cboTemplate->currentText().trimmed() : QString();
}

void fMain::setGenerationBar(GenerationBar bar, int value) {
    // In the order of OutputWindowHost::GenerationBar.
    QProgressBar* const bars[] = {m_barGetNvInfoProgress, m_barInputNVs, m_barOutputNVs,
                                  m_barBuildingStrings};
    setBarValue(bars[int(bar)], value);
}

void fMain::returnToVerification() {
    m_steps.returnToVerification();
}

void fMain::requestExit() {
    cmdExit_Click();
}

// ---- the step machine's view ---------------------------------------------------------------------

void fMain::setBackEnabled(bool enabled) {
    m_cmdBack->setEnabled(enabled);
}

void fMain::setFinishEnabled(bool enabled) {
    m_cmdFinish->setEnabled(enabled);
}

void fMain::setFloatVisible(bool visible) {
    m_cmdFloat->setVisible(visible);
}

void fMain::setFocusTo(Focus target) {
    (target == Focus::Next ? m_cmdNext : m_cmdDummyFocus)->setFocus();
}

int fMain::selectedNetworkIndex() const {
    const QList<QListWidgetItem*> selected = m_lstNetworks->selectedItems();
    return selected.isEmpty() ? -1 : m_lstNetworks->row(selected.first());
}

int fMain::verifiedCount() const {
    return m_lstVerifiedNVs->count();
}

void fMain::clearVerification() {
    m_lstVerifiedNVs->clear();
    m_txtCurrentWebTag->setText(QString());
    m_txtCurrentWebTag->setToolTip(QString());
}

void fMain::selectFirstVerified() {
    {
        // The preview runs once, here, not again from the row change.
        const QSignalBlocker blocker(m_lstVerifiedNVs);
        m_lstVerifiedNVs->setCurrentRow(0);
    }
    lstVerifiedNVs_Click();
}

bool fMain::treeFloats() const {
    return m_treeFloat && m_treeFloat->isVisible();
}

void fMain::unfloatTree() {
    // The floater comes with the floating window; before that there is nothing to dock.
    if (m_floater)
        m_floater->unfloatTree();
}

void fMain::resetGenerationBars() {
    for (QProgressBar* bar : {m_barGetNvInfoProgress, m_barInputNVs, m_barOutputNVs, m_barBuildingStrings})
        bar->setValue(0);
}

void fMain::beginWork() {
    ++m_workDepth;
}

void fMain::endWork() {
    if (--m_workDepth == 0 && m_unloadPending)
        unloadOtherWindows();
}

bool fMain::openSelectedNetwork() {
    return m_opener->openSelectedNetwork();
}

bool fMain::generatePage() {
    fHTMLOutput& output = outputWindow();
    if (!output.generateHTML())
        return false;
    centreOnScreen(output);
    return true;
}

void fMain::showError(const QString& text, const QString& title) {
    services::message(this, text, services::Icon::Error, title);
}

void fMain::showWizard() {
    show();
}

void fMain::hideWizard() {
    hide();
}

void fMain::showOutputWindow() {
    // Its "Back to Wizard Interface" would bring the wizard back over the output window.
    if (m_register)
        m_register->close();
    if (m_output) {
        m_output->show();
        m_output->raise();
    }
}
