// The output window on the offscreen platform: generation from the object server, Save As, Copy,
// Back, Exit and the layout, with the desktop reached through the service hooks.

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QtTest>

#include <networkgenerator.h>
#include <services.h>
#include <twips.h>

#include "fhtmloutput.h"
#include "fixturenetwork.h"
#include "outputwindowhost.h"
#include "pagefile.h"
#include "sendtodevice.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using Bar = OutputWindowHost::GenerationBar;

namespace {

// Tests the HTML output window: generating a page from the fixture network's verified NVs, and
// Save As with its rules for names, character set, links, file modes and failed writes. It also
// covers Copy, Back, Exit, the layout in twips, sideways scrolling, the busy pointer during long
// work, and Send to Device. FakeHost stands in for the window's host: it answers with public
// fields that each case sets, and it records progress values, returns and exit requests. init
// builds a fresh fixture network and service hooks before every case. Save As takes its file names
// in order from m_hooks->fileNames, where nullopt stands for a cancelled dialog.
class FakeHost : public OutputWindowHost {
public:
    // The network name is copied from the fixture so that a case can change it, as
    // fatalFailuresEndTheProgram does with a name the server lacks.
    explicit FakeHost(FixtureNetwork& fixture)
        : network(fixture.network)
        , m_fixture(fixture) {}

    objectserver::ObjectServer& objectServer() override { return *m_fixture.server; }
    QString currentNetworkName() const override { return network; }
    bool elsewhereSelected() const override { return elsewhere; }
    bool formattedSelected() const override { return formatted; }
    QStringList verifiedNVs() const override { return verified; }
    QString templateSelected() const override { return templateFile; }
    // Keeps the last value given for each bar; after generation each of the four is expected at
    // 100.
    void setGenerationBar(GenerationBar bar, int value) override { bars[bar] = value; }
    void returnToVerification() override { ++returns; }
    void requestExit() override { ++exitRequests; }
    // Hands nvPaths to the window unchanged. With nullopt, Send to Device reports that the network
    // cannot be read.
    std::optional<QStringList> elsewhereNvPaths() override { return nvPaths; }

    QString network;
    bool elsewhere = true;
    bool formatted = true;
    // In the verified list's order.
    QStringList verified{QStringLiteral("Site\\Plain\\nviBare"), QStringLiteral("Site\\Plain\\nviOdd"),
                         QStringLiteral("Site\\Plain\\nviTempé"),
                         QStringLiteral("Site\\Wing\\Controller\\[All Network Variables]\\nvoTemp"),
                         QStringLiteral("Site\\Wing\\Controller\\Thermostat\\nviSetpoint")};
    // Empty unless a case sets it; the template case sets it to the path of its template file.
    QString templateFile;
    QHash<Bar, int> bars;
    int returns = 0;
    int exitRequests = 0;
    std::optional<QStringList> nvPaths; // nothing: the network cannot be read

private:
    FixtureNetwork& m_fixture;
};

// Reads every row of the list's model in column 0 as display text, which gives the page's lines as
// the model holds them.
QStringList listLines(const fHTMLOutput& window) {
    const auto* list = window.findChild<QListView*>(QStringLiteral("txtHTMLOutput"));
    QStringList lines;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        lines << list->model()->index(i, 0).data().toString();
    return lines;
}

void click(fHTMLOutput& window, const char* button) {
    auto* b = window.findChild<QPushButton*>(QLatin1String(button));
    QVERIFY(b);
    b->click();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as "<missing>", so a comparison fails instead of matching
    // empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestHtmlOutput : public QObject {
    Q_OBJECT
private slots:
    // The window is designed for the small face the wizard gives it; a larger one grows it.
    void initTestCase() {
        QFont compact(QStringLiteral("DejaVu Sans"));
        compact.setPointSizeF(7.5);
        // Set application-wide before any window exists, so every window in the cases lays out
        // with this face.
        QApplication::setFont(compact);
    }
    void init();
    void cleanup();
    void generatesAndSavesPages_data();
    void generatesAndSavesPages();
    void regeneratesFromScratch();
    void saveDialogRemembersPathAndCancelWritesNothing();
    void nameWithoutSuffixGetsHtml_data();
    void nameWithoutSuffixGetsHtml();
    void saveFailuresAreReportedAndKeepTheEarlierFile();
    void saveKeepsLinksAndModesAndLeavesNoTemporaryFile();
    void templatePageIsShownCopiedAndSavedFromItsRecords();
    void latin1Boundary_data();
    void latin1Boundary();
    void copyBackExitAndClose();
    void fatalFailuresEndTheProgram_data();
    void fatalFailuresEndTheProgram();
    void layoutFollowsTheWindow();
    void longLinesScrollSideways();
    void longWorkLetsEventsRunUnderTheBusyPointer();
    void sendToDeviceTakesTheSavedPageChecked();

private:
    std::unique_ptr<FixtureNetwork> m_fixture;
    std::unique_ptr<services::TestHooks> m_hooks;
    QTemporaryDir m_dir;
};

// Each case gets a fresh network and fresh hooks, so file names, messages and exits recorded in
// one case do not reach the next.
void TestHtmlOutput::init() {
    m_fixture = std::make_unique<FixtureNetwork>(webpageTestData(QStringLiteral("fixture-network.json")),
                                                 QStringLiteral("Fixture"));
    m_hooks = std::make_unique<services::TestHooks>();
}

void TestHtmlOutput::cleanup() {
    // Released in the reverse of init's order.
    m_hooks.reset();
    m_fixture.reset();
}

// The saved file is the page plus CRLF. A formatted page already ends with a line end, so its file
// ends with two.
void TestHtmlOutput::generatesAndSavesPages_data() {
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QByteArray>("savedEnd");
    QTest::newRow("raw") << false << "fixture-elsewhere-raw.html" << QByteArray("</HTML>\r\n");
    QTest::newRow("formatted") << true << "fixture-elsewhere-formatted.html" << QByteArray("</HTML>\r\n\r\n");
}

void TestHtmlOutput::generatesAndSavesPages() {
    QFETCH(bool, formatted);
    QFETCH(QString, golden);
    QFETCH(QByteArray, savedEnd);

    FakeHost host(*m_fixture);
    host.formatted = formatted;
    fHTMLOutput window(host);
    window.generateHTML();

    const QByteArray page = webpageTestData(golden);
    // The generated text, as ISO-8859-1 bytes, must equal the golden file exactly.
    QCOMPARE(window.pageText().toLatin1(), page);
    // Joining the rows with CRLF gives the page back. A formatted page's final line end has no row
    // of its own, so it is added back before comparing.
    QString joined = listLines(window).join(QStringLiteral("\r\n"));
    if (formatted)
        joined += QStringLiteral("\r\n");
    QCOMPARE(joined, window.pageText());
    for (Bar bar : {Bar::GetNvInfo, Bar::InputNVs, Bar::OutputNVs, Bar::BuildingStrings})
        QCOMPARE(host.bars.value(bar), 100);

    const QString path = m_dir.filePath(QStringLiteral("floor.html"));
    m_hooks->fileNames.push_back(path);
    click(window, "cmdSaveAs");
    QCOMPARE(m_hooks->messages.size(), size_t(0));
    QByteArray expected = page;
    // Saving rewrites the form's target to the saved file's name. The count of 1 proves that the
    // replaced tag occurs once and that the name appears nowhere else.
    expected.replace("<FORM action=\"your_webpage_here.html\" method=\"get\">",
                     "<FORM action=\"floor.html\" method=\"get\">");
    QCOMPARE(expected.count("floor.html"), 1);
    // The file holds the page with the new target, followed by one CRLF.
    QCOMPARE(readFile(path), expected + "\r\n");
    QVERIFY(readFile(path).endsWith(savedEnd));
    QCOMPARE(window.pageText().toLatin1(), page); // the window keeps the form target
}

void TestHtmlOutput::regeneratesFromScratch() {
    FakeHost host(*m_fixture);
    fHTMLOutput window(host);
    window.generateHTML();
    const int formattedLines = int(listLines(window).size());

    host.formatted = false;
    host.verified = {QStringLiteral("Site\\Plain\\nvoFlow")};
    window.generateHTML();
    // A raw page with the single NV comes to 4 + 2 + 3 + 4 = 13 rows, fewer than the formatted
    // page with five NVs. This shows the old rows were cleared rather than added to.
    QCOMPARE(listLines(window).size(), 4 + 2 + 3 + 4);
    QVERIFY(formattedLines > 4 + 2 + 3 + 4);
    QVERIFY(
        window.pageText().contains(u"SYMBOL=NVE_AS:SN.DM:0.SU:1.NO:3.ST:AK.PR:1.AU:0.SY:1.NI:7.NS:FFFF."));
    // A raw page ends with its closing tag and no line end.
    QVERIFY(window.pageText().endsWith(u"</FORM>\r\n</BODY>\r\n</HTML>"));
}

void TestHtmlOutput::saveDialogRemembersPathAndCancelWritesNothing() {
    FakeHost host(*m_fixture);
    fHTMLOutput window(host);
    window.generateHTML();

    const QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.html"));
    // The first dialog answers with first.html; the second is cancelled.
    m_hooks->fileNames = {first, std::nullopt};
    click(window, "cmdSaveAs");
    click(window, "cmdSaveAs");

    QCOMPARE(m_hooks->saveRequests.size(), size_t(2));
    QCOMPARE(m_hooks->saveRequests[0].title, QStringLiteral("Save As..."));
    // The first dialog proposes webpage.html with the *.html filter; the second proposes the path
    // chosen the first time.
    QCOMPARE(m_hooks->saveRequests[0].fileName, QStringLiteral("webpage.html"));
    QCOMPARE(m_hooks->saveRequests[0].filter, QStringLiteral("*.html"));
    QCOMPARE(m_hooks->saveRequests[1].fileName, first);
    // Only first.html is in the folder, so the cancelled dialog wrote nothing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("first.html")});
    QCOMPARE(m_hooks->messages.size(), size_t(0));
}

void TestHtmlOutput::nameWithoutSuffixGetsHtml_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << "lobby"
                               << "lobby.html";
    // The suffix check looks at the file name only, so the dot in "site.v2" does not count and
    // ".html" is still added.
    QTest::newRow("a point in the folder only") << "site.v2/lobby"
                                                << "site.v2/lobby.html";
    QTest::newRow("a suffix of its own") << "lobby.htm"
                                         << "lobby.htm";
}

// The device and the browser know a page by its suffix.
void TestHtmlOutput::nameWithoutSuffixGetsHtml() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    FakeHost host(*m_fixture);
    fHTMLOutput window(host);
    window.generateHTML();
    const QTemporaryDir dir;
    // The folder must exist or the save in the second row would fail for another reason.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("site.v2")));
    // The second Save As is cancelled; it is there only so that its dialog shows the path
    // remembered from the first.
    m_hooks->fileNames = {dir.filePath(chosen), std::nullopt};
    click(window, "cmdSaveAs");
    click(window, "cmdSaveAs");

    // A name without a suffix must not be created as given; only the name with ".html" added is
    // written.
    QVERIFY(!QFile::exists(dir.filePath(chosen)) || chosen == written);
    const QString name = QFileInfo(written).fileName();
    QVERIFY(readFile(dir.filePath(written))
                .contains(QByteArray("<FORM action=\"" + name.toLatin1() + "\" method=\"get\">")));
    // The remembered path is the one with the suffix added, not the one typed.
    QCOMPARE(m_hooks->saveRequests.at(1).fileName, dir.filePath(written));
    QCOMPARE(m_hooks->messages.size(), size_t(0));
}

void TestHtmlOutput::saveFailuresAreReportedAndKeepTheEarlierFile() {
    FakeHost host(*m_fixture);
    fHTMLOutput window(host);
    window.generateHTML();

    // The folder does not exist, so the file cannot be opened. The error box names the path and
    // nothing is created.
    const QString missingFolder = m_dir.filePath(QStringLiteral("no-such-folder/page.html"));
    m_hooks->fileNames.push_back(missingFolder);
    click(window, "cmdSaveAs");
    QCOMPARE(m_hooks->messages.size(), size_t(1));
    const services::MessageRecord& box = m_hooks->messages[0];
    QCOMPARE(box.title, QStringLiteral("Orvane Sketra Utility"));
    QCOMPARE(box.icon, services::Icon::Error);
    QVERIFY2(box.text.contains(missingFolder), qPrintable(box.text));
    QVERIFY(!QFile::exists(missingFolder));

    // The form posts back to the file by name, so the name must fit the page's character set too.
    const QString foreignName = m_dir.filePath(QStringLiteral("Čas.html"));
    m_hooks->fileNames.push_back(foreignName);
    click(window, "cmdSaveAs");
    QCOMPARE(m_hooks->messages.size(), size_t(2));
    // The refusal quotes the bare file name, not the whole path.
    QVERIFY2(m_hooks->messages[1].text.contains(u"file name \"Čas.html\""),
             qPrintable(m_hooks->messages[1].text));
    QVERIFY(!QFile::exists(foreignName));

    // A name ISO-8859-1 cannot carry: the NV is named and the earlier file stays.
    const QString earlier = m_dir.filePath(QStringLiteral("earlier.html"));
    {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier page");
    }
    // The page shows the new NV, but saving it is refused: the message names the NV and the code
    // point, and the earlier file keeps its content.
    host.verified << QStringLiteral("Site\\Plain\\nvoČas");
    window.generateHTML();
    QVERIFY(window.pageText().contains(u"nvoČas"));
    m_hooks->fileNames.push_back(earlier);
    click(window, "cmdSaveAs");
    QCOMPARE(m_hooks->messages.size(), size_t(3));
    QVERIFY2(m_hooks->messages[2].text.contains(u"Site\\Plain\\nvoČas"),
             qPrintable(m_hooks->messages[2].text));
    QVERIFY(m_hooks->messages[2].text.contains(u"U+010C"));
    QCOMPARE(readFile(earlier), QByteArray("earlier page"));
}

// Save As writes through a link (one whose target does not exist yet too) and leaves the link;
// it keeps a file's mode; a save that fails half way (the file size limit, a real refusal of the
// system's that even root meets) leaves the earlier file and nothing else in the folder.
void TestHtmlOutput::saveKeepsLinksAndModesAndLeavesNoTemporaryFile() {
    FakeHost host(*m_fixture);
    fHTMLOutput window(host);
    window.generateHTML();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Builds the expected bytes for a save under a given name: the page with the form target
    // replaced by that name, plus CRLF. The name is the link's own, not its target's.
    const auto expected = [&](const char* title) -> QByteArray {
        QByteArray page = window.pageText().toLatin1();
        page.replace("your_webpage_here.html", title);
        return page + "\r\n";
    };
    const auto save = [&](const QString& path) {
        m_hooks->fileNames.push_back(path);
        click(window, "cmdSaveAs");
    };

    const QString target = dir.filePath(QStringLiteral("target.html"));
    const QString link = dir.filePath(QStringLiteral("link.html"));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier page");
    }
    // A relative link target is resolved in the link's folder, so link.html points to target.html
    // beside it.
    QVERIFY(QFile::link(QStringLiteral("target.html"), link));
    save(link);
    // The link is still a link to target.html, and the new page was written into the target.
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(readFile(target), expected("link.html"));

    const QString dangling = dir.filePath(QStringLiteral("dangling.html"));
    const QString made = dir.filePath(QStringLiteral("made.html"));
    // The link points to a file that does not exist yet; saving through it creates made.html and
    // leaves the link in place.
    QVERIFY(QFile::link(QStringLiteral("made.html"), dangling));
    save(dangling);
    QVERIFY(QFileInfo(dangling).isSymLink());
    QCOMPARE(readFile(made), expected("dangling.html"));

    const QString secret = dir.filePath(QStringLiteral("secret.html"));
    {
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The file is made readable and writable by its owner only, to check that a save keeps the
    // mode.
    QVERIFY(::chmod(QFile::encodeName(secret).constData(), 0600) == 0);
    save(secret);
    QCOMPARE(readFile(secret), expected("secret.html"));
    struct stat status = {};
    QVERIFY(::stat(QFile::encodeName(secret).constData(), &status) == 0);
    // The 07777 mask keeps the permission bits together with the setuid, setgid and sticky bits,
    // so the whole mode must still be 0600.
    QCOMPARE(status.st_mode & 07777, mode_t(0600));
    QCOMPARE(m_hooks->messages.size(), size_t(0));

    // Files may grow to 1 KiB only, and the signal that limit sends is ignored, so the write fails.
    const QString earlier = dir.filePath(QStringLiteral("earlier.html"));
    {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier page");
    }
    // Hidden and system entries are listed too, so a leftover temporary file would show in the
    // comparison at the end.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    // The page must be larger than the 1024 byte limit or the write would not fail.
    QVERIFY(window.pageText().size() > 1024);
    rlimit limit = {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &limit) == 0);
    // Only the soft limit is lowered and the hard limit is kept, so the original can be set back
    // below.
    const rlimit small{1024, limit.rlim_max};
    // Ignoring SIGXFSZ keeps the process alive and makes the write fail with "File too large",
    // which the message then quotes.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // The limit and the signal are restored before any check, because a failed QCOMPARE returns
    // from the case and would leave the file limit in force.
    save(earlier);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(m_hooks->messages.size(), size_t(1));
    QVERIFY2(m_hooks->messages[0].text.contains(u"File too large"), qPrintable(m_hooks->messages[0].text));
    QCOMPARE(readFile(earlier), QByteArray("earlier page"));
    // The folder lists the same entries as before, so no temporary file was left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), before);
}

// A template page is kept as its NVs' records: the list's lines, the clipboard and Save As each
// make its text again, the same bytes every time; a save that fails half way keeps the earlier
// file and leaves nothing else behind, as for a built-in page.
void TestHtmlOutput::templatePageIsShownCopiedAndSavedFromItsRecords() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeHost host(*m_fixture);
    // The template sits in the case's folder so that the failed save at the end can target the
    // template file itself.
    host.templateFile = dir.filePath(QStringLiteral("rows.html"));
    {
        QFile file(host.templateFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Long enough to pass the file size limit below, a row over two lines, and a last line
        // without its line end.
        file.write("<title>{{network}}</title>\n<!-- " + QByteArray(1100, 'x') +
                   " -->\n{{#nvs}}\n<p>{{name}}\n{{nameComment}}{{tag}}</p>\n{{/nvs}}\nend");
    }
    fHTMLOutput window(host);
    // generateHTML reports success here, and the template raises no message.
    QVERIFY(window.generateHTML());
    QVERIFY(m_hooks->messages.empty());
    const QString page = window.pageText();
    QVERIFY2(page.startsWith(u"<title>Fixture</title>\r\n<!-- xxx"), qPrintable(page.left(100)));
    // Each NV row starts on its own line with the name, é included since it fits ISO-8859-1, and
    // continues with the comment on the next line.
    QVERIFY(page.contains(u"\r\n<p>nviTemp\xe9\r\n<!--NV:"));
    // The template's last line has no line end, so the page ends with "end" and no CRLF.
    QVERIFY(page.endsWith(u"</OrvaneWeb></p>\r\nend"));
    QStringList lines = page.split(QStringLiteral("\r\n"));
    QCOMPARE(listLines(window), lines);
    // Two opening lines, two lines per NV and the final "end": with five NVs that is 2 + 10 + 1 =
    // 13 lines.
    QCOMPARE(lines.size(), 2 + 2 * host.verified.size() + 1);

    window.cmdCopyToClipboard_Click();
    QCOMPARE(services::clipboardText(), page);

    const QString saved = dir.filePath(QStringLiteral("saved.html"));
    m_hooks->fileNames.push_back(saved);
    click(window, "cmdSaveAs");
    QCOMPARE(m_hooks->messages.size(), size_t(0));
    // Unlike a built-in page, a template page is saved byte for byte, with no CRLF appended.
    QCOMPARE(readFile(saved), page.toLatin1());
    // Save As with no preview leaves the status bar hidden.
    QVERIFY(window.findChild<QStatusBar*>(QStringLiteral("barPreview"))->isHidden());

    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    rlimit limit = {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &limit) == 0);
    const rlimit small{1024, limit.rlim_max};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // The save targets the template file, which is over 1024 bytes, so it fails under the limit.
    m_hooks->fileNames.push_back(host.templateFile);
    click(window, "cmdSaveAs");
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(m_hooks->messages.size(), size_t(1));
    QCOMPARE(
        m_hooks->messages[0].text,
        QStringLiteral("The page could not be saved to \"%1\":\nFile too large\n\nAny earlier file of that "
                       "name is unchanged.")
            .arg(host.templateFile));
    // The template file still has its original content after the failed save.
    QVERIFY(readFile(host.templateFile).startsWith("<title>{{network}}</title>"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), before);
}

void TestHtmlOutput::latin1Boundary_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("saved");
    // U+00FF is saved as the single byte 0xFF; U+0100 is refused.
    QTest::newRow("U+00FF, the last character ISO-8859-1 holds") << "Site\\Plain\\nvoLevelÿ" << true;
    QTest::newRow("U+0100, the first it cannot hold") << "Site\\Plain\\nvoLevelĀ" << false;
}

void TestHtmlOutput::latin1Boundary() {
    QFETCH(QString, path);
    QFETCH(bool, saved);
    FakeHost host(*m_fixture);
    host.formatted = false;
    host.verified = {path};
    fHTMLOutput window(host);
    window.generateHTML();

    const QString file = m_dir.filePath(QStringLiteral("boundary.html"));
    // m_dir lasts for the whole test run and both rows use the same name, so a file from the first
    // row would hide a missing write in the second.
    QFile::remove(file);
    m_hooks->fileNames.push_back(file);
    click(window, "cmdSaveAs");
    if (saved) {
        QCOMPARE(m_hooks->messages.size(), size_t(0));
        // ÿ is written as the single byte 0xFF between the two BR tags.
        QVERIFY(readFile(file).contains(QByteArray("<BR>nvoLevel\xFF<BR>")));
        return;
    }
    // A refused save names both the code point and the NV's path, and creates no file.
    QCOMPARE(m_hooks->messages.size(), size_t(1));
    QVERIFY2(m_hooks->messages[0].text.contains(u"U+0100"), qPrintable(m_hooks->messages[0].text));
    QVERIFY2(m_hooks->messages[0].text.contains(path), qPrintable(m_hooks->messages[0].text));
    QVERIFY(!QFile::exists(file));
}

void TestHtmlOutput::copyBackExitAndClose() {
    FakeHost host(*m_fixture);
    fHTMLOutput window(host);
    window.generateHTML();
    window.show();

    click(window, "cmdCopyToClipboard");
    const QString copied = window.pageText();
    QCOMPARE(services::clipboardText(), copied);
    // The clipboard holds the page with the default form target, not the name of a saved file.
    QVERIFY(services::clipboardText().contains(u"your_webpage_here.html"));

    // The clipboard keeps the page copied, whatever page the window makes next; a page beyond
    // ISO-8859-1 is shown and copied as it is.
    host.verified << QStringLiteral("Site\\Plain\\nvoČas");
    window.generateHTML();
    // Regenerating leaves the clipboard alone; only Copy changes it.
    QCOMPARE(services::clipboardText(), copied);
    // The NV's line takes one of two forms, depending on how the page is laid out; either one
    // shows the name as it is.
    QVERIFY(listLines(window).contains(u"<BR>nvoČas<BR>") ||
            listLines(window).contains(u"\t\t\t\t<TD width=33% align=center>Site\\Plain\\nvoČas</TD>"));
    click(window, "cmdCopyToClipboard");
    QCOMPARE(services::clipboardText(), window.pageText());
    QVERIFY(services::clipboardText().contains(u"nvoČas"));

    click(window, "cmdExit");
    // Exit only asks the host; this host declines, so the window stays visible.
    QCOMPARE(host.exitRequests, 1);
    QVERIFY(window.isVisible());

    click(window, "cmdBack");
    // Back asks the host to return to verification and hides the window.
    QCOMPARE(host.returns, 1);
    QVERIFY(!window.isVisible());
    QVERIFY(!window.pageText().isEmpty()); // the page stays for Finish

    window.show();
    QVERIFY(window.close()); // closes even though the host declined to exit
    // Closing the window asks the host again, so exitRequests goes from 1 to 2.
    QCOMPARE(host.exitRequests, 2);
    QVERIFY(!window.isVisible());
}

void TestHtmlOutput::fatalFailuresEndTheProgram_data() {
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::newRow("network not there") << "Elsewhere"
                                       << "Site\\Plain\\nvoFlow"
                                       << "Error in generateHTML(): The collection holds no item named "
                                          "'Elsewhere'. (#-2147220479)   Exiting...";
    QTest::newRow("NV not there")
        << "Fixture"
        << "Site\\Plain\\nvoGone"
        << "Error in generateHTML().getNvInfo(): The collection holds no item named "
           "'nvoGone'. (#-2147220479)   Exiting...";
}

void TestHtmlOutput::fatalFailuresEndTheProgram() {
    QFETCH(QString, network);
    QFETCH(QString, path);
    QFETCH(QString, message);

    FakeHost host(*m_fixture);
    host.network = network;
    // The first path exists, so in the second row the failure comes from the missing second NV.
    host.verified = {QStringLiteral("Site\\Plain\\nvoFlow"), path};
    fHTMLOutput window(host);
    // The hooks turn the program's exit into a ProcessExit exception, record the code 1, and keep
    // the one error box shown before it.
    QVERIFY_THROWS_EXCEPTION(services::ProcessExit, window.generateHTML());
    QCOMPARE(m_hooks->exits, std::vector<int>{1});
    QCOMPARE(m_hooks->messages.size(), size_t(1));
    QCOMPARE(m_hooks->messages[0].text, message);
    QCOMPARE(m_hooks->messages[0].title, QStringLiteral("Orvane Sketra Utility"));
    QCOMPARE(m_hooks->messages[0].icon, services::Icon::Error);
}

void TestHtmlOutput::layoutFollowsTheWindow() {
    FakeHost host(*m_fixture);
    fHTMLOutput window(host);
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvane Sketra Utility - HTML WebPage Output"));
    window.show();

    auto geometry = [&](const char* name) {
        return window.findChild<QWidget*>(QLatin1String(name))->geometry();
    };
    auto checkButtons = [&](int w, int h) {
        // The buttons are centred as one row 5950 twips wide. With w = 12000, left = (12000 -
        // 5950) / 2 = 3025. Each button is 1455 wide, the next starting 1445 and then 1435 further
        // on, 780 twips above the bottom edge.
        const int left = (w - 5950) / 2;
        QCOMPARE(geometry("cmdBack"), twips::toPixels(left, h - 780, 1455, 315));
        QCOMPARE(geometry("cmdCopyToClipboard"), twips::toPixels(left + 1445, h - 780, 1455, 315));
        QCOMPARE(geometry("cmdSaveAs"), twips::toPixels(left + 1445 + 1435, h - 780, 1455, 315));
        QCOMPARE(geometry("cmdExit"), twips::toPixels(left + 1445 + 2 * 1435, h - 780, 1455, 315));
    };

    window.resize(twips::toPixelsX(12000), twips::toPixelsY(9000));
    QCoreApplication::processEvents();
    // The list starts at (30, 60) and is 250 twips narrower and 1000 lower than the window. For
    // 12000 by 9000 it is 11750 by 8000.
    QCOMPARE(geometry("txtHTMLOutput"), twips::toPixels(30, 60, 12000 - 250, 9000 - 1000));
    // The window's real size is converted back to twips, because rounding to pixels can shift it
    // from the size asked for.
    checkButtons(twips::fromPixelsX(window.width()), twips::fromPixelsY(window.height()));

    // Too low to give the list a height: it keeps the last one, the buttons still follow.
    window.resize(twips::toPixelsX(9000), twips::toPixelsY(900));
    QCoreApplication::processEvents();
    // The width follows the new window (9000 - 250 = 8750), while the height stays at 8000 from
    // the previous size.
    QCOMPARE(geometry("txtHTMLOutput"), twips::toPixels(30, 60, 9000 - 250, 9000 - 1000));
    checkButtons(twips::fromPixelsX(window.width()), twips::fromPixelsY(window.height()));
}

// Every line can be read to its end, and the page's tab indentation stays narrow on screen while
// the list keeps the page's text.
void TestHtmlOutput::longLinesScrollSideways() {
    FakeHost host(*m_fixture);
    fHTMLOutput window(host);
    window.generateHTML();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* list = window.findChild<QListView*>(QStringLiteral("txtHTMLOutput"));
    const auto item = [&](int row) { return list->model()->index(row, 0); };
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(list->itemDelegate());
    QVERIFY(delegate);
    const auto shown = [&](int row) {
        return delegate->displayText(item(row).data(Qt::DisplayRole), {});
    };

    // Finds the row with the most leading tabs and no tab after them, and the row that is widest
    // as displayed.
    int deepest = -1;
    qsizetype deepestTabs = 0;
    int widest = 0;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QString text = item(row).data().toString();
        qsizetype tabs = 0;
        while (tabs < text.size() && text.at(tabs) == u'\t')
            ++tabs;
        // Rows with tabs after the text are passed over, because the comparison below expands only
        // the leading tabs.
        if (tabs > deepestTabs && !text.mid(tabs).contains(u'\t')) {
            deepest = row;
            deepestTabs = tabs;
        }
        if (list->fontMetrics().horizontalAdvance(shown(row)) >
            list->fontMetrics().horizontalAdvance(shown(widest)))
            widest = row;
    }
    QVERIFY(deepestTabs >= 2);
    const QString deepText = item(deepest).data().toString(); // the row holds the page's line
    // Each leading tab is shown as four spaces while the model keeps the tab: three tabs are
    // displayed as twelve spaces followed by the rest of the line.
    QCOMPARE(shown(deepest), QString(4 * deepestTabs, u' ') + deepText.mid(deepestTabs));

    QScrollBar* bar = list->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Scrolled fully right, the widest row's left edge moves below zero, and its displayed end
    // must still fit inside the viewport.
    bar->setValue(bar->maximum());
    const QRect row = list->visualRect(item(widest));
    QVERIFY2(row.left() + list->fontMetrics().horizontalAdvance(shown(widest)) <= list->viewport()->width(),
             qPrintable(shown(widest)));
}

namespace {

// A generated network of some thousands of NVs, for work long enough to be cut into slices.
class GeneratedHost : public OutputWindowHost {
public:
    // With 4 areas of 25 devices and 16 NVs on each device, the verified list holds 4 * 25 * 16 =
    // 1600 paths.
    explicit GeneratedHost(const QString& folder) {
        const QString path = folder + QStringLiteral("/generated.db");
        objectserver::GenerateOptions options;
        options.name = QStringLiteral("Generated");
        options.subsystems = 4;
        options.devices = 25;
        options.objects = 2;
        options.nvs = 16;
        options.tavikEvery = 5;
        // qFatal ends the run, since no case here can do without the generated network.
        if (!objectserver::generateNetwork(path, options).ok)
            qFatal("generating the network failed");
        server = std::make_unique<objectserver::ObjectServer>(path);
        server->open();
        objectserver::Network net = server->networks().item(options.name);
        net.open();
        objectserver::System system = net.systems().item(1);
        system.open();
        const objectserver::Subsystem all = system.subsystems().item(QStringLiteral("ALL"));
        for (int s = 1; s <= options.subsystems; ++s) {
            for (int d = 1; d <= options.devices; ++d) {
                // The area number has three digits, and the device number counts across areas with
                // five digits: area 4, device 25 gives (4 - 1) * 25 + 25 = 100, "Controller
                // 00100". Odd NV numbers are nvi and even ones nvo, so NV 16 is nvoValue16.
                for (int v = 1; v <= options.nvs; ++v)
                    verified << QStringLiteral("Area %1\\Controller %2\\[All Network Variables]\\%3")
                                    .arg(s, 3, 10, QLatin1Char('0'))
                                    .arg((s - 1) * options.devices + d, 5, 10, QLatin1Char('0'))
                                    .arg((v % 2 ? QStringLiteral("nviValue%1") : QStringLiteral("nvoValue%1"))
                                             .arg(v, 2, 10, QLatin1Char('0')));
            }
        }
    }

    objectserver::ObjectServer& objectServer() override { return *server; }
    QString currentNetworkName() const override { return QStringLiteral("Generated"); }
    bool elsewhereSelected() const override { return true; }
    bool formattedSelected() const override { return true; }
    QStringList verifiedNVs() const override { return verified; }
    void setGenerationBar(GenerationBar, int) override {}
    void returnToVerification() override {}
    void requestExit() override {}

    std::unique_ptr<objectserver::ObjectServer> server;
    QStringList verified;
};

// Arms a zero-timer that notes whether it ran while the work was under way, under the busy pointer.
struct EventProbe {
    bool ran = false;
    bool busy = false;
    // A zero timer fires only when the event loop runs. If ran is true right after a call that
    // does not return to the loop, that call processed events itself.
    void arm() {
        ran = busy = false;
        QTimer::singleShot(0, [this] {
            ran = true;
            // Records whether the busy pointer was up at the moment the timer fired.
            busy = services::busyPointerShown();
        });
    }
};

} // namespace

// Generation and Save As let the event loop run (timers fire, windows repaint) while they work,
// with the busy pointer up; it is down again afterwards, and the page is the same.
void TestHtmlOutput::longWorkLetsEventsRunUnderTheBusyPointer() {
    GeneratedHost host(m_dir.path());
    fHTMLOutput window(host);
    window.show();
    EventProbe probe;
    probe.arm();
    window.generateHTML();
    QVERIFY(probe.ran);
    QVERIFY(probe.busy);
    QVERIFY(!services::busyPointerShown());
    QVERIFY2(window.pageText().contains(u"Area 004\\Controller 00100\\nvoValue16"),
             qPrintable(window.pageText().right(2000)));
    // The page has 55 fixed lines plus 5 per NV: 55 + 5 * 1600 = 8055.
    QCOMPARE(window.page().lineCount(), 55 + 5 * host.verified.size());

    const QString file = m_dir.filePath(QStringLiteral("generated.html"));
    m_hooks->fileNames.push_back(file);
    probe.arm();
    click(window, "cmdSaveAs");
    QVERIFY(probe.ran);
    QVERIFY(probe.busy);
    QVERIFY(!services::busyPointerShown());
    QCOMPARE(m_hooks->messages.size(), size_t(0));
    // The file must equal the text Save As makes for that name, converted to ISO-8859-1.
    QCOMPARE(readFile(file), webpage::savedPageText(window.pageText(), QStringLiteral("generated.html")).toLatin1());
    // The progress shown while saving is gone, and the status bar with it (no preview yet).
    QVERIFY(window.findChild<QStatusBar*>(QStringLiteral("barPreview"))->isHidden());
}

// Send to Device takes the page as Save As writes it, under the name Save As last chose, and
// checks its tags against the network first: a page that does not check, or a network that cannot
// be read, is marked so that the dialog sends it only when told to.
void TestHtmlOutput::sendToDeviceTakesTheSavedPageChecked() {
    QStandardPaths::setTestModeEnabled(true); // the dialog's remembered devices
    FakeHost host(*m_fixture);
    fHTMLOutput window(host);
    window.generateHTML();
    auto* action = window.findChild<QAction*>(QStringLiteral("mnuSendToDevice"));
    QVERIFY(action);
    // The text carries an ampersand for the menu's mnemonic and ends with a real ellipsis
    // character.
    QCOMPARE(action->text(), QStringLiteral("Send to &Device\u2026"));
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    QVERIFY(window.findChild<QListView*>(QStringLiteral("txtHTMLOutput"))->actions().contains(action));

    // The key reaches it from the page's lines.
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The shortcut is pressed on the list that holds the action, and it must open the dialog.
    QTest::keyClick(window.findChild<QListView*>(QStringLiteral("txtHTMLOutput")), Qt::Key_D,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(window.sendDialog());
    // Before any Save As the dialog is given the default name webpage.html.
    QCOMPARE(window.sendDialog()->page().fileName, QStringLiteral("webpage.html"));
    delete window.sendDialog();

    const QString saved = m_dir.filePath(QStringLiteral("plant.html"));
    m_hooks->fileNames.push_back(saved);
    click(window, "cmdSaveAs");

    // Dropping the first verified path, nviBare, from the network's answer makes one of the five
    // tags fail, "1 of 5", and the report names it.
    QStringList someGone = host.verified;
    someGone.removeFirst();
    struct Case {
        std::optional<QStringList> paths;
        QString refusal;
        QString inReport;
    };
    // The cases are: every tag checks, so there is no refusal; one tag fails; and the network
    // cannot be read.
    const Case cases[] = {
        {host.verified, QString(), QString()},
        {someGone, QStringLiteral("1 of 5 tags do not check against the network \"Fixture\"."),
         QStringLiteral("nviBare")},
        {std::nullopt,
         QStringLiteral("The tags cannot be checked: the network \"Fixture\" could not be read."), QString()},
    };
    for (const Case& c : cases) {
        host.nvPaths = c.paths;
        action->trigger();
        SendToDevice* dialog = window.sendDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // After Save As the dialog takes the name chosen there, and the same bytes as the saved
        // file.
        QCOMPARE(dialog->page().fileName, QStringLiteral("plant.html"));
        QCOMPARE(dialog->page().bytes, readFile(saved));
        QCOMPARE(dialog->page().refusal, c.refusal);
        QVERIFY2(dialog->page().checkReport.contains(c.inReport), qPrintable(dialog->page().checkReport));
        // One dialog at a time: the action brings it forward.
        action->trigger();
        // Triggering again while the dialog is open gives back the same dialog rather than a
        // second one.
        QCOMPARE(window.sendDialog(), dialog);
        delete dialog;
    }
}

QTEST_MAIN(TestHtmlOutput)
#include "tst_htmloutput.moc"
