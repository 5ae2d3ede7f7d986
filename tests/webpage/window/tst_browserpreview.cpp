// "Preview in browser" in the output window's page list: the generated page is served on
// 127.0.0.1 and the browser named by BROWSER is started on it. Real programs stand in for the
// browser: curl takes the page, others fail to start, end at once or never ask for it.

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <services.h>

#include "browserpreview.h"
#include "fhtmloutput.h"
#include "fixturenetwork.h"
#include "httpexchange.h"
#include "outputwindowhost.h"

namespace {

// Tests the output window's preview in a browser. It checks how the BROWSER variable is turned
// into command lines, and that triggering the action serves the generated page on 127.0.0.1. It
// also checks what the status bar and the message box report when the browser cannot start, ends
// without the page, or never requests it. Host hands the window the fixture network and a public
// list of verified NVs. Browser sets BROWSER for one case. shownStatus reads the preview text only
// while its bar is shown. The window cases generate a page first, trigger the action, then poll
// the status bar until the outcome appears.
class Host : public OutputWindowHost {
public:
    explicit Host(FixtureNetwork& fixture)
        : m_fixture(fixture) {}
    // The server and the network name both come from the fixture, which is held by reference and
    // so must outlive this Host.
    objectserver::ObjectServer& objectServer() override { return *m_fixture.server; }
    QString currentNetworkName() const override { return m_fixture.network; }
    // Both options are fixed to true, so every page in these cases is generated with both of them
    // on.
    bool elsewhereSelected() const override { return true; }
    bool formattedSelected() const override { return true; }
    // The list is returned from the public field below, so a case can change it between two
    // generateHTML calls, as servesTheGeneratedPage does.
    QStringList verifiedNVs() const override { return verified; }
    // Progress, going back and exit requests do nothing here; these cases never look at them.
    void setGenerationBar(GenerationBar, int) override {}
    void returnToVerification() override {}
    void requestExit() override {}

    QStringList verified;

private:
    FixtureNetwork& m_fixture;
};

// BROWSER for the length of a case.
struct Browser {
    // qputenv changes the environment of the whole process, so the destructor unsets BROWSER and
    // the next case starts without it.
    explicit Browser(const QByteArray& command) { qputenv("BROWSER", command); }
    ~Browser() { qunsetenv("BROWSER"); }
};

// A browser that takes the page as a browser does: it asks for it.
bool haveFetcher() {
    // Only looks curl up on PATH. Cases that need a browser which really requests the page are
    // skipped or left out when it is absent.
    return !QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty();
}

// Gives the label's text only while barPreview exists and is visible. Otherwise it gives an empty
// string, which the cases read as no preview status yet.
QString shownStatus(const fHTMLOutput& window) {
    const auto* bar = window.findChild<QStatusBar*>(QStringLiteral("barPreview"));
    return bar && !bar->isHidden() ? window.findChild<QLabel*>(QStringLiteral("lblPreview"))->text()
                                   : QString();
}

} // namespace

class TestBrowserPreview : public QObject {
    Q_OBJECT
private slots:
    void commandsFromBrowserVariable_data();
    void commandsFromBrowserVariable();
    void servesTheGeneratedPage();
    void tellsWhenTheBrowserFails_data();
    void tellsWhenTheBrowserFails();
};

// Each row pairs a BROWSER value with the argument lists expected for it. The address is appended
// to the end, or put where %s stands.
void TestBrowserPreview::commandsFromBrowserVariable_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QList<QStringList>>("commands");
    const QString url = QStringLiteral("http://127.0.0.1:8080/webpage.html");
    // With no variable the command falls back to xdg-open with the address.
    QTest::newRow("not set: the desktop's browser") << QString() << QList<QStringList>{{"xdg-open", url}};
    QTest::newRow("a program") << "firefox" << QList<QStringList>{{"firefox", url}};
    // Leading, trailing and repeated spaces produce no empty arguments; only the words remain,
    // followed by the address.
    QTest::newRow("with options") << "  chromium   --no-sandbox --user-data-dir=/tmp/a "
                                  << QList<QStringList>{
                                         {"chromium", "--no-sandbox", "--user-data-dir=/tmp/a", url}};
    // %s takes the address into its place, so the arguments after it (here -dump) stay after it.
    QTest::newRow("the address in its place") << "w3m %s -dump" << QList<QStringList>{{"w3m", url, "-dump"}};
    // "::" separates whole commands. Each gets its own argument list ending in the address, in the
    // order written.
    QTest::newRow("several, in turn")
        << "chromium --no-sandbox::firefox"
        << QList<QStringList>{{"chromium", "--no-sandbox", url}, {"firefox", url}};
}

void TestBrowserPreview::commandsFromBrowserVariable() {
    QFETCH(QString, variable);
    QFETCH(QList<QStringList>, commands);
    // browserCommands is called directly with the value, so this case never touches the
    // environment.
    QCOMPARE(webpage::browserCommands(QUrl(QStringLiteral("http://127.0.0.1:8080/webpage.html")), variable),
             commands);
}

void TestBrowserPreview::servesTheGeneratedPage() {
    if (!haveFetcher())
        QSKIP("curl is not installed (tools/setup.sh installs it)");
    FixtureNetwork fixture(webpageTestData(QStringLiteral("check-network.json")), QStringLiteral("Plant"));
    Host host(fixture);
    // A single verified NV, so the page holds one input field whose name is used below.
    host.verified = {QStringLiteral("Hall\\Controller\\Thermostat\\nviSetpoint")};
    fHTMLOutput window(host);
    window.generateHTML();

    auto* list = window.findChild<QListView*>(QStringLiteral("txtHTMLOutput"));
    QVERIFY(list);
    // With ActionsContextMenu the list's own actions form its right-click menu, so the action must
    // be in list->actions() and not only be a child of the list.
    QCOMPARE(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    auto* action = list->findChild<QAction*>(QStringLiteral("mnuPreviewInBrowser"));
    QVERIFY(action);
    // The list's menu holds Send to Device too.
    QVERIFY(list->actions().contains(action));
    QCOMPARE(action->text(), QStringLiteral("Preview in browser"));

    // boxes.messages is read below as the record of the message boxes raised during the case;
    // empty means none appeared.
    services::TestHooks boxes;
    // curl fetches the address silently and discards the body. That request is what the window
    // waits for before it reports the page as open.
    const Browser browser("curl -s -o /dev/null");
    // Nothing has been previewed yet, so shownStatus finds the bar hidden and gives an empty
    // string.
    QVERIFY(shownStatus(window).isEmpty()); // no status bar before the first preview
    action->trigger();
    // Only the host and the path are fixed. The port is whatever the preview server got, so it is
    // read back from the URL and reused for the requests below.
    const QUrl url = window.browserPreview().url();
    QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(url.path(), QStringLiteral("/webpage.html"));
    // The status changes only after curl's request arrives, later than trigger returns, so it is
    // polled for up to 15 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(
        shownStatus(window),
        QStringLiteral("Preview at %1: the page is open in the browser.").arg(url.toString()), 15000);
    QVERIFY(boxes.messages.empty());

    // The field name of the one verified NV as the generated page writes it; the query below sends
    // it the value 19.
    const QByteArray symbol =
        "NVE_AS:SN.DM:0.SU:1.NO:12.ST:UR.PR:0.AU:0.SY:0.NI:0.NS:A.RY:3.TX:300.TY:105.SZ:2";
    // The request goes to the form's default target name with the field in its query. The served
    // page must then carry that value in the field's VALUE.
    Reply r = get(quint16(url.port()), "/your_webpage_here.html?" + symbol + "=19");
    QCOMPARE(r.status, 200);
    // Only the first 200 characters are compared, because further on the served body differs where
    // the written value was put into the field.
    QVERIFY(r.body.startsWith(window.pageText().left(200).toLatin1()));
    QVERIFY(!r.body.contains("OrvaneWeb"));
    QVERIFY(r.body.contains(QByteArray("<INPUT TYPE=\"text\" NAME=\"" + symbol + "\" VALUE=\"19\">")));

    // A new page is served on the same address, and the values written stay.
    host.verified.append(QStringLiteral("Hall\\Meter\\nvoPower"));
    // Regenerating with a second NV and triggering again reuses the running server: the whole URL,
    // port included, stays the same.
    window.generateHTML();
    action->trigger();
    QCOMPARE(window.browserPreview().url(), url);
    QTRY_VERIFY_WITH_TIMEOUT(shownStatus(window).endsWith(QStringLiteral("open in the browser.")), 15000);
    // This time the request is to webpage.html with no query. The new NV is there, and the 19
    // written earlier is still in its field.
    r = get(quint16(url.port()), "/webpage.html");
    QVERIFY(r.body.contains("Hall\\Meter\\nvoPower"));
    QVERIFY(r.body.contains("VALUE=\"19\""));
    QVERIFY(boxes.messages.empty());
}

// Each row gives the command (where %1 becomes the scripts folder), the page wait passed to
// setWaits, the start of the expected warning, and the status text that follows the address.
void TestBrowserPreview::tellsWhenTheBrowserFails_data() {
    QTest::addColumn<QByteArray>("browser");
    QTest::addColumn<int>("pageWaitMs");
    QTest::addColumn<QString>("told"); // empty: nothing to tell
    QTest::addColumn<QString>("state");
    // The program does not exist, so starting it fails at once and the 10 second wait never comes
    // into play.
    QTest::newRow("cannot be started") << QByteArray("/nonexistent/browser --new-window") << 10000
                                       << "The browser could not be started.\n/nonexistent/browser: "
                                       << "the browser could not be started: open the address by hand.";
    // Chromium run by root without --no-sandbox says why on its error output and ends.
    QTest::newRow("ends without the page") << QByteArray("%1/refuses") << 10000
                                           << "The browser ended without opening the page.\nIt "
                                              "said:\nRunning as root without --no-sandbox is not "
                                              "supported."
                                           << "the browser did not open it: open the address by hand.";
    // The script sleeps for 3 seconds, longer than the 300 ms wait, so the window stops waiting
    // first. 300 ms is written in the message as 0.3 seconds.
    QTest::newRow("never asks for the page")
        << QByteArray("%1/waits") << 300 << "The browser has not asked for the page after 0.3 seconds."
        << "the browser has not asked for it yet.";
    // The first command cannot start, so the second, curl, runs and requests the page. No message
    // box appears and the page is reported open. The row exists only when curl is installed.
    if (haveFetcher())
        QTest::newRow("the next one opens it") << QByteArray("/nonexistent/browser:curl -s -o /dev/null")
                                               << 10000 << QString() << "the page is open in the browser.";
}

// Whatever became of the browser, the address is in the status bar to copy, and in the message
// to open by hand; the page is served all the same, and a late request shows it open.
void TestBrowserPreview::tellsWhenTheBrowserFails() {
    // The rows run the same steps: build a window, start the preview, poll the status, then check
    // the warning, the copy button, the layout and a late request.
    QFETCH(QByteArray, browser);
    QFETCH(int, pageWaitMs);
    QFETCH(QString, told);
    QFETCH(QString, state);
    FixtureNetwork fixture(webpageTestData(QStringLiteral("check-network.json")), QStringLiteral("Plant"));
    Host host(fixture);
    host.verified = {QStringLiteral("Hall\\Meter\\nvoPower")};
    fHTMLOutput window(host);
    window.generateHTML();
    // The page wait comes from the row, so the never-asks row gives up after 300 ms instead of a
    // long wait.
    window.browserPreview().setWaits(pageWaitMs, 200);

    // Browsers that refuse to run, and that run without ever asking for the page.
    QTemporaryDir scripts;
    // Writes a shell script with its interpreter line and makes it executable by the owner. It
    // gives false when any step fails, so the QVERIFY below ends the case.
    const auto script = [&scripts](const char* name, const QByteArray& text) {
        QFile file(scripts.filePath(QLatin1String(name)));
        return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + text) > 0 &&
               file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // Writes its complaint on the error output and exits with 1; the expected warning quotes that
    // output after "It said:".
    QVERIFY(script("refuses", "echo 'Running as root without --no-sandbox is not supported.' >&2\nexit 1\n"));
    // Runs for 3 seconds without ever requesting the page.
    QVERIFY(script("waits", "sleep 3\n"));
    // Only the rows that use the scripts contain %1; the other commands are left unchanged.
    browser.replace("%1", QFile::encodeName(scripts.path()));

    services::TestHooks boxes;
    const Browser command(browser);
    window.findChild<QAction*>(QStringLiteral("mnuPreviewInBrowser"))->trigger();
    const QUrl url = window.browserPreview().url();
    // Right after the trigger the status already shows the address, before the outcome is known.
    QVERIFY(shownStatus(window).startsWith(QStringLiteral("Preview at %1: ").arg(url.toString())));
    QTRY_COMPARE_WITH_TIMEOUT(shownStatus(window),
                              QStringLiteral("Preview at %1: %2").arg(url.toString(), state), 15000);
    // A row with no expected warning has nothing more to check once the final status is reached.
    if (told.isEmpty()) {
        QVERIFY(boxes.messages.empty());
        return;
    }
    // Exactly one warning per failure; the late request at the end must not add a second one.
    QCOMPARE(boxes.messages.size(), size_t(1));
    const services::MessageRecord& box = boxes.messages.front();
    QCOMPARE(box.icon, services::Icon::Warning);
    QVERIFY2(box.text.startsWith(told), qPrintable(box.text));
    // The warning also carries the address, so the page can be opened by hand.
    QVERIFY2(box.text.contains(QStringLiteral("Open this address in a browser by hand:\n") + url.toString()),
             qPrintable(box.text));

    // The copy button puts exactly the preview address on the clipboard.
    window.findChild<QPushButton*>(QStringLiteral("cmdCopyPreviewAddress"))->click();
    QCOMPARE(services::clipboardText(), url.toString());
    // The status bar lies below the buttons.
    const auto* bar = window.findChild<QStatusBar*>(QStringLiteral("barPreview"));
    // A QRect's bottom is its top plus its height minus one, so a bottom of height - 1 means the
    // bar reaches the window's last pixel row.
    QCOMPARE(bar->geometry().bottom(), window.height() - 1);
    QVERIFY(bar->geometry().top() >
            window.findChild<QPushButton*>(QStringLiteral("cmdExit"))->geometry().bottom());

    // A request made by hand after the failure is still served, and it turns the status into the
    // open state.
    QCOMPARE(get(quint16(url.port()), "/webpage.html").status, 200);
    // Polled with the default timeout because the status changes only after the request has been
    // handled.
    QTRY_VERIFY(shownStatus(window).endsWith(QStringLiteral("the page is open in the browser.")));
    QCOMPARE(boxes.messages.size(), size_t(1));
}

QTEST_MAIN(TestBrowserPreview)
#include "tst_browserpreview.moc"
