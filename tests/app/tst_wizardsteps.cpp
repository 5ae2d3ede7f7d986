// The step machine on its own, driven through a view that only records what the window would
// show: no widget, no network database. Opening and generation are the view's business here; the
// machine decides when they run and what the buttons look like around them.

#include <QTest>

#include <stdexcept>

#include "programstate.h"
#include "wizardsteps.h"

namespace {

// What a wizard window would show, kept as plain values. It starts as the loaded window does:
// page 0, only Next enabled, Float and the engineered mark hidden.
class RecordingView : public WizardView {
public:
    int page = 0;
    bool back = false, next = true, finish = false;
    bool floatShown = false;
    bool engineeredMark = false;
    QString focus = QStringLiteral("-");
    QString status;
    QString pagesShown; // every page shown, in order, as digits

    int selectedNetwork = 0;
    int verified = 0; // entries in the verified list
    bool floats = false;
    bool openResult = true;
    bool generateResult = true;
    bool openThrows = false;
    bool barsAtZero = false;
    int workDepth = 0;

    int clears = 0, firstSelections = 0, unfloats = 0;
    int generations = 0, exits = 0;
    bool wizardShown = true, outputShown = false;
    QStringList errors;  // "title: text"
    QStringList workLog; // what the window looked like when each piece of long work started

    QString buttons() const {
        QString on = QString(back ? QStringLiteral("B") : QString()) +
                     (next ? QStringLiteral("N") : QString()) + (finish ? QStringLiteral("F") : QString());
        return on.isEmpty() ? QStringLiteral("-") : on;
    }

    void showPage(int shown) override {
        page = shown;
        pagesShown += QString::number(shown);
    }
    void setBackEnabled(bool enabled) override { back = enabled; }
    void setNextEnabled(bool enabled) override { next = enabled; }
    void setFinishEnabled(bool enabled) override { finish = enabled; }
    void setFloatVisible(bool visible) override { floatShown = visible; }
    void setEngineeredMarkVisible(bool visible) override { engineeredMark = visible; }
    void setFocusTo(Focus target) override {
        focus = target == Focus::Next ? QStringLiteral("next") : QStringLiteral("dummy");
    }
    void setStatus(const QString& text) override { status = text; }

    int selectedNetworkIndex() const override { return selectedNetwork; }
    int verifiedCount() const override { return verified; }
    void clearVerification() override {
        ++clears;
        verified = 0;
    }
    void selectFirstVerified() override { ++firstSelections; }
    bool treeFloats() const override { return floats; }
    void unfloatTree() override {
        ++unfloats;
        floats = false;
    }
    void resetGenerationBars() override { barsAtZero = true; }

    void beginWork() override { ++workDepth; }
    void endWork() override { --workDepth; }
    void pauseWithEvents(int milliseconds) override {
        workLog << QStringLiteral("pause %1: %2").arg(milliseconds).arg(snapshot());
    }
    bool openSelectedNetwork() override {
        workLog << QStringLiteral("open: ") + snapshot();
        if (openThrows)
            throw std::runtime_error("opening ended the process");
        // A network opened in engineered mode shows the mark.
        engineeredMark = openResult;
        return openResult;
    }
    bool generatePage() override {
        ++generations;
        workLog << QStringLiteral("generate: ") + snapshot() +
                       (barsAtZero ? QStringLiteral(", bars 0") : QString()) + QStringLiteral(", ") + status;
        return generateResult;
    }

    void showError(const QString& text, const QString& title) override {
        errors << title + QStringLiteral(": ") + text;
    }
    void showWizard() override { wizardShown = true; }
    void hideWizard() override { wizardShown = false; }
    void showOutputWindow() override { outputShown = true; }
    void requestExit() override { ++exits; }

private:
    QString snapshot() const {
        return QStringLiteral("page %1 %2 work %3").arg(page).arg(buttons()).arg(workDepth);
    }
};

struct Machine {
    explicit Machine(bool director)
        : state(director ? QStringList{QStringLiteral("sketra"), QLatin1String(ProgramState::directorMarker)}
                         : QStringList{QStringLiteral("sketra")}) {}

    // N presses Next, B presses Back, T ticks one more NV into the verified list.
    void press(const QString& moves) {
        for (const QChar move : moves) {
            if (move == QLatin1Char('N'))
                steps.next();
            else if (move == QLatin1Char('B'))
                steps.back();
            else
                ++view.verified;
        }
    }

    ProgramState state;
    RecordingView view;
    WizardSteps steps{state, view};
};

} // namespace

class TestWizardSteps : public QObject {
    Q_OBJECT
private slots:
    void moves_data();
    void moves();
    void workRunsWithTheButtonsDead();
    void failedOpeningIsLeftToTheOpener();
    void emptyVerificationListRefusesToGenerate();
    void lostGenerationStaysOnTheList();
    void backAtStepZeroChangesNothing();
    void verificationListAndFloatingTree();
    void finishCancelAndReturns();
};

void TestWizardSteps::moves_data() {
    QTest::addColumn<bool>("director");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<int>("step"); // the page shown is always the step's
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<bool>("floatShown");
    QTest::addColumn<QString>("pages"); // every page shown on the way
    QTest::addColumn<QString>("focus"); // the last focus given
    QTest::addColumn<bool>("mark");     // the engineered mark

    const auto row = [](const char* name, bool director, const char* moves, int step, const char* buttons,
                        bool floatShown, const char* pages, const char* focus, bool mark) {
        QTest::newRow(name) << director << QString::fromLatin1(moves) << step << QString::fromLatin1(buttons)
                            << floatShown << QString::fromLatin1(pages) << QString::fromLatin1(focus) << mark;
    };
    // Stand-alone: forward one step at a time.
    row("0 > 1", false, "N", 1, "BN", false, "1", "-", false);
    row("1 > 2", false, "NN", 2, "BN", false, "12", "-", true);
    row("2 > 3", false, "NNN", 3, "BN", true, "123", "dummy", true);
    row("3 > 4", false, "NNNTN", 4, "BN", false, "1234", "dummy", true);
    row("4 > 5", false, "NNNTNN", 5, "BF", false, "12345", "dummy", true);
    row("5: Next does nothing", false, "NNNTNNN", 5, "BF", false, "12345", "dummy", true);
    row("4 with an empty list stays", false, "NNNNN", 4, "BN", false, "1234", "dummy", true);
    // Stand-alone: back. Moving back enables Next, disables Back only at 0, leaves Finish and
    // Float alone.
    row("5 < 4 keeps Finish", false, "NNNTNNB", 4, "BNF", false, "123454", "dummy", true);
    row("4 < 3", false, "NNNTNB", 3, "BN", true, "12343", "dummy", true);
    row("3 < 1 skips the opening", false, "NNNB", 1, "BN", true, "1231", "dummy", true);
    row("2 < 1 hides the mark", false, "NNB", 1, "BN", false, "121", "-", false);
    row("1 < 0", false, "NB", 0, "N", false, "10", "-", false);
    row("round trip", false, "NNNBBNNN", 3, "BN", true, "12310123", "dummy", true);
    // A director's run: the network list never shows, and Back from 2 or 3 starts again at 0.
    row("director 0 > 2 opens", true, "N", 2, "BN", false, "2", "-", true);
    row("director 2 < 0", true, "NB", 0, "N", false, "20", "next", true);
    row("director 3 < 0 leaves Float", true, "NNB", 0, "N", true, "230", "next", true);
    row("director 0 > 2 again", true, "NNBN", 2, "BN", false, "2302", "next", true);
    row("director 4 > 5", true, "NNTNN", 5, "BF", false, "2345", "dummy", true);
    row("director 4 < 3", true, "NNTNB", 3, "BN", true, "2343", "dummy", true);
    row("director 5 < 4", true, "NNTNNB", 4, "BNF", false, "23454", "dummy", true);
}

void TestWizardSteps::moves() {
    QFETCH(bool, director);
    QFETCH(QString, moves);
    QFETCH(int, step);
    QFETCH(QString, buttons);
    QFETCH(bool, floatShown);
    QFETCH(QString, pages);
    QFETCH(QString, focus);
    QFETCH(bool, mark);

    Machine m(director);
    m.press(moves);

    QCOMPARE(m.state.wizardStep, step);
    QCOMPARE(m.view.page, step);
    QCOMPARE(m.view.buttons(), buttons);
    QCOMPARE(m.view.floatShown, floatShown);
    QCOMPARE(m.view.pagesShown, pages);
    QCOMPARE(m.view.focus, focus);
    QCOMPARE(m.view.engineeredMark, mark);
    QCOMPARE(m.view.workDepth, 0);
}

// Each pause lets queued clicks run: before opening they still find Back and Next enabled, before
// generating every button is already dead.
void TestWizardSteps::workRunsWithTheButtonsDead() {
    for (const bool director : {false, true}) {
        Machine m(director);
        m.view.selectedNetwork = 2;
        m.press(director ? QStringLiteral("N") : QStringLiteral("NN"));
        QCOMPARE(m.state.chosenNetworkIndex, 2);
        m.press(QStringLiteral("NTNN"));
        // A director's Next comes straight from the options page, where Back is disabled.
        QCOMPARE(m.view.workLog,
                 QStringList({
                     director ? QStringLiteral("pause 10: page 2 N work 1")
                              : QStringLiteral("pause 10: page 2 BN work 1"),
                     QStringLiteral("open: page 2 - work 1"),
                     QStringLiteral("pause 10: page 5 - work 1"),
                     QStringLiteral("generate: page 5 - work 1, bars 0, Generating HTML for webpage..."),
                 }));
        QCOMPARE(m.view.status, QStringLiteral("Generating HTML for webpage... Done."));
        QCOMPARE(m.view.generations, 1);
        QCOMPARE(m.view.workDepth, 0);
        QVERIFY(m.view.errors.isEmpty());
    }
}

// The opener has put the wizard where its failure belongs; the machine adds nothing after it, and
// the work is over even when the opening ends the process.
void TestWizardSteps::failedOpeningIsLeftToTheOpener() {
    for (const bool director : {false, true}) {
        Machine m(director);
        m.view.openResult = false;
        m.press(director ? QStringLiteral("N") : QStringLiteral("NN"));
        QCOMPARE(m.state.wizardStep, 1);
        QCOMPARE(m.view.page, 2);
        QCOMPARE(m.view.buttons(), QStringLiteral("-"));
        QCOMPARE(m.view.workDepth, 0);
    }

    Machine m(false);
    m.view.openThrows = true;
    m.press(QStringLiteral("N"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, m.steps.next());
    QCOMPARE(m.view.workDepth, 0);
}

void TestWizardSteps::emptyVerificationListRefusesToGenerate() {
    Machine m(false);
    m.press(QStringLiteral("NNNN"));
    const QString pages = m.view.pagesShown;
    const QStringList work = m.view.workLog;
    m.press(QStringLiteral("N"));
    QCOMPARE(m.view.errors, QStringList{QStringLiteral(
                                "Orvane Sketra Utility: Please select a subsystem, device, or Corlex object "
                                "with at least one network variable.")});
    QCOMPARE(m.state.wizardStep, 4);
    QCOMPARE(m.view.pagesShown, pages);
    QCOMPARE(m.view.buttons(), QStringLiteral("BN"));
    QCOMPARE(m.view.generations, 0);
    QCOMPARE(m.view.workLog, work); // no pause, no generation

    // Ticked after the box: the same Next goes on.
    m.press(QStringLiteral("TN"));
    QCOMPARE(m.state.wizardStep, 5);
    QCOMPARE(m.view.errors.size(), 1);
}

// A generation that lost the site server has told the user; the wizard is back on the verified
// list with Back and Next, the list untouched, and the next Next generates again.
void TestWizardSteps::lostGenerationStaysOnTheList() {
    for (const bool director : {false, true}) {
        Machine m(director);
        m.press(director ? QStringLiteral("NNTTN") : QStringLiteral("NNNTTN"));
        m.view.generateResult = false;
        m.press(QStringLiteral("N"));
        QCOMPARE(m.view.generations, 1);
        QCOMPARE(m.state.wizardStep, 4);
        QCOMPARE(m.view.page, 4);
        QCOMPARE(m.view.buttons(), QStringLiteral("BN"));
        QCOMPARE(m.view.verified, 2);
        QCOMPARE(m.view.clears, 1); // only the way into the tree page emptied it
        QCOMPARE(m.view.status, QStringLiteral("Generating HTML for webpage... Unable to generate."));
        QCOMPARE(m.view.workDepth, 0);
        QVERIFY(!m.view.outputShown);

        m.view.generateResult = true;
        m.press(QStringLiteral("N"));
        QCOMPARE(m.view.generations, 2);
        QCOMPARE(m.state.wizardStep, 5);
        QCOMPARE(m.view.buttons(), QStringLiteral("BF"));
    }
}

// After a director has shown the wizard again at step 0, Back may still be enabled from the earlier
// run; pressing it must not go below the first page.
void TestWizardSteps::backAtStepZeroChangesNothing() {
    for (const bool director : {false, true}) {
        Machine m(director);
        m.press(QStringLiteral("NNN"));
        m.steps.returnToStep(0);
        QCOMPARE(m.view.page, 0);
        QCOMPARE(m.view.buttons(), QStringLiteral("BN"));
        m.view.status = QStringLiteral("left from before");
        const QString pages = m.view.pagesShown;

        m.press(QStringLiteral("B"));
        QCOMPARE(m.state.wizardStep, 0);
        QCOMPARE(m.view.pagesShown, pages);
        QCOMPARE(m.view.buttons(), QStringLiteral("BN"));
        QCOMPARE(m.view.status, QStringLiteral("left from before"));
        QCOMPARE(m.view.unfloats, 0);
    }
}

// The list is emptied only on the way into the tree page; Next from the tree docks a floating
// tree, Back from it docks the tree whether it floats or not.
void TestWizardSteps::verificationListAndFloatingTree() {
    Machine m(false);
    m.press(QStringLiteral("NN"));
    m.view.verified = 4;
    m.press(QStringLiteral("N"));
    QCOMPARE(m.view.clears, 1);
    QCOMPARE(m.view.verified, 0);

    m.press(QStringLiteral("N"));
    QCOMPARE(m.view.firstSelections, 0); // nothing to select
    QCOMPARE(m.view.unfloats, 0);        // nothing floats

    m.view.verified = 2;
    m.view.floats = true;
    m.press(QStringLiteral("BN"));
    QCOMPARE(m.view.clears, 1);
    QCOMPARE(m.view.firstSelections, 1);
    QCOMPARE(m.view.unfloats, 1);
    QCOMPARE(m.view.verified, 2);

    m.press(QStringLiteral("BB"));
    QCOMPARE(m.state.wizardStep, 1);
    QCOMPARE(m.view.unfloats, 2);
}

void TestWizardSteps::finishCancelAndReturns() {
    Machine m(false);
    m.press(QStringLiteral("NNNTNN"));

    m.steps.finish();
    QVERIFY(!m.view.wizardShown);
    QVERIFY(m.view.outputShown);

    // The output window's Back.
    m.steps.returnToVerification();
    QVERIFY(m.view.wizardShown);
    QCOMPARE(m.state.wizardStep, 4);
    QCOMPARE(m.view.page, 4);
    QCOMPARE(m.view.buttons(), QStringLiteral("BN"));

    // Back to a step from outside (a failed opening, a director's restart) leaves the buttons.
    m.view.finish = true;
    m.steps.returnToStep(1);
    QCOMPARE(m.state.wizardStep, 1);
    QCOMPARE(m.view.page, 1);
    QCOMPARE(m.view.buttons(), QStringLiteral("BNF"));

    m.steps.setWizardButtons(3, false);
    QCOMPARE(m.state.wizardStep, 3);
    QCOMPARE(m.view.page, 1);
    QCOMPARE(m.view.buttons(), QStringLiteral("-"));

    QCOMPARE(m.view.exits, 0);
    m.steps.cancel();
    QCOMPARE(m.view.exits, 1);
    QCOMPARE(m.state.wizardStep, 3);
}

QTEST_GUILESS_MAIN(TestWizardSteps)
#include "tst_wizardsteps.moc"
