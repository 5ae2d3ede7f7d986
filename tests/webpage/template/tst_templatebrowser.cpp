// The shipped responsive template's page in a real browser: headless chromium loads it as the
// device would serve it (every TextField an input field), at a phone's width and a desktop's; the
// page never scrolls sideways, every input has a label with text, and both screenshots are saved
// beside the test (responsive-360.png, responsive-1280.png) to be looked at.

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWebSocket>
#include <QtTest>

#include "devtools.h"
#include "fixturenetwork.h"
#include "httpexchange.h"

using devtools::DevTools;
using devtools::Process;
using devtools::WritableOnExit;

class TestTemplateBrowser : public QObject {
    Q_OBJECT
private slots:
    void responsivePageAtTwoWidths();
};

void TestTemplateBrowser::responsivePageAtTwoWidths() {
    // findExecutable searches PATH.
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        QSKIP("chromium is not installed (tools/setup.sh installs it)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const WritableOnExit profileCleanup{dir.filePath(QStringLiteral("profile"))};
    const QString database = importFixture(dir, webpageTestData(QStringLiteral("check-network.json")));

    // Every NV of the network, the long names and both sections among them.
    QProcess list;
    // The paths of every NV in the network are listed into a file, and then the page is generated
    // from exactly those paths with the responsive template.
    list.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"), {"--database", database, "--network", "Plant", "--list-paths"});
    QVERIFY(list.waitForFinished(60000));
    QFile paths(dir.filePath(QStringLiteral("paths.txt")));
    QVERIFY(paths.open(QIODevice::WriteOnly));
    paths.write(list.readAllStandardOutput());
    paths.close();
    const QString pagePath = dir.filePath(QStringLiteral("page.html"));
    QProcess generate;
    generate.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
                   {"--database", database, "--network", "Plant", "--template", "responsive", "--nv-file",
                    paths.fileName(), "--output", pagePath});
    QVERIFY(generate.waitForFinished(60000));
    // A nonzero exit would leave no page to serve.
    QCOMPARE(generate.exitCode(), 0);

    Process serve;
    serve.process.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"), {"serve", "--once", "120", pagePath});
    QVERIFY(serve.process.waitForReadyRead(10000));
    // The first line the server writes is split on spaces, and its second word is taken as the
    // page's URL.
    const QUrl pageUrl(QString::fromUtf8(serve.process.readLine()).trimmed().section(u' ', 1));

    Process browser;
    // Port 0 lets chromium pick the port for remote debugging. It writes the chosen port on
    // stderr, and that line is read below.
    browser.process.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                                     "--disable-background-networking", "--disable-component-update",
                                     "--disable-sync", "--user-data-dir=" + dir.filePath(QStringLiteral("profile")),
                                     "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                                     "--window-size=1280,900", pageUrl.toString()});
    QByteArray browserLog;
    static const QRegularExpression listening(QStringLiteral("DevTools listening on ws://127\\.0\\.0\\.1:(\\d+)/"));
    quint16 port = 0;
    // The wait ends when the port is found or when chromium has exited. Only a found port passes,
    // and on failure the last 2000 bytes of the log are shown.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     browserLog += browser.process.readAllStandardError();
                     const auto match = listening.match(QString::fromUtf8(browserLog));
                     port = match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
                     return port != 0 || browser.process.state() == QProcess::NotRunning;
                 },
                 60000) &&
                 port != 0,
             browserLog.right(2000).constData());
    QUrl target;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Each poll fetches /json/list and keeps the page target whose URL starts with the
            // served page. The port is set on its websocket URL so the connection goes to the port
            // that was found.
            for (const QJsonValue& t : QJsonDocument::fromJson(get(port, "/json/list").body).array()) {
                if (t[u"type"].toString() == u"page" && t[u"url"].toString().startsWith(pageUrl.toString())) {
                    target = QUrl(t[u"webSocketDebuggerUrl"].toString());
                    target.setPort(port);
                }
            }
            return target.isValid();
        },
        30000));
    DevTools tools;
    QVERIFY(tools.open(target));
    // Measuring before the page has finished loading would see an incomplete layout.
    QVERIFY(QTest::qWaitFor([&] { return tools.evaluate(QStringLiteral("document.readyState === 'complete'")).toBool(); },
                            30000));

    for (const int width : {360, 1280}) {
        // Widths under 600 are emulated as a mobile device, so 360 stands for a phone and 1280 for
        // a desktop.
        tools.call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                   {{"width", width}, {"height", 800}, {"deviceScaleFactor", 1}, {"mobile", width < 600}});
        // The numbers below are read only once the new width has taken effect.
        QVERIFY(QTest::qWaitFor(
            [&] { return tools.evaluate(QStringLiteral("window.innerWidth")).toInt() == width; },
            10000));
        // Six numbers in order: scroll width, client width, count of text inputs, count of those
        // with no label or an empty label, the page's lang, and the number of th elements with a
        // scope.
        const QJsonArray facts =
            tools
                .evaluate(QStringLiteral(
                    "(() => { const fields = [...document.querySelectorAll('input[type=text]')];"
                    " return [document.documentElement.scrollWidth, document.documentElement.clientWidth,"
                    " fields.length, fields.filter(f => !f.labels.length || !f.labels[0].textContent.trim()).length,"
                    " document.documentElement.lang, document.querySelectorAll('th[scope]').length]; })()"))
                .toArray();
        QVERIFY2(facts.size() == 6, qPrintable(QString::number(width)));
        // A scroll width larger than the client width means the page scrolls sideways.
        QVERIFY2(facts[0].toInt() <= facts[1].toInt(), qPrintable(QStringLiteral("scrolls sideways at %1 px").arg(width)));
        QVERIFY(facts[2].toInt() > 0);
        QCOMPARE(facts[3].toInt(), 0); // no input without a label
        QCOMPARE(facts[4].toString(), QStringLiteral("en"));
        QVERIFY(facts[5].toInt() > 6);
        const QJsonObject shot = tools.call(QStringLiteral("Page.captureScreenshot"), {{"format", "png"}});
        // A relative name, so each screenshot lands in the working directory the test runs in.
        QFile png(QStringLiteral("responsive-%1.png").arg(width));
        QVERIFY(png.open(QIODevice::WriteOnly));
        // The screenshot comes back base64-encoded under result.data.
        png.write(QByteArray::fromBase64(shot.value(u"result")[u"data"].toString().toLatin1()));
        qInfo("screenshot: %s", qPrintable(QFileInfo(png).absoluteFilePath()));
    }
}

QTEST_GUILESS_MAIN(TestTemplateBrowser)
#include "tst_templatebrowser.moc"
