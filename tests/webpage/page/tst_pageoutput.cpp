// Where sketra-page and Save As put a page: pipes and devices written in place and never
// replaced, standard output checked, a folder that refuses the temporary file, short writes; the
// ISO-8859-1 check on the page's own lines; and a database that fails during the scan.

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <objectserver.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "damage.h"
#include "fixturenetwork.h"
#include "networkopener.h"
#include "pagefile.h"
#include "pagegenerator.h"
#include "plainopeningview.h"

namespace {

const QString tool = QStringLiteral(SKETRA_BIN_DIR "/sketra-page");
const QStringList page{"--network", "Harbour Office", "--nv",
                       "Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint"};
const int nobody = 65534;

struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

// Runs sketra-page; limited runs it as a user other than root (root writes anywhere) under a file
// size limit of that many 512-byte blocks (0: none), with the signal the limit raises ignored, so
// that writes past it fail with EFBIG, as on a full disk.
Run run(const QStringList& arguments, bool asOtherUser = false, int fileBlocks = 0,
        const QString& stdoutFile = {}) {
    QStringList command{tool};
    command += arguments;
    if (fileBlocks > 0)
        command =
            QStringList{"sh", "-c", QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$@\"").arg(fileBlocks),
                        "sh"} +
            command;
    if (asOtherUser && ::geteuid() == 0)
        command = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"} + command;
    QProcess process;
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(120000))
        qFatal("sketra-page did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

mode_t typeOf(const QString& path, bool followLinks = true) {
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

// A folder the other user may not write in (and, as root, a file in it that user owns).
void refuseWriting(const QString& folder) {
    if (::geteuid() == 0)
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    else
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
}
void giveToOtherUser(const QString& path) {
    if (::geteuid() == 0)
        QVERIFY(::chown(QFile::encodeName(path).constData(), nobody, nobody) == 0);
}

} // namespace

class TestPageOutput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void specialTargetsAreWrittenInPlace_data();
    void specialTargetsAreWrittenInPlace();
    void fullOutputIsReported();
    void folderThatRefusesTheTemporaryFile_data();
    void folderThatRefusesTheTemporaryFile();
    void unencodableCharacters_data();
    void unencodableCharacters();
    void damagedDatabaseDuringTheScan();
    void readOnlyFolderNeedsNoLockFile();

private:
    bool otherUserAvailable() const {
        return ::geteuid() != 0 || !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
    }

    QTemporaryDir m_dir;
    QString m_database;
    QByteArray m_page; // the page as written to standard output
};

void TestPageOutput::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Reachable by the other user; the database's folder writable by it (the system lock lives there).
    QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777) == 0);
    m_database = m_dir.filePath(QStringLiteral("sample.db"));
    const objectserver::ImportResult imported =
        objectserver::importDescription(m_database, testData(QStringLiteral("../data/sample-network.json")));
    QVERIFY2(imported.ok, qPrintable(imported.error));
    QVERIFY(::chmod(QFile::encodeName(m_database).constData(), 0644) == 0);
    // The system lock beside it, made now for everyone: a run as root must not keep the other user out.
    const QByteArray lock = QFile::encodeName(m_database + QStringLiteral(".network-1.lock"));
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT, 0666);
    QVERIFY(fd >= 0 && ::fchmod(fd, 0666) == 0);
    ::close(fd);
    const Run shown = run(QStringList{"--database", m_database} + page);
    QCOMPARE(shown.status, 0);
    m_page = shown.out;
    QVERIFY(m_page.startsWith("<HTML>"));
}

void TestPageOutput::specialTargetsAreWrittenInPlace_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("formTarget"); // the saved copy's form target; empty: the page as shown
    QTest::newRow("- is standard output") << "-" << QString();
    QTest::newRow("/dev/stdout") << "/dev/stdout"
                                 << "stdout";
    QTest::newRow("a named pipe") << "fifo"
                                  << "fifo";
}

void TestPageOutput::specialTargetsAreWrittenInPlace() {
    QFETCH(QString, target);
    QFETCH(QString, formTarget);
    QByteArray expected = m_page;
    if (!formTarget.isEmpty())
        expected.replace("your_webpage_here.html", formTarget.toLatin1()).append("\r\n");

    const mode_t before = typeOf(target, false);
    int reader = -1;
    if (target == u"fifo") {
        target = m_dir.filePath(QStringLiteral("fifo"));
        QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0600) == 0);
        // A reader that is there before the writer, and does not wait for it.
        reader = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
    }
    const Run r = run(QStringList{"--database", m_database, "--output", target} + page);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    if (reader >= 0) {
        QByteArray received(256 * 1024, '\0');
        const ssize_t n = ::read(reader, received.data(), size_t(received.size()));
        ::close(reader);
        QVERIFY(n > 0);
        received.truncate(n);
        QCOMPARE(received, expected);
        QCOMPARE(typeOf(target), mode_t(S_IFIFO));
    } else {
        QCOMPARE(r.out, expected);
        QCOMPARE(typeOf(target, false), before); // /dev/stdout is still the link it was
    }
}

void TestPageOutput::fullOutputIsReported() {
    // A device that refuses every byte: status 1 with the cause, and the device node stays.
    Run r = run(QStringList{"--database", m_database, "--output", "/dev/full"} + page);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(u"\"/dev/full\":\nNo space left on device"), qPrintable(r.err));
    QCOMPARE(typeOf(QStringLiteral("/dev/full")), mode_t(S_IFCHR));

    for (const QStringList& arguments :
         {page, QStringList{"--network", "Harbour Office", "--list-paths"}, QStringList{"--help"}}) {
        r = run(QStringList{"--database", m_database} + arguments, false, 0, QStringLiteral("/dev/full"));
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err,
                 QStringLiteral("sketra-page: cannot write to standard output: No space left on device\n"));
    }

    // A short write into the temporary file (the file size limit stands for a full disk): the
    // cause is named and the earlier file stays.
    const QString earlier = m_dir.filePath(QStringLiteral("earlier.html"));
    writeFile(earlier, "earlier page");
    r = run(QStringList{"--database", m_database, "--output", earlier} + page, false, 2);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(u"File too large") &&
                 r.err.contains(u"Any earlier file of that name is unchanged."),
             qPrintable(r.err));
    QCOMPARE(fileBytes(earlier), QByteArray("earlier page"));
}

void TestPageOutput::folderThatRefusesTheTemporaryFile_data() {
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<int>("fileBlocks");
    QTest::addColumn<QString>("error"); // empty: saved in place
    QTest::newRow("writable file: written in place") << true << 0 << QString();
    QTest::newRow("file not writable") << false << 0 << "Any earlier file of that name is unchanged.";
    QTest::newRow("no room for the new length")
        << true << 2 << "File too large\n\nAny earlier file of that name is unchanged.";
}

void TestPageOutput::folderThatRefusesTheTemporaryFile() {
    QFETCH(bool, fileWritable);
    QFETCH(int, fileBlocks);
    QFETCH(QString, error);
    if (!otherUserAvailable())
        QSKIP("running as root without setpriv: no user to whom a folder is read-only");
    const QString folder =
        m_dir.filePath(QStringLiteral("locked-%1").arg(QTest::currentDataTag()).replace(u' ', u'-'));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/floor.html");
    writeFile(target, "earlier page");
    if (fileWritable)
        giveToOtherUser(target);
    else
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0444) == 0);
    refuseWriting(folder);

    const Run r = run(QStringList{"--database", m_database, "--output", target} + page, true, fileBlocks);
    if (error.isEmpty()) {
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QByteArray expected = m_page;
        expected.replace("your_webpage_here.html", "floor.html").append("\r\n");
        QCOMPARE(fileBytes(target), expected);
    } else {
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QCOMPARE(fileBytes(target), QByteArray("earlier page"));
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("floor.html")});
}

void TestPageOutput::unencodableCharacters_data() {
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<QString>("subsystem");
    QTest::addColumn<QString>("secondNv");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("refusal"); // empty: the page is saved
    const QString plain = QStringLiteral("unencodable.html");
    QTest::newRow("raw page leaves subsystem names out") << false << "Zone\u0100"
                                                         << "nvoB" << plain << QString();
    QTest::newRow("formatted page holds them: the row's NV")
        << true << "Zone\u0100"
        << "nvoB" << plain << "The NV \"Zone\u0100\\Dev\\nviA\" holds the character \"\u0100\" (U+0100)";
    QTest::newRow("U+00FF is ISO-8859-1") << false << "Zone"
                                          << "nvo\u00ff" << plain << QString();
    QTest::newRow("U+0100 is not: the NV that holds it")
        << false << "Zone"
        << "nvo\u0100" << plain << "The NV \"Zone\\Dev\\nvo\u0100\" holds the character \"\u0100\" (U+0100)";
    QTest::newRow("a file name the form cannot name")
        << true << "Zone"
        << "nvoB"
        << "page\u0100.html"
        << "The file name \"page\u0100.html\" holds the character \"\u0100\" (U+0100)";
    QTest::newRow("an NV's row comes before the form")
        << true << "Zone"
        << "nvo\u0101"
        << "page\u0100.html"
        << "The NV \"Zone\\Dev\\nvo\u0101\" holds the character \"\u0101\" (U+0101)";
}

// A page is refused when ISO-8859-1 cannot carry a character it shows, naming where it is.
void TestPageOutput::unencodableCharacters() {
    QFETCH(bool, formatted);
    QFETCH(QString, subsystem);
    QFETCH(QString, secondNv);
    QFETCH(QString, fileName);
    QFETCH(QString, refusal);
    const QStringList paths{subsystem + QStringLiteral("\\Dev\\nviA"),
                            QStringLiteral("Zone\\Dev\\") + secondNv};
    const auto lookup = [&](const QString& path) {
        webpage::NvTagInfo info;
        const QStringList parts = path.split(u'\\');
        info.subsystemName = parts.at(0);
        info.deviceName = parts.at(1);
        info.nvName = parts.at(2);
        info.isOutput = info.nvName.startsWith(u"nvo");
        info.isElsewhere = true;
        return info;
    };
    webpage::PageOptions options;
    options.formatted = formatted;
    const webpage::CompactPage page = webpage::CompactPage::generate(paths, options, lookup);
    const QString path = m_dir.filePath(fileName);
    QFile::remove(path);
    const webpage::SaveOutcome outcome = webpage::savePage(page, path);
    if (refusal.isEmpty()) {
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(fileBytes(path), webpage::savedPageText(page.text(), fileName).toLatin1());
        QCOMPARE(fileBytes(path).contains('\xff'), secondNv.contains(u'\u00ff'));
    } else {
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.message.contains(refusal), qPrintable(outcome.message));
        QVERIFY(!QFile::exists(path));
    }
}

// A table page zeroed: the headless run ends with status 1 and names the database; the wizard's
// opening goes on with what it read, and one error box after the scan says why the tree is short.
void TestPageOutput::damagedDatabaseDuringTheScan() {
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.db"));
    QVERIFY(QFile::copy(m_database, damaged));
    zeroTableRootPage(damaged, QStringLiteral("device"));

    const Run r = run({"--database", damaged, "--network", "Harbour Office", "--list-paths"});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.contains(QStringLiteral("The network database '%1' is damaged").arg(damaged)),
             qPrintable(r.err));

    objectserver::ObjectServer server(damaged);
    server.open();
    PlainOpeningView view;
    NetworkOpener opener(
        server, view, [] { return false; }, [] { return QStringLiteral("Harbour Office"); });
    QVERIFY(opener.openSelectedNetwork());
    QCOMPARE(view.told.size(), size_t(1));
    QCOMPARE(view.told[0].notice, OpeningView::Notice::Error);
    QVERIFY2(view.told[0].text.contains(QStringLiteral("'%1' is damaged").arg(damaged)),
             qPrintable(view.told[0].text));
    QVERIFY(view.tree.nvPaths().isEmpty());
}

// The page tool only reads and takes no lock: a database in a folder the user cannot write to
// (where no lock file could be made) is read all the same, and nothing is left beside it.
void TestPageOutput::readOnlyFolderNeedsNoLockFile() {
    if (!otherUserAvailable())
        QSKIP("running as root without setpriv: no user to whom a folder is read-only");
    const QString folder = m_dir.filePath(QStringLiteral("no-locks"));
    QVERIFY(QDir().mkpath(folder));
    const QString database = folder + QStringLiteral("/sample.db");
    QVERIFY(QFile::copy(m_database, database));
    refuseWriting(folder);
    const Run r = run({"--database", database, "--network", "Harbour Office", "--list-paths"}, true);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(!r.out.isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("sample.db")});
}

QTEST_GUILESS_MAIN(TestPageOutput)
#include "tst_pageoutput.moc"
