// "Preview in browser" in the output window's page list: the generated page is served on
// 127.0.0.1 and the browser is asked to open it (through the hook: no browser opens here).

#include <QAction>
#include <QListWidget>
#include <QtTest>

#include <services.h>

#include "browserpreview.h"
#include "fhtmloutput.h"
#include "fixturenetwork.h"
#include "httpexchange.h"
#include "outputwindowhost.h"

namespace {

// Host answers the output window's queries from the fixture and from fixed values: both the
// elsewhere and the formatted options read as selected, and the bar, event, verification and exit
// calls do nothing.
class Host : public OutputWindowHost {
public:
    explicit Host(FixtureNetwork& fixture)
        : m_fixture(fixture) {}
    objectserver::ObjectServer& objectServer() override { return *m_fixture.server; }
    QString currentNetworkName() const override { return m_fixture.network; }
    bool elsewhereSelected() const override { return true; }
    bool formattedSelected() const override { return true; }
    QStringList verifiedNVs() const override { return verified; }
    void setGenerationBar(GenerationBar, int) override {}
    void processEvents() override {}
    void returnToVerification() override {}
    void requestExit() override {}

    // The paths the window gets from verifiedNVs(); a test sets them before generateHTML() and may
    // append to them between two generations.
    QStringList verified;

private:
    // Held by reference, so the fixture must outlive the Host.
    FixtureNetwork& m_fixture;
};

} // namespace

class TestBrowserPreview : public QObject {
    Q_OBJECT
private slots:
    void servesTheGeneratedPage();
    void tellsWhenNoBrowserOpens();
};

// The context menu must hold exactly the one action, and triggering it must ask to open one
// loopback URL whose server answers form submissions with the page filled in.
void TestBrowserPreview::servesTheGeneratedPage() {
    FixtureNetwork fixture(webpageTestData(QStringLiteral("check-network.json")), QStringLiteral("Plant"));
    Host host(fixture);
    host.verified = {QStringLiteral("Hall\\Controller\\Thermostat\\nviSetpoint")};
    fHTMLOutput window(host);
    window.generateHTML();

    // Looked up by object name as a QListView, so a QListWidget also matches.
    auto* list = window.findChild<QListView*>(QStringLiteral("txtHTMLOutput"));
    QVERIFY(list);
    QCOMPARE(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    auto* action = list->findChild<QAction*>(QStringLiteral("mnuPreviewInBrowser"));
    QVERIFY(action);
    QCOMPARE(list->actions(), QList<QAction*>{action});
    QCOMPARE(action->text(), QStringLiteral("Preview in browser"));

    // While this object exists, each URL the action asks to open is recorded in opened.
    webpage::BrowserHooks browser;
    action->trigger();
    QCOMPARE(browser.opened.size(), size_t(1));
    const QUrl url = browser.opened.front();
    QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(url.path(), QStringLiteral("/webpage.html"));

    const QByteArray symbol =
        "NVE_AS:SN.DM:0.SU:1.NO:12.ST:UR.PR:0.AU:0.SY:0.NI:0.NS:A.RY:3.TX:300.TY:105.SZ:2";
    // Submits the form as a browser would: the symbol is the query key and 19 is its value.
    Reply r = get(quint16(url.port()), "/your_webpage_here.html?" + symbol + "=19");
    QCOMPARE(r.status, 200);
    // Only a prefix is compared, because further on the served page swaps each tag for an input
    // field that carries the written value.
    QVERIFY(r.body.startsWith(window.pageText().left(200).toLatin1()));
    QVERIFY(!r.body.contains("OrvaneWeb"));
    QVERIFY(r.body.contains(QByteArray("<INPUT TYPE=\"text\" NAME=\"" + symbol + "\" VALUE=\"19\">")));

    // A new page is served on the same address, and the values written stay.
    host.verified.append(QStringLiteral("Hall\\Meter\\nvoPower"));
    window.generateHTML();
    action->trigger();
    QCOMPARE(browser.opened.size(), size_t(2));
    // The second trigger gives the same URL, so the new page is served at the address already
    // open.
    QCOMPARE(browser.opened.back(), url);
    r = get(quint16(url.port()), "/webpage.html");
    QVERIFY(r.body.contains("Hall\\Meter\\nvoPower"));
    // The value 19 written before regeneration is still filled in.
    QVERIFY(r.body.contains("VALUE=\"19\""));
}

void TestBrowserPreview::tellsWhenNoBrowserOpens() {
    FixtureNetwork fixture(webpageTestData(QStringLiteral("check-network.json")), QStringLiteral("Plant"));
    Host host(fixture);
    host.verified = {QStringLiteral("Hall\\Meter\\nvoPower")};
    fHTMLOutput window(host);
    window.generateHTML();

    // Message boxes are recorded in messages instead of being shown.
    services::TestHooks boxes;
    webpage::BrowserHooks browser;
    // The hook reports that no browser opened.
    browser.answer = false;
    window.findChild<QAction*>(QStringLiteral("mnuPreviewInBrowser"))->trigger();
    QCOMPARE(boxes.messages.size(), size_t(1));
    QCOMPARE(boxes.messages.front().icon, services::Icon::Warning);
    // The warning quotes the URL, so the user can open the page by hand.
    QVERIFY(boxes.messages.front().text.contains(browser.opened.front().toString()));
    // The page is served all the same, for the user to open by hand.
    QCOMPARE(get(quint16(browser.opened.front().port()), "/webpage.html").status, 200);
}

QTEST_MAIN(TestBrowserPreview)
#include "tst_browserpreview.moc"
