// The wizard's page template: a third choice beside the two built-in kinds on the options page,
// reached and filled in by the keyboard, and the output window showing, copying and saving the
// page it renders.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QRadioButton>
#include <QtTest>

#include "checktreeview.h"
#include "fhtmloutput.h"
#include "sendtodevice.h"
#include "wizardfixture.h"

// Qt Test runs initTestCase once, then each case below in the order declared. m_home is the user
// data folder that every case shares.
class TestWizardTemplate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void builtInKindsStayTheDefault();
    void keyboardChoosesATemplateAndTheOutputWindowShowsIt();
    void brokenTemplateIsToldAndLeavesAnEmptyPage();

private:
    // It lives as long as the test object, so broken.html stays on disk for every case.
    QTemporaryDir m_home;
};

void TestWizardTemplate::initTestCase() {
    // No user templates but the test's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("orvane-sketra/templates"))));
    QFile broken(m_home.filePath(QStringLiteral("orvane-sketra/templates/broken.html")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The second line puts {{nmae}} inside an inputs section. "{{#inputs}}" is eleven characters,
    // so the bad name starts at column 12, which gives the broken.html:2:12 the last case expects.
    // The file is flushed when it goes out of scope.
    broken.write("{{! Broken on purpose }}\n{{#inputs}}{{nmae}}{{/inputs}}\n");
}

void TestWizardTemplate::builtInKindsStayTheDefault() {
    WizardFixture f;
    f.window->load();
    QVERIFY(f.child<QRadioButton>("optWebPageType1")->isChecked());
    QVERIFY(!f.child<QRadioButton>("optWebPageType2")->isChecked());
    auto* box = f.child<QComboBox>("cboTemplate");
    QVERIFY(!box->isEnabled());
    QCOMPARE(box->accessibleName(), QStringLiteral("Page template"));
    QCOMPARE(f.window->templateSelected(), QString());
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    // The user's template is listed with the two built-in ones, in name order, while the box stays
    // disabled and nothing is selected as long as the formatted kind is checked.
    QCOMPARE(names, QStringList({"broken", "minimal", "responsive"}));
    QCOMPARE(box->currentText(), QStringLiteral("responsive"));
    // Index 2 is "responsive" in that order.
    QCOMPARE(box->itemData(2, Qt::ToolTipRole).toString(),
             QStringLiteral("A page for phones and desktops: reflowing rows, light and dark themes, labelled inputs"));
}

void TestWizardTemplate::keyboardChoosesATemplateAndTheOutputWindowShowsIt() {
    WizardFixture f;
    f.window->load();
    f.window->show();
    // Key clicks need an active window, so the case waits for the window manager to report it
    // active.
    QApplication::setActiveWindow(f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));

    // From the formatted kind: Down to the template, Tab into its box, a name typed over.
    auto* formatted = f.child<QRadioButton>("optWebPageType1");
    formatted->setFocus();
    // Down on a checked radio button checks the next one in its group and moves the focus with it.
    QTest::keyClick(formatted, Qt::Key_Down);
    auto* option = f.child<QRadioButton>("optWebPageType2");
    QVERIFY(option->isChecked());
    QCOMPARE(QApplication::focusWidget(), option);
    QTest::keyClick(option, Qt::Key_Tab);
    auto* box = f.child<QComboBox>("cboTemplate");
    QVERIFY(box->isEnabled());
    QCOMPARE(QApplication::focusWidget(), box);
    // Selecting all lets the typed name replace "responsive" instead of being added to it.
    box->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("minimal"));
    QCOMPARE(f.window->templateSelected(), QStringLiteral("minimal"));

    // This goes to the network list. Row 0 is then chosen, the next Next opens that network, and
    // the one after reaches the tree.
    f.window->cmdNext_Click();
    f.child<QListWidget>("lstNetworks")->setCurrentRow(0);
    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    auto* tree = f.child<CheckTreeView>("tvwZervoNetwork");
    // Tree nodes are numbered from 1 to nodeCount inclusive.
    for (int node = 1; node <= tree->nodeCount(); ++node) {
        if (tree->text(node) == u"Gateway") {
            tree->setChecked(node, true);
            // Checking a node from code does not count as a user's check, so the signal is emitted
            // by hand for the window to react as it would to a click.
            emit tree->nodeCheck(node);
        }
    }
    f.window->cmdNext_Click();
    // The first Next moves to the verified list, the second generates the page and opens the
    // output window.
    f.window->cmdNext_Click();
    QVERIFY(f.hooks.messages.empty());
    fHTMLOutput* output = f.window->outputWindowIfLoaded();
    QVERIFY(output);
    const QString page = output->pageText();
    QVERIFY2(page.startsWith(QStringLiteral("<!DOCTYPE html>\r\n")), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("<title>Plant</title>\r\n")));
    QVERIFY(page.contains(QStringLiteral("<label>nviSetpoint <!--NV:")));
    QVERIFY(page.contains(QStringLiteral("\\nviSetpoint--><OrvaneWeb FUNC=TextField")));
    // The list shows the page's lines.
    auto* lines = output->findChild<QListView*>(QStringLiteral("txtHTMLOutput"));
    QVERIFY(lines);
    QCOMPARE(lines->model()->index(0, 0).data().toString(), QStringLiteral("<!DOCTYPE html>"));
    // There is one row per CRLF, so every line, the last included, ends in CRLF and no empty row
    // trails.
    QCOMPARE(lines->model()->rowCount(), int(page.count(QStringLiteral("\r\n"))));

    output->cmdCopyToClipboard_Click();
    QCOMPARE(services::clipboardText(), page);
    const QString saved = f.dir.filePath(QStringLiteral("plant.html"));
    // The queued name answers the save dialog through the test hooks.
    f.hooks.fileNames.push_back(saved);
    output->cmdSaveAs_Click();
    QVERIFY(f.hooks.messages.empty());
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), page.toLatin1());
    // A device gets the template page as saved, its tags checked against the open network.
    output->cmdSendToDevice_Click();
    QVERIFY(output->sendDialog());
    QCOMPARE(output->sendDialog()->page().fileName, QStringLiteral("plant.html"));
    QCOMPARE(output->sendDialog()->page().bytes, page.toLatin1());
    QCOMPARE(output->sendDialog()->page().refusal, QString());
    // Deleting the dialog closes it before the fixture's window goes away.
    delete output->sendDialog();

    // Back on the options page the built-in kind takes over again, and the box lets go.
    formatted->setChecked(true);
    QVERIFY(!box->isEnabled());
    QCOMPARE(f.window->templateSelected(), QString());
}

void TestWizardTemplate::brokenTemplateIsToldAndLeavesAnEmptyPage() {
    WizardFixture f;
    f.window->load();
    f.child<QRadioButton>("optWebPageType2")->setChecked(true);
    f.child<QComboBox>("cboTemplate")->setCurrentText(QStringLiteral("broken"));
    f.window->cmdNext_Click();
    f.child<QListWidget>("lstNetworks")->setCurrentRow(0);
    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    auto* tree = f.child<CheckTreeView>("tvwZervoNetwork");
    // Node 1 is the tree's first node; checking it gives the verified list an entry, so the last
    // Next generates.
    tree->setChecked(1, true);
    emit tree->nodeCheck(1);
    f.window->cmdNext_Click();
    f.window->cmdNext_Click();
    // A broken template gives exactly one message, no exit, and an empty page in the output
    // window.
    QCOMPARE(f.hooks.messages.size(), size_t(1));
    QVERIFY2(f.hooks.messages.front().text.endsWith(QStringLiteral("broken.html:2:12: unknown name \"nmae\" (did you mean \"name\"?)")),
             qPrintable(f.hooks.messages.front().text));
    QVERIFY(f.hooks.exits.empty());
    QCOMPARE(f.window->outputWindowIfLoaded()->pageText(), QString());
}

QTEST_MAIN(TestWizardTemplate)
#include "tst_wizardtemplate.moc"
