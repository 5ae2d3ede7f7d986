// The page preview server on 127.0.0.1: tags replaced as the device replaces them, forms written
// and read back, values escaped, paths that leave the served folder, files that are no web files
// and oversized requests refused, idle and slow connections that keep nobody waiting, and the
// serve command as its own process. Requests are written by hand, so that no client
// tidies a path before the server sees it.

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "httpexchange.h"
#include "pageserver.h"

using webpage::PageServer;

namespace {

const QByteArray setpointSymbol =
    "NVE_AS:SN.DM:0.SU:1.NO:12.ST:UR.PR:0.AU:0.SY:0.NI:0.NS:A.RY:3.TX:300.TY:105.SZ:2";
const QByteArray tempSymbol =
    "NVE_AS:SN.DM:0.SU:1.NO:12.ST:UR.PR:0.AU:0.SY:0.NI:4.NS:FFFF.RY:3.TX:300.TY:105.SZ:2";
const QByteArray textSymbol =
    "NVE_AS:SN.DM:0.SU:1.NO:12.ST:AK.PR:0.AU:0.SY:0.NI:9.NS:B.RY:3.TX:300.TY:36.SZ:31";

// A raw page with the same NV shown and written, a text NV and a Tavik NV.
QByteArray fixturePage() {
    // The tests match the server's output as exact substrings, so each CR LF, `<BR>` and the order
    // of tags here are part of what they expect. The form's action is the placeholder name that
    // formWritesAndReadsBack also sends to. The setpoint appears twice, once as TextField and once
    // as ShowValue, so a single write must change both.
    return "<HTML>\r\n<BODY>\r\n<BR>nvoTemp<BR>\r\n<OrvaneWeb FUNC=ShowValue SYMBOL=" + tempSymbol +
           "></OrvaneWeb>\r\n<FORM action=\"your_webpage_here.html\" "
           "method=\"get\">\r\n<BR>nviSetpoint<BR>\r\n"
           "<OrvaneWeb FUNC=TextField TYPE=text SYMBOL=" +
           setpointSymbol + "></OrvaneWeb>\r\n<P>now: <OrvaneWeb FUNC=ShowValue SYMBOL=" + setpointSymbol +
           "></OrvaneWeb></P>\r\n<BR>nviText<BR>\r\n<OrvaneWeb FUNC=TextField TYPE=text SYMBOL=" +
           textSymbol +
           "></OrvaneWeb>\r\n<BR>nvoLamp<BR>\r\n<OrvaneWeb FUNC=TextField TYPE=text "
           "SYMBOL=NVL_nvoLamp></OrvaneWeb>\r\n"
           "</FORM>\r\n</BODY>\r\n</HTML>";
}

// Builds the exact text a TextField tag is expected to become, compared byte for byte. For
// example, input("NVL_nvoLamp", "0") gives `<INPUT TYPE="text" NAME="NVL_nvoLamp" VALUE="0">`. The
// value goes in as given, so escapesValues passes text that is already escaped.
QByteArray input(const QByteArray& symbol, const QByteArray& value) {
    return "<INPUT TYPE=\"text\" NAME=\"" + symbol + "\" VALUE=\"" + value + "\">";
}

// The QFile closes and flushes when it leaves scope, so the bytes are on disk before any server
// reads them.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Counts this process's open descriptors through the Linux /proc listing. QDir::System is needed
// because the entries are links to sockets, pipes and devices, which the default filters leave
// out. Callers only compare counts taken the same way, so any constant offset cancels.
QStringList openDescriptors() {
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

// Takes every descriptor this process may still open (the soft limit lowered to just above the
// ones open), and gives them back when it goes.
class AllDescriptorsTaken {
public:
    // Lowering the soft limit to the highest open number plus 64 keeps the fill loop short,
    // instead of taking a limit that may be in the thousands. For example, if the highest open
    // number is 40, the limit becomes 104 and the loop takes every free number below it.
    AllDescriptorsTaken() {
        const QStringList open = openDescriptors();
        int highest = 0;
        for (const QString& name : open)
            highest = std::max(highest, name.toInt());
        // The seed is opened before the limit is lowered, so it cannot be the open that fails. If
        // it does fail anyway, the first fcntl fails with EBADF and exhausted() stays false.
        const int seed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit low = m_saved;
        // std::min keeps the limit from being raised when the current soft limit is already below
        // highest + 64.
        low.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, rlim_t(highest) + 64);
        ::setrlimit(RLIMIT_NOFILE, &low);
        m_taken.push_back(seed);
        // F_DUPFD_CLOEXEC with 0 takes the lowest free number each time, so the loop fills every
        // gap until the kernel refuses.
        for (int fd; (fd = ::fcntl(seed, F_DUPFD_CLOEXEC, 0)) >= 0;)
            m_taken.push_back(fd);
        // This is true only when the loop ended because the process had reached its limit, and not
        // on some other error.
        m_exhausted = seed >= 0 && errno == EMFILE;
    }
    // Closing everything and restoring the saved limit lets the server open files and accept
    // connections again. The second half of outOfDescriptorsIsServiceUnavailable depends on that
    // to see the waiting connection answered.
    ~AllDescriptorsTaken() {
        for (const int fd : m_taken)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    bool exhausted() const { return m_exhausted; }

private:
    // The limits as they were before the constructor lowered them.
    rlimit m_saved = {};
    // Every descriptor this object holds, the seed first; all of them are closed on destruction.
    std::vector<int> m_taken;
    bool m_exhausted = false;
};

} // namespace

// QtTest calls init() before each test function, so every test starts with a fresh folder and a
// fresh server listening on a new port.
class TestPageServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void replacesTags();
    void stepsThroughConfiguredValues();
    void formWritesAndReadsBack_data();
    void formWritesAndReadsBack();
    void escapesValues();
    void refusesPathsOutOfTheFolder_data();
    void refusesPathsOutOfTheFolder();
    void servesOnlyWebFiles_data();
    void servesOnlyWebFiles();
    void fifoBlocksNothing();
    void idleAndSlowConnectionsKeepNobodyWaiting();
    void connectionLimitClosesExactlyTheOldest();
    void emptyHeadIsRefusedAtOnce_data();
    void emptyHeadIsRefusedAtOnce();
    void outOfDescriptorsIsServiceUnavailable();
    void refusesOversizedRequests_data();
    void refusesOversizedRequests();
    void servesOnlyThePageHeldInMemory();
    void serveCommandAnswersAndEnds();
    void serveCommandStopsOnCtrlC();
    void serveCommandRefusals_data();
    void serveCommandRefusals();
    void warnsOffLoopback_data();
    void warnsOffLoopback();

private:
    // With no JSON, no simulated values are set, and every NV renders as the zero of its kind.
    void start(const QByteArray& valuesJson = {});

    // Held by pointer so that init() can swap in a new folder for each test; the previous one is
    // removed when it is replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Replaced by start(). Reset by the tests that run the serve command as a process of its own.
    std::unique_ptr<PageServer> m_server;
    // Chosen by the system, because start() listens on port 0.
    quint16 m_port = 0;
};

// Two kinds of content are laid out. Files outside `site` hold SECRET-CONTENT, which must never
// come back. Files inside `site` that are not to be served hold HIDDEN or NOTES.
void TestPageServer::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("site/sub")));
    writeFile(m_dir->filePath(QStringLiteral("site/page.html")), fixturePage());
    writeFile(m_dir->filePath(QStringLiteral("site/sub/other.html")), "<HTML>other</HTML>");
    writeFile(m_dir->filePath(QStringLiteral("site/style.css")), "body { color: teal }");
    writeFile(m_dir->filePath(QStringLiteral("site/notes.txt")), "NOTES");
    writeFile(m_dir->filePath(QStringLiteral("site/.hidden.html")), "HIDDEN");
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("site/.git")));
    writeFile(m_dir->filePath(QStringLiteral("site/.git/config.html")), "HIDDEN");
    // The link's target is relative, so it resolves within `site` to `.hidden.html`. The server
    // has to judge where a link leads, not only the name that was asked for.
    QVERIFY(QFile::link(QStringLiteral(".hidden.html"), m_dir->filePath(QStringLiteral("site/alias.html"))));
    writeFile(m_dir->filePath(QStringLiteral("secret.html")), "SECRET-CONTENT");
    // Its name begins with `site`, so a check that only compares the start of a path string would
    // take `site-private` to be inside the served folder.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("site-private")));
    writeFile(m_dir->filePath(QStringLiteral("site-private/secret.html")), "SECRET-CONTENT");
    // A link to the folder above, and one to a sibling whose name begins with the folder's own.
    QVERIFY(QFile::link(m_dir->path(), m_dir->filePath(QStringLiteral("site/up"))));
    // The relative target makes `site/out` lead to `site-private`, the sibling folder.
    QVERIFY(QFile::link(QStringLiteral("../site-private"), m_dir->filePath(QStringLiteral("site/out"))));
    // Started without values, so the tests that need values call start() again.
    start();
}

// Assigning a new server destroys the previous one, which closes its port; m_port then names the
// new port.
void TestPageServer::start(const QByteArray& valuesJson) {
    m_server = std::make_unique<PageServer>();
    // page.html is the page served for "/", which replacesTags checks by comparing the two
    // replies.
    m_server->serveFolder(m_dir->filePath(QStringLiteral("site")), QStringLiteral("page.html"));
    if (!valuesJson.isEmpty()) {
        QString error;
        const auto values = webpage::SimulatedValues::fromJson(valuesJson, &error);
        QVERIFY2(values, qPrintable(error));
        m_server->setValues(*values);
    }
    QString error;
    // Port 0 lets the system choose a free port; pageUrl() must then name it and the default page.
    QVERIFY2(m_server->listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    m_port = m_server->port();
    QVERIFY(m_port != 0);
    QCOMPARE(m_server->pageUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1/page.html").arg(m_port)));
}

void TestPageServer::replacesTags() {
    const Reply r = get(m_port, "/page.html");
    QCOMPARE(r.status, 200);
    QVERIFY(!r.body.contains(QByteArray("OrvaneWeb")));
    // Zeros of each kind: a number, a text type (longer than four bytes), a Tavik NV.
    QVERIFY(r.body.contains(QByteArray("<BR>nvoTemp<BR>\r\n0\r\n")));
    // The same NV, as field and as shown value, renders the same zero.
    QVERIFY(r.body.contains(QByteArray(input(setpointSymbol, "0") + "\r\n<P>now: 0</P>")));
    // The test treats this as a text NV, whose zero is an empty value rather than "0".
    QVERIFY(r.body.contains(QByteArray(input(textSymbol, ""))));
    // A Tavik NV is named in the field by its SYMBOL text exactly as written in the tag.
    QVERIFY(r.body.contains(QByteArray(input("NVL_nvoLamp", "0"))));
    // Everything else of the page is as it was.
    QVERIFY(r.body.startsWith("<HTML>\r\n<BODY>\r\n<BR>nvoTemp<BR>\r\n"));
    QVERIFY(r.body.endsWith("</FORM>\r\n</BODY>\r\n</HTML>"));
    // "/" gives the same page as /page.html.
    QCOMPARE(get(m_port, "/").body, r.body);
}

// An array value is stepped through one request at a time and then starts again. A single value
// stays fixed. Keys can be an NV's name or its SYMBOL.
void TestPageServer::stepsThroughConfiguredValues() {
    // Both the number 21.5 and the string "22" are expected back as plain text.
    start(R"({"nvoTemp": [21.5, "22"], "NVL_nvoLamp": "on", ")" + setpointSymbol + R"(": 18})");
    // Three requests against two entries: the third one wraps back to the first.
    for (const QByteArray& temp : {QByteArray("21.5"), QByteArray("22"), QByteArray("21.5")}) {
        const Reply r = get(m_port, "/page.html");
        QVERIFY2(r.body.contains(QByteArray("<BR>nvoTemp<BR>\r\n" + temp + "\r\n")), r.body.constData());
        QVERIFY(r.body.contains(QByteArray(input("NVL_nvoLamp", "on"))));
        QVERIFY(r.body.contains(QByteArray(input(setpointSymbol, "18") + "\r\n<P>now: 18</P>")));
    }
}

// Both methods, each sent to the page itself and to the form's placeholder action. The four rows
// expect the same result.
void TestPageServer::formWritesAndReadsBack_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("GET to the page") << QByteArray("GET") << QByteArray("/page.html");
    QTest::newRow("GET to the placeholder") << QByteArray("GET") << QByteArray("/your_webpage_here.html");
    QTest::newRow("POST to the page") << QByteArray("POST") << QByteArray("/page.html");
    QTest::newRow("POST to the placeholder") << QByteArray("POST") << QByteArray("/your_webpage_here.html");
}

void TestPageServer::formWritesAndReadsBack() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    // `+` decodes to a space, and each %XX to a single byte. %C3%A9 therefore becomes two Latin-1
    // characters, not one é. The field named unknown matches no tag and must not make the request
    // fail.
    const QByteArray form = setpointSymbol + "=23.5&" + textSymbol + "=Hall+%E9t%C3%A9&NVL_nvoLamp=on&" +
                            tempSymbol + "=99&unknown=1";
    // GET carries the form as a query string, and POST carries it as the body.
    const Reply r = method == "GET" ? get(m_port, target + '?' + form) : post(m_port, target, form);
    QCOMPARE(r.status, 200);
    // The field holds the value written, and every ShowValue tag of the same NV shows it.
    QVERIFY2(r.body.contains(QByteArray(input(setpointSymbol, "23.5") + "\r\n<P>now: 23.5</P>")),
             r.body.constData());
    // Decoded as ISO-8859-1, the charset the page is sent in.
    QVERIFY(r.body.contains(QByteArray(input(textSymbol, "Hall \xe9t\xc3\xa9"))));
    // A Tavik NV takes the written text as is.
    QVERIFY(r.body.contains(QByteArray(input("NVL_nvoLamp", "on"))));
    // A ShowValue-only NV is not written by a form.
    QVERIFY(r.body.contains(QByteArray("<BR>nvoTemp<BR>\r\n0\r\n")));
    // The values live on for later requests.
    QVERIFY(get(m_port, "/page.html").body.contains(QByteArray(input(setpointSymbol, "23.5"))));
}

// Covers both paths into the page: a value written by a form, and a simulated value from JSON.
void TestPageServer::escapesValues() {
    start(R"({"nvoTemp": "<b>bold</b>"})");
    // The trailing &amp; checks that escaping runs only once over the raw text. Its & must come
    // back as &amp;amp;, not be left as an entity.
    const QByteArray markup = "\"><script>alert('x')</script>&amp;";
    // Percent-encoded so that form decoding restores the markup exactly before it is escaped.
    const Reply r = post(m_port, "/page.html", setpointSymbol + '=' + markup.toPercentEncoding());
    QCOMPARE(r.status, 200);
    QVERIFY(!r.body.contains(QByteArray("<script>")));
    QVERIFY(!r.body.contains(QByteArray("<b>bold")));
    // The quote becomes &quot;, < and > become &lt; and &gt;, the apostrophe becomes &#39;, and &
    // becomes &amp;.
    const QByteArray escaped = "&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;amp;";
    QVERIFY2(r.body.contains(QByteArray(input(setpointSymbol, escaped) + "\r\n<P>now: " + escaped + "</P>")),
             r.body.constData());
    QVERIFY(r.body.contains(QByteArray("&lt;b&gt;bold&lt;/b&gt;")));
    // A character outside Latin-1 becomes a numeric reference, since 0x10D is 269. The page
    // charset could not carry it otherwise.
    QCOMPARE(webpage::escapeHtml(QStringLiteral("a\u010Db")), QStringLiteral("a&#269;b"));
    // A Tavik NV's name is the field's name, and may hold anything but the closing.
    QCOMPARE(webpage::renderPage(QStringLiteral("<OrvaneWeb FUNC=TextField TYPE=text SYMBOL=NVL_say\"hi\"<b></OrvaneWeb>"),
                                 {}),
             QStringLiteral("<INPUT TYPE=\"text\" NAME=\"NVL_say&quot;hi&quot;&lt;b\" VALUE=\"0\">"));
}

// Each row is a different way out of the served folder: plain, percent-encoded, through a link, or
// cut short by a NUL byte.
void TestPageServer::refusesPathsOutOfTheFolder_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("dot dot") << QByteArray("/../secret.html");
    QTest::newRow("escaped dot dot") << QByteArray("/%2e%2e/secret.html");
    QTest::newRow("dot dot below a folder") << QByteArray("/sub/../../secret.html");
    // The slash is percent-encoded, so splitting the raw path on `/` before decoding would miss
    // the `..` segment.
    QTest::newRow("escaped slash") << QByteArray("/..%2fsecret.html");
    QTest::newRow("escaped backslash") << QByteArray("/..%5csecret.html");
    // A decoded segment that begins with a slash, naming a folder outside `site` as an absolute
    // path.
    QTest::newRow("absolute path") << QByteArray("/%2f" + QUrl::toPercentEncoding(QDir::tempPath()) +
                                                 "/secret.html");
    // `up` leads to the temporary folder, where secret.html lies.
    QTest::newRow("link to the folder above") << QByteArray("/up/secret.html");
    QTest::newRow("link to a sibling folder") << QByteArray("/out/secret.html");
    // A NUL byte after `.html`, followed by another extension.
    QTest::newRow("zero byte") << QByteArray("/page.html%00.txt");
}

void TestPageServer::refusesPathsOutOfTheFolder() {
    QFETCH(QByteArray, target);
    const Reply r = get(m_port, target);
    // Either refusing or not finding is accepted, as long as nothing outside the folder comes
    // back.
    QVERIFY2(r.status == 403 || r.status == 404, QByteArray::number(r.status).constData());
    QVERIFY(!r.body.contains(QByteArray("SECRET")));
    // What lies inside is served.
    QCOMPARE(get(m_port, "/sub/other.html").body, QByteArray("<HTML>other</HTML>"));
}

// Style sheets and pages below the folder are served. Other file types, and names starting with a
// dot at any level, get 404. A link to a dot-file does too, so the check covers where a link
// leads.
void TestPageServer::servesOnlyWebFiles_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::newRow("style sheet") << QByteArray("/style.css") << 200;
    QTest::newRow("page below") << QByteArray("/sub/other.html") << 200;
    QTest::newRow("notes") << QByteArray("/notes.txt") << 404;
    QTest::newRow("dot-file") << QByteArray("/.hidden.html") << 404;
    QTest::newRow("in a dot-folder") << QByteArray("/.git/config.html") << 404;
    QTest::newRow("dot-folder listed") << QByteArray("/.git/") << 404;
    QTest::newRow("link to a dot-file") << QByteArray("/alias.html") << 404;
}

void TestPageServer::servesOnlyWebFiles() {
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    const Reply r = get(m_port, target);
    QCOMPARE(r.status, status);
    QVERIFY(!r.body.contains("HIDDEN") && !r.body.contains("NOTES"));
}

// Opening a FIFO for reading with no writer blocks the caller, so a server that tried to read one
// would hang.
void TestPageServer::fifoBlocksNothing() {
    m_server.reset();
    QVERIFY(::mkfifo(QFile::encodeName(m_dir->filePath(QStringLiteral("site/fifo.html"))).constData(), 0600) == 0);
    // Its own process, so that a server stuck on the FIFO cannot stop the test.
    QProcess serve;
    serve.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
                {"serve", "--once", "20", m_dir->filePath(QStringLiteral("site"))});
    QVERIFY(serve.waitForReadyRead(10000));
    // The first line printed is "Serving <url>", and its second word is the URL the port is read
    // from.
    const quint16 port = quint16(QUrl(QString::fromUtf8(serve.readLine()).trimmed().section(u' ', 1)).port());
    // The FIFO is refused, and the page that follows is still answered, so the server did not stop
    // on the FIFO.
    QCOMPARE(get(port, "/fifo.html").status, 404);
    QCOMPARE(get(port, "/page.html").status, 200);
}

// The server runs as its own process, so the test's own event loop does not have to drive the
// server's timers while the sockets here wait.
void TestPageServer::idleAndSlowConnectionsKeepNobodyWaiting() {
    m_server.reset();
    QProcess serve;
    serve.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
                {"serve", "--once", "60", m_dir->filePath(QStringLiteral("site/page.html"))});
    QVERIFY(serve.waitForReadyRead(10000));
    const quint16 port = quint16(QUrl(QString::fromUtf8(serve.readLine()).trimmed().section(u' ', 1)).port());

    // More connections that send nothing than the server keeps open, then slow senders whose
    // request head never ends.
    auto open = [&](int count) {
        // Held in the returned vector so every connection stays open until the test ends.
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < count; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        return sockets;
    };
    // More silent connections than the server keeps open, so it must drop some to take new ones.
    const auto idle = open(PageServer::maxConnections + 20);
    const auto slow = open(50);
    // Dripping starts only once every slow sender is connected.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(slow.begin(), slow.end(),
                                         [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; }),
                             10000);
    // The first tick writes a request line and a partial header. Each later tick adds one byte, so
    // data keeps arriving but the head never ends. The expected 408 shows that the deadline covers
    // the whole head and is not restarted by each read.
    QTimer drip;
    bool started = false;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        for (const auto& s : slow) {
            if (s->state() == QAbstractSocket::ConnectedState)
                s->write(started ? "a" : "GET /page.html HTTP/1.1\r\nX-Slow: a");
        }
        started = true;
    });
    // 500 ms lets two ticks pass, so the slow heads have begun before the fresh request goes out.
    drip.start(200);
    QTest::qWait(500);

    // A fresh client is still answered while all the idle and slow connections are held.
    const Reply r = get(port, "/page.html");
    QCOMPARE(r.status, 200);
    QVERIFY(r.body.contains("<INPUT"));

    // Whatever they sent meanwhile, the slow senders are told that their request came too late.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(slow.begin(), slow.end(),
                                         [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; }),
                             (PageServer::headDeadlineMs + 5000));
    // Only the slow senders are checked here; the idle ones may have been closed without any
    // reply.
    for (const auto& s : slow)
        QVERIFY(s->readAll().startsWith("HTTP/1.1 408 "));
}

void TestPageServer::connectionLimitClosesExactlyTheOldest() {
    // Both ends of every connection live in this process.
    rlimit files = {};
    ::getrlimit(RLIMIT_NOFILE, &files);
    // Two descriptors per connection are needed, one for each end. The soft limit is raised to at
    // least 4096 (or the hard limit), and std::max means it is never lowered.
    files.rlim_cur = std::max(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
    ::setrlimit(RLIMIT_NOFILE, &files);
    // One after the other, each taken by the server before the next begins, so that the server
    // holds them in this order (a burst would overflow the listen queue and come in retried, out
    // of order), and all of them well within the head's deadline.
    const int extra = 20;
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < PageServer::maxConnections + extra; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, m_port);
        // WaitForMoreEvents blocks until the connect completes, without spinning.
        while (idle.back()->state() == QAbstractSocket::ConnectingState)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The server shares this event loop, so this extra pass lets it accept the connection
        // before the next one starts.
        QCoreApplication::processEvents();
        QCOMPARE(idle.back()->state(), QAbstractSocket::ConnectedState);
    }
    // The oldest are cut off without a word as the newer ones come; the newest are kept until
    // their head is late, and are told so.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(idle.begin(), idle.end(),
                                         [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; }),
                             PageServer::headDeadlineMs + 15000);
    // With M as maxConnections, sockets 0 to 19 are dropped as sockets M to M+19 arrive. The M
    // sockets from 20 onward wait out the deadline and get 408.
    for (int i = 0; i < int(idle.size()); ++i) {
        const QByteArray got = idle[i]->readAll();
        if (i < extra)
            QVERIFY2(got.isEmpty(), qPrintable(QStringLiteral("connection %1 was answered: ").arg(i) + got.left(20)));
        else
            QVERIFY2(got.startsWith("HTTP/1.1 408 "), qPrintable(QStringLiteral("connection %1 got: ").arg(i) + got.left(20)));
    }
}

// The pieces column is how many writes the request is sent in. In "CR, then LF" the line ends only
// with the second write.
void TestPageServer::emptyHeadIsRefusedAtOnce_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("pieces");
    QTest::newRow("CR LF") << QByteArray("\r\n") << 1;
    QTest::newRow("LF") << QByteArray("\n") << 1;
    QTest::newRow("empty head") << QByteArray("\r\n\r\n") << 1;
    QTest::newRow("CR, then LF") << QByteArray("\r\n") << 2;
    // An empty line before an otherwise valid request is still refused as empty, not skipped.
    QTest::newRow("empty line before a request") << QByteArray("\r\nGET /page.html HTTP/1.1\r\n\r\n") << 1;
}

void TestPageServer::emptyHeadIsRefusedAtOnce() {
    QFETCH(QByteArray, request);
    QFETCH(int, pieces);
    // 400, not the 408 of a head that never ends (which would only come after the deadline).
    const Reply r = exchange(m_port, request, pieces);
    QCOMPARE(r.status, 400);
    // The body is the server's exact text, so changing that message breaks this test.
    QCOMPARE(r.body, QByteArray("The request is empty.\n"));
    // The server goes on answering after refusing.
    QCOMPARE(get(m_port, "/page.html").status, 200);
}

void TestPageServer::outOfDescriptorsIsServiceUnavailable() {
    // A connection the server has taken (both its ends are open here), then no descriptor left to
    // open the page with: busy, not forbidden.
    const int before = int(openDescriptors().size());
    QTcpSocket held;
    held.connectToHost(QHostAddress::LocalHost, m_port);
    QTRY_COMPARE(int(openDescriptors().size()), before + 2);
    {
        // The server can no longer open the page file, and has to answer 503 rather than 403 or
        // 404.
        AllDescriptorsTaken taken;
        QVERIFY(taken.exhausted());
        held.write("GET /page.html HTTP/1.1\r\n\r\n");
        QTRY_COMPARE(held.state(), QAbstractSocket::UnconnectedState);
        const QByteArray got = held.readAll();
        QVERIFY2(got.startsWith("HTTP/1.1 503 "), got.constData());
        QVERIFY(got.endsWith("The server has too many files open; try again in a moment.\n"));
    }
    // A connection that comes while none is left waits, and is answered once they are back.
    QTcpSocket waiting;
    waiting.connectToHost(QHostAddress::LocalHost, m_port);
    {
        AllDescriptorsTaken taken;
        QVERIFY(taken.exhausted());
        QTRY_COMPARE(waiting.state(), QAbstractSocket::ConnectedState);
        waiting.write("GET /page.html HTTP/1.1\r\n\r\n");
        QTest::qWait(300); // the server's accepts fail meanwhile
    }
    // Once the scope has returned the descriptors, the server accepts the waiting connection and
    // answers it in full.
    QTRY_COMPARE(waiting.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(waiting.readAll().startsWith("HTTP/1.1 200 "));
}

void TestPageServer::refusesOversizedRequests_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("status");

    // 1000 bytes past the request limit.
    const QByteArray big(PageServer::maxRequestBytes + 1000, 'x');
    QTest::newRow("large body")
        << QByteArray("POST /page.html HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: " +
                      QByteArray::number(big.size()) + "\r\n\r\n" + big)
        << 1 << 413;
    // The same body sent in 8 writes, so the limit must hold across reads and not only within one
    // read.
    QTest::newRow("large body in pieces")
        << QByteArray("POST /page.html HTTP/1.1\r\nContent-Type: "
                      "application/x-www-form-urlencoded\r\nContent-Length: " +
                      QByteArray::number(big.size()) + "\r\n\r\n" + big)
        << 8 << 413;
    QTest::newRow("large header") << QByteArray("GET /page.html HTTP/1.1\r\nX-Filler: " + big + "\r\n\r\n")
                                  << 1 << 413;
    QByteArray fields;
    // The loop runs from 0 to maxFields inclusive, so it makes one field more than allowed.
    for (int i = 0; i <= PageServer::maxFields; ++i)
        fields += "f" + QByteArray::number(i) + "=1&";
    QTest::newRow("too many fields") << QByteArray("GET /page.html?" + fields + " HTTP/1.1\r\n\r\n") << 1
                                     << 413;
    // 1000 bytes under the limit, plus the symbol and `=`, which add fewer than 1000 bytes. Sent
    // in pieces, it shows that splitting alone does not cause a refusal.
    const QByteArray fits = setpointSymbol + '=' + QByteArray(PageServer::maxRequestBytes - 1000, '7');
    QTest::newRow("just below the limit, in pieces")
        << QByteArray("POST /page.html HTTP/1.1\r\nContent-Type: "
                      "application/x-www-form-urlencoded\r\nContent-Length: " +
                      QByteArray::number(fits.size()) + "\r\n\r\n" + fits)
        << 8 << 200;
}

void TestPageServer::refusesOversizedRequests() {
    QFETCH(QByteArray, request);
    QFETCH(int, pieces);
    QFETCH(int, status);
    const Reply r = exchange(m_port, request, pieces);
    QCOMPARE(r.status, status);
    // The server goes on answering.
    QCOMPARE(get(m_port, "/page.html").status, 200);
}

// A page kept in memory under one name, with no folder behind it. Only that name and the
// placeholder action reach it.
void TestPageServer::servesOnlyThePageHeldInMemory() {
    PageServer server;
    server.servePage(QStringLiteral("webpage.html"), QString::fromLatin1(fixturePage()));
    QString error;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0, &error));
    QCOMPARE(get(server.port(), "/webpage.html").status, 200);
    QVERIFY(get(server.port(), "/your_webpage_here.html?" + setpointSymbol + "=5")
                .body.contains(QByteArray(input(setpointSymbol, "5"))));
    // 404, because only webpage.html is held.
    QCOMPARE(get(server.port(), "/page.html").status, 404);
    QCOMPARE(get(server.port(), "/secret.txt").status, 404);
}

// Given a file, the serve command serves that page alone, and its URL ends with the page's name.
void TestPageServer::serveCommandAnswersAndEnds() {
    m_server.reset();
    QProcess serve;
    serve.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
                {"serve", "--once", "3", m_dir->filePath(QStringLiteral("site/page.html"))});
    QVERIFY(serve.waitForReadyRead(10000));
    const QString line = QString::fromUtf8(serve.readLine()).trimmed();
    QVERIFY2(line.startsWith(u"Serving http://127.0.0.1:"), qPrintable(line));
    const QUrl url(line.section(u' ', 1));
    QCOMPARE(url.path(), QStringLiteral("/page.html"));
    const quint16 port = quint16(url.port());
    QVERIFY(post(port, "/your_webpage_here.html", setpointSymbol + "=7")
                .body.contains(QByteArray(input(setpointSymbol, "7"))));
    // A path out of the folder gets 403.
    QCOMPARE(get(port, "/../secret.html").status, 403);
    // The page alone: nothing beside it, web file or not.
    QCOMPARE(get(port, "/").status, 200);
    for (const QByteArray& beside : {QByteArray("/style.css"), QByteArray("/sub/other.html"), QByteArray("/notes.txt")})
        QCOMPARE(get(port, beside).status, 404);
    // --once ends it by itself.
    QVERIFY(serve.waitForFinished(10000));
    QCOMPARE(serve.exitStatus(), QProcess::NormalExit);
    QCOMPARE(serve.exitCode(), 0);
    QCOMPARE(serve.readAllStandardError(), QByteArray());
}

void TestPageServer::serveCommandStopsOnCtrlC() {
    m_server.reset();
    // A port that was free a moment ago.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    QProcess serve;
    serve.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
                {"serve", "--port", QString::number(port), m_dir->filePath(QStringLiteral("site"))});
    QVERIFY(serve.waitForReadyRead(10000));
    // Served as a folder, the URL ends at "/".
    QCOMPARE(serve.readLine().trimmed(), QStringLiteral("Serving http://127.0.0.1:%1/").arg(port).toUtf8());
    // Without a page named, the folder's pages are listed, as links that stay inside it.
    const Reply list = get(port, "/");
    QCOMPARE(list.status, 200);
    QVERIFY2(list.body.contains("<A HREF=\"/page.html\">page.html</A>"), list.body.constData());
    QVERIFY(get(port, "/sub/").body.contains("<A HREF=\"/sub/other.html\">other.html</A>"));

    ::kill(pid_t(serve.processId()), SIGINT);
    QVERIFY(serve.waitForFinished(10000));
    QCOMPARE(serve.exitStatus(), QProcess::NormalExit);
    QCOMPARE(serve.exitCode(), 0);
}

// Exit code 2 marks argument errors, and 1 marks errors found while setting up. SITE stands for
// the test's served folder.
void TestPageServer::serveCommandRefusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("port not a number") << QStringList{"--port", "http"} << 2 << "--port must be a number";
    QTest::newRow("port too large") << QStringList{"--port", "70000"} << 2 << "--port must be a number";
    QTest::newRow("listen not an address")
        << QStringList{"--listen", "localhost:80"} << 2 << "--listen must be an IP address";
    QTest::newRow("once not positive") << QStringList{"--once", "0"} << 2 << "--once must be";
    QTest::newRow("two pages") << QStringList{"SITE", "SITE"} << 2 << "one page or folder";
    QTest::newRow("no such page") << QStringList{"--once", "1", "SITE/none.html"} << 1
                                  << "no such page or folder";
    QTest::newRow("values not JSON") << QStringList{"--once", "1", "--values", "SITE/page.html", "SITE"} << 1
                                     << "not JSON";
    // /dev/zero never ends, so reading it must stop at the size cap named in the message.
    QTest::newRow("endless values") << QStringList{"--once", "1", "--values", "/dev/zero", "SITE"} << 1
                                    << "\"/dev/zero\" is larger than 16 MiB, the most read for values";
    QTest::newRow("no page") << QStringList{"--once", "1", "SITE/notes.txt"} << 1 << "is no page (.html or .htm)";
}

void TestPageServer::serveCommandRefusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    // Replaces SITE wherever it appears, so "SITE/none.html" also gets the folder's path.
    arguments.replaceInStrings(QStringLiteral("SITE"), m_dir->filePath(QStringLiteral("site")));
    QProcess serve;
    serve.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
                QStringList{QStringLiteral("serve")} + arguments);
    QVERIFY(serve.waitForFinished(10000));
    QCOMPARE(serve.exitCode(), exitCode);
    // Nothing on stdout: no "Serving" line is printed before a refusal.
    QCOMPARE(serve.readAllStandardOutput(), QByteArray());
    const QByteArray err = serve.readAllStandardError();
    QVERIFY2(err.contains(error.toUtf8()), err.constData());
}

void TestPageServer::warnsOffLoopback_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("warns");
    QTest::newRow("IPv4 loopback") << "127.0.0.1" << false;
    QTest::newRow("IPv6 loopback") << "::1" << false;
    QTest::newRow("every address") << "0.0.0.0" << true;
    QTest::newRow("a LAN address") << "192.168.1.5" << true;
}

void TestPageServer::warnsOffLoopback() {
    QFETCH(QString, address);
    QFETCH(bool, warns);
    // Only decided here; the tests never listen anywhere but 127.0.0.1.
    const auto warning = webpage::listenWarning(QHostAddress(address));
    QCOMPARE(warning.has_value(), warns);
    if (warns)
        QVERIFY(warning->contains(address));
}

QTEST_GUILESS_MAIN(TestPageServer)
#include "tst_pageserver.moc"
