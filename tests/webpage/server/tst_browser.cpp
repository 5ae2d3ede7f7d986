// The preview end to end in a real browser: headless chromium loads a served formatted page, a
// field is filled and the form submitted through the DevTools protocol, and the page that comes
// back holds the written value in the field and in a cell that shows the same NV. A screenshot
// of the served page is saved beside the test (served-page.png).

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

namespace {

const QString setpointName = QStringLiteral("Hall\\Controller\\nviSetpoint");
const QString setpointSymbol =
    QStringLiteral("NVE_AS:SN.DM:0.SU:1.NO:12.ST:UR.PR:0.AU:0.SY:0.NI:0.NS:A.RY:3.TX:300.TY:105.SZ:2");

} // namespace

using devtools::DevTools;
using devtools::Process;
using devtools::WritableOnExit;

class TestBrowser : public QObject {
    Q_OBJECT
private slots:
    void formRoundTripInChromium();
};

void TestBrowser::formRoundTripInChromium() {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        QSKIP("chromium is not installed (tools/setup.sh installs it)");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const WritableOnExit profileCleanup{dir.filePath(QStringLiteral("profile"))};
    const QString database = importFixture(dir, webpageTestData(QStringLiteral("check-network.json")));

    // A formatted page that writes the setpoint and shows the power; then a row that shows the
    // setpoint too, as a page made by hand may.
    const QString pagePath = dir.filePath(QStringLiteral("page.html"));
    QProcess generate;
    generate.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
                   {"--database", database, "--network", "Plant", "--nv",
                    "Hall\\Controller\\Thermostat\\nviSetpoint", "--nv", "Hall\\Meter\\nvoPower", "--output",
                    pagePath});
    QVERIFY(generate.waitForFinished(60000));
    QCOMPARE(generate.exitCode(), 0);
    QFile file(pagePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString page = QString::fromLatin1(file.readAll());
    file.close();
    const QString shownRow =
        QStringLiteral("\t\t\t<TR>\r\n\t\t\t\t<TD width=33% align=center>%1</TD>\r\n\t\t\t\t<TD width=33% "
                       "align=center>temp_p</TD>\r\n"
                       "\t\t\t\t<TD width=33% align=center><OrvaneWeb FUNC=ShowValue "
                       "SYMBOL=%2></OrvaneWeb></TD>\r\n\t\t\t</TR>\r\n")
            .arg(setpointName, setpointSymbol);
    const qsizetype tableEnd = page.indexOf(QStringLiteral("\t\t</TABLE><BR>"));
    QVERIFY(tableEnd > 0);
    page.insert(tableEnd, shownRow);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(page.toLatin1());
    file.close();

    Process serve;
    serve.process.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"), {"serve", "--once", "120", pagePath});
    QVERIFY(serve.process.waitForReadyRead(10000));
    const QUrl pageUrl(QString::fromUtf8(serve.process.readLine()).trimmed().section(u' ', 1));
    QCOMPARE(pageUrl.host(), QStringLiteral("127.0.0.1"));

    // The machine has no network but loopback: everything that would reach out is switched off.
    Process browser;
    browser.process.start(chromium,
                          {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                           "--disable-background-networking", "--disable-component-update", "--disable-sync",
                           "--user-data-dir=" + dir.filePath(QStringLiteral("profile")),
                           "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                           "--window-size=900,700", pageUrl.toString()});
    QByteArray browserLog;
    static const QRegularExpression listening(
        QStringLiteral("DevTools listening on ws://127\\.0\\.0\\.1:(\\d+)/"));
    quint16 devToolsPort = 0;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     browserLog += browser.process.readAllStandardError();
                     const auto match = listening.match(QString::fromUtf8(browserLog));
                     devToolsPort = match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
                     return devToolsPort != 0 || browser.process.state() == QProcess::NotRunning;
                 },
                 60000) &&
                 devToolsPort != 0,
             browserLog.right(2000).constData());

    // The page's own target.
    QUrl target;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QJsonArray targets = QJsonDocument::fromJson(get(devToolsPort, "/json/list").body).array();
            for (const QJsonValue& t : targets) {
                if (t[u"type"].toString() == u"page" && t[u"url"].toString().startsWith(pageUrl.toString())) {
                    target = QUrl(t[u"webSocketDebuggerUrl"].toString());
                    // The address is built from the request's Host header, which names no port.
                    target.setPort(devToolsPort);
                }
            }
            return target.isValid();
        },
        30000));
    DevTools tools;
    QVERIFY(tools.open(target));

    const QString field = QStringLiteral("document.querySelector('input[name=\"%1\"]')").arg(setpointSymbol);
    QVERIFY(QTest::qWaitFor(
        [&] { return tools.evaluate(field + u" !== null && document.readyState === 'complete'").toBool(); },
        30000));
    const QJsonObject shot = tools.call(QStringLiteral("Page.captureScreenshot"), {{"format", "png"}});
    QFile png(QStringLiteral("served-page.png"));
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(QByteArray::fromBase64(shot.value(u"result")[u"data"].toString().toLatin1()));
    png.close();
    qInfo("screenshot: %s", qPrintable(QFileInfo(png).absoluteFilePath()));

    // Fill the field and press the page's own Update button.
    const QString written = QStringLiteral("21.5 <b>&</b>");
    QVERIFY(tools
                .evaluate(
                    QStringLiteral("(() => { const f = %1; f.value = %2; "
                                   "document.querySelector('input[type=submit]').click(); return true; })()")
                        .arg(field, QString::fromUtf8(
                                        QJsonDocument(QJsonArray{written}).toJson(QJsonDocument::Compact))
                                        .mid(1)
                                        .chopped(1)))
                .toBool());
    QVERIFY(QTest::qWaitFor(
        [&] {
            return tools
                .evaluate(QStringLiteral("location.search.length > 1 && document.readyState === 'complete'"))
                .toBool();
        },
        30000));

    // Every row as the browser shows it: the name cell and the value cell (a field's value).
    const QJsonArray rows =
        tools
            .evaluate(QStringLiteral(
                "[...document.querySelectorAll('tr')].map(r => [r.cells[0].textContent, "
                "r.cells[2].querySelector('input') ? 'field:' + r.cells[2].querySelector('input').value "
                ": r.cells[2].textContent])"))
            .toArray();
    QStringList setpointCells;
    for (const QJsonValue& row : rows) {
        if (row[0].toString() == setpointName)
            setpointCells << row[1].toString();
    }
    setpointCells.sort();
    QCOMPARE(setpointCells, (QStringList{written, u"field:" + written}));
    QVERIFY(tools.evaluate(QStringLiteral("location.pathname")).toString() == u"/page.html");

    const QJsonObject after = tools.call(QStringLiteral("Page.captureScreenshot"), {{"format", "png"}});
    QFile png2(QStringLiteral("served-page-after-update.png"));
    QVERIFY(png2.open(QIODevice::WriteOnly));
    png2.write(QByteArray::fromBase64(after.value(u"result")[u"data"].toString().toLatin1()));
}

QTEST_GUILESS_MAIN(TestBrowser)
#include "tst_browser.moc"
