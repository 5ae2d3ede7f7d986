#pragma once
// fMain: the wizard window. It holds the controls and hands every button of the step machine
// to WizardSteps, which decides what each step shows and when its work runs. It owns the object
// server control and unloads every other window with itself.

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "openingview.h"
#include "outputwindowhost.h"
#include "verifiedpaths.h"
#include "wizardsteps.h"

class CheckTreeView;
class FrmTreeFloat;
class NetworkOpener;
class ProgramState;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class TreeFloater;
class TreeViewsSink;
class VerifiedNvList;
class fHTMLOutput;
class fProgress;
class fRegisterPlugIn;
class frmAbout;

namespace objectserver {
class ObjectServer;
}

class fMain : public QWidget,
              public OpeningView,
              public OutputWindowHost,
              public VerifiedNvTarget,
              public WizardView {
    Q_OBJECT
public:
    // databasePath: the network database; empty means the global one.
    explicit fMain(ProgramState& state, const QString& databasePath = {}, QWidget* parent = nullptr);
    ~fMain() override;

    // The load behaviour: centred with the laid-out size, page 0, Back disabled, the network
    // list loaded (which ends the process when the database holds no network).
    void load();
    // The activation behaviour: the outer size of 6930 x 4005 twips is the window's least size (and
    // its size when it is smaller), grown where the captions need it; the user may make it larger.
    void applyActivationSize();

    // The step machine's buttons; WizardSteps does the work.
    WizardSteps& steps() { return m_steps; }
    void setWizardButtons(int step, bool enabled);
    void showPage(int page) override;
    int currentPage() const;
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdFinish_Click();
    void cmdCancel_Click();
    void cmdPlugin_Click();
    void cmdFloat_Click();
    void lstVerifiedNVs_Click();

    // Exit: asks first when directors hold plug-in objects.
    void cmdExit_Click();
    // Closes what the plug-in opened, unloads every window and ends the process.
    [[noreturn]] void EndPlugIn();
    // The unload of every other window of the program (done whenever fMain unloads).
    void unloadOtherWindows();

    // The About box (the side picture's click); a second click brings the same box forward.
    void showAbout();

    // Windows other than fMain, created on first use.
    FrmTreeFloat& treeFloat();
    fHTMLOutput& outputWindow();
    fProgress& progressWindow();
    fRegisterPlugIn& registrationWindow();
    fRegisterPlugIn* registrationWindowIfLoaded() const;
    frmAbout* aboutBox() const;
    FrmTreeFloat* treeFloatIfLoaded() const;
    fHTMLOutput* outputWindowIfLoaded() const;
    fProgress* progressWindowIfLoaded() const;

    ProgramState& state() { return m_state; }
    QString statusText() const;

    // VerifiedNvTarget: the one verified list, whichever tree was ticked.
    void addVerifiedNV(const QString& path) override;
    void removeVerifiedNV(const QString& path) override;
    void addVerifiedNVs(const QStringList& paths) override;
    void removeVerifiedNVs(const QStringList& paths) override;
    void holdAdditions() override;
    void releaseAdditions() override;

    // Shared by the opening and the page generation.
    QString currentNetworkName() const override;
    void processEvents() override;
    void pauseWithEvents(int milliseconds) override;

    // OpeningView
    void setStatus(const QString& text) override;
    void setBar(Bar bar, int value) override;
    void setLabel(Label label, const QString& text) override;
    void setEngineeredMarkVisible(bool visible) override;
    void setNavigationEnabled(bool back, bool next) override;
    void setNextEnabled(bool enabled) override;
    void returnToStep(int step) override;
    bool tavikLocationSelected() const override;
    NetworkTreeSink& treeSink() override;
    void tell(const QString& text, Notice notice, const QString& title) override;
    void endProgram(int status) override;

    // OutputWindowHost
    objectserver::ObjectServer& objectServer() override;
    bool elsewhereSelected() const override;
    bool formattedSelected() const override;
    QString templateSelected() const override;
    QStringList verifiedNVs() const override;
    void setGenerationBar(GenerationBar bar, int value) override;
    void returnToVerification() override;
    void requestExit() override;
    QWidget* dialogParent() override { return this; }
    std::optional<QStringList> elsewhereNvPaths() override;

    // WizardView (showPage, setStatus, setNextEnabled, setEngineeredMarkVisible, pauseWithEvents
    // and requestExit are shared with the interfaces above)
    void setBackEnabled(bool enabled) override;
    void setFinishEnabled(bool enabled) override;
    void setFloatVisible(bool visible) override;
    void setFocusTo(Focus target) override;
    int selectedNetworkIndex() const override;
    int verifiedCount() const override;
    void clearVerification() override;
    void selectFirstVerified() override;
    bool treeFloats() const override;
    void unfloatTree() override;
    void resetGenerationBars() override;
    void beginWork() override;
    void endWork() override;
    bool openSelectedNetwork() override;
    bool generatePage() override;
    void showError(const QString& text, const QString& title) override;
    void showWizard() override;
    void hideWizard() override;
    void showOutputWindow() override;

signals:
    // fMain and every other window have unloaded.
    void unloaded();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildControls();
    QWidget* buildOptionsPage();
    QWidget* buildNetworkListPage();
    QWidget* buildOpeningPage();
    QWidget* buildTreePage();
    QWidget* buildVerificationPage();
    QWidget* buildCreationPage();
    void unload();
    void showTagToolTip(const QPoint& pointer);
    // A larger window gives its room to the pages' lists, tree and bars; the buttons keep to the
    // bottom right. Each control is placed at its design geometry moved or widened by the window's
    // growth beyond its least size.
    enum Stretch { MoveX = 1, MoveY = 2, GrowWidth = 4, GrowHeight = 8 };
    struct Stretched {
        QWidget* widget;
        QRect design;
        int how;
    };
    void stretch(QWidget* widget, int how);
    // Where a caption does not fit its control (a longer language, a larger face), the whole
    // design grows by one factor: the least size, every control's place and the status bar.
    void growForCaptions();
    double m_growth = 1.0;
    void placeStretched();
    std::vector<Stretched> m_stretched;
    // "Tick all matches" under way, in either tree.
    void showTickProgress(int percent);
    void endTickProgress();
    bool m_tickProgressShown = false;
    // The controls Tab visits, in reading order: those of the page shown, then the buttons.
    QList<QWidget*> tabChain() const;
    // Opening and generation let events run; an unload that arrives meanwhile hides the other
    // windows at once and deletes them only when the work is over, since the work still writes
    // into them.
    int m_workDepth = 0;
    bool m_unloadPending = false;

    ProgramState& m_state;
    WizardSteps m_steps{m_state, *this};
    objectserver::ObjectServer* m_ombrixOS = nullptr;
    std::unique_ptr<NetworkOpener> m_opener;
    std::unique_ptr<TreeViewsSink> m_sink;
    std::unique_ptr<TreeFloater> m_floater;

    QPointer<FrmTreeFloat> m_treeFloat;
    QPointer<fHTMLOutput> m_output;
    QPointer<frmAbout> m_about;
    QPointer<fProgress> m_progress;
    QPointer<fRegisterPlugIn> m_register;

    QTimer* m_tmrGeneral = nullptr;
    QLabel* m_picture1 = nullptr;
    QLabel* m_picture4 = nullptr;
    QLabel* m_lblAreWeInEngineeredMode = nullptr;
    QTabWidget* m_tabWizardUI = nullptr;
    QPushButton* m_cmdPlugin = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdBack = nullptr;
    QPushButton* m_cmdNext = nullptr;
    QPushButton* m_cmdFinish = nullptr;
    QPushButton* m_cmdDummyFocus = nullptr;
    QPushButton* m_cmdFloat = nullptr;
    QStatusBar* m_barStatusMsg = nullptr;
    QButtonGroup* m_optNVLocation = nullptr;
    QButtonGroup* m_optWebPageType = nullptr;
    QComboBox* m_cboTemplate = nullptr; // the template of optWebPageType2
    QListWidget* m_lstNetworks = nullptr;
    QProgressBar* m_barOpeningSystem = nullptr;
    QProgressBar* m_barSubsystems = nullptr;
    QProgressBar* m_barDevices = nullptr;
    QProgressBar* m_barNVs = nullptr;
    QLabel* m_lblSubsystems = nullptr;
    QLabel* m_lblDevices = nullptr;
    CheckTreeView* m_tvwZervoNetwork = nullptr;
    VerifiedNvList* m_lstVerifiedNVs = nullptr;
    QLineEdit* m_txtCurrentWebTag = nullptr;
    QProgressBar* m_barGetNvInfoProgress = nullptr;
    QProgressBar* m_barInputNVs = nullptr;
    QProgressBar* m_barOutputNVs = nullptr;
    QProgressBar* m_barBuildingStrings = nullptr;
};
