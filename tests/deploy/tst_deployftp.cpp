// sketra-page deploy and rollback against vsftpd on 127.0.0.1: only what changed is sent, a failed
// send leaves the old page, rollback restores it, and each fault is produced for real.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cutproxy.h"
#include "fixturedatabase.h"
#include "ftpfixture.h"

namespace {

// exit stays -1 when the process did not finish within sketra()'s wait.
struct Result {
    int exit = -1;
    QString out;
    QString err;
};

// A socket that takes connections and never says a word.
struct SilentPort {
    int socket = -1;
    unsigned short port = 0;
    // No accept() is ever called, so the kernel still completes connections up to the backlog of
    // 64, but no greeting ever comes; that gives the "no answer" timeouts.
    SilentPort() {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(socket, 64);
        socklen_t n = sizeof a;
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~SilentPort() { ::close(socket); }
};

// The two pages differ in content and length, so comparing readFile's result tells which version a
// device folder holds.
const QByteArray pageV1 = "<html><body>Druck: <OrvaneWeb>no tag</OrvaneWeb> K\xFChlung v1</body></html>\n";
const QByteArray pageV2 = "<html><body>Druck: v2, a longer page than the first one</body></html>\n";

} // namespace

class TestDeployFtp : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FtpUser m_user;
    // All four servers serve the same m_root, so one device folder can be reached plainly, through
    // explicit TLS, through implicit TLS, or at the limited rate.
    FtpServer m_server;
    FtpServer m_tlsServer;
    FtpServer m_implicitServer;
    FtpServer m_slowServer; // 64 KiB/s: a page of megabytes is still on its way when it is stopped
    QString m_root;
    QString m_netrc;
    QString m_wrongNetrc;

    QString url(const QString& folder, quint16 port = 0, const QString& scheme = QStringLiteral("ftp")) const {
        return QStringLiteral("%1://%2@127.0.0.1:%3/%4/")
            .arg(scheme, m_user.name, QString::number(port ? port : m_server.port()), folder);
    }
    // A device folder owned by the test's user (or by root, which the user cannot write to).
    QString folder(const QString& name, bool writable = true) {
        const QString path = m_root + u'/' + name;
        QDir().mkpath(path);
        // The server writes as the logged-in user, so only a folder owned by that user is
        // writable; a folder left to root with mode 0755 can be entered and read but not written.
        if (writable && ::chown(path.toLocal8Bit().constData(), m_user.uid, m_user.gid) != 0)
            qFatal("chown failed");
        ::chmod(path.toLocal8Bit().constData(), 0755);
        return path;
    }
    QString pages(const QString& name, const QList<std::pair<QString, QByteArray>>& files) {
        const QString path = m_dir.filePath(QStringLiteral("local/") + name);
        QDir().mkpath(path);
        for (const auto& [file, bytes] : files)
            // Not QVERIFY: this helper returns the folder; the failure is recorded all the same.
            QTest::qVerify(writeFile(path + u'/' + file, bytes), "writeFile", "", __FILE__, __LINE__);
        return path;
    }
    static QStringList listing(const QString& path) {
        // Hidden files are listed too, so a leftover temporary file with a leading dot would make
        // a comparison fail.
        return QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // keep lets a caller pass its own QProcess in order to watch it while it runs. Every run,
    // whether it passes or fails, also checks that the password appears nowhere in stdout or
    // stderr.
    Result sketra(const QString& command, const QStringList& arguments, QProcess* keep = nullptr) {
        QProcess local;
        QProcess& p = keep ? *keep : local;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No ~/.netrc of the machine's: the run's own file only.
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
                command.isEmpty() ? arguments : QStringList{command} + arguments);
        Result r;
        if (!p.waitForFinished(120000))
            return r;
        r.exit = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        QTest::qVerify(!QString(r.out + r.err).contains(QString::fromUtf8(m_user.password)), "password", "never shown",
                       __FILE__, __LINE__);
        return r;
    }
    Result deploy(const QStringList& arguments) {
        return sketra(QStringLiteral("deploy"), QStringList{QStringLiteral("--netrc-file"), m_netrc} + arguments);
    }

private slots:
    void initTestCase() {
        if (geteuid() != 0)
            QSKIP("vsftpd logs users in as root only");
        if (QStandardPaths::findExecutable(QStringLiteral("vsftpd")).isEmpty() &&
            !QFile::exists(QStringLiteral("/usr/sbin/vsftpd")))
            QSKIP("vsftpd is not installed (tools/setup.sh installs it)");
        QVERIFY(m_dir.isValid());
        ::chmod(m_dir.path().toLocal8Bit().constData(), 0755);
        // The user must exist before folder() is called, because folder() gives ownership to the
        // user's uid and gid.
        QVERIFY(m_user.create());
        m_root = m_dir.filePath(QStringLiteral("root"));
        folder(QStringLiteral("."));
        QDir().mkpath(m_dir.filePath(QStringLiteral("home")));
        m_netrc = m_dir.filePath(QStringLiteral("netrc"));
        QVERIFY(writeFile(m_netrc, "machine 127.0.0.1 login " + m_user.name.toUtf8() + " password " +
                                       m_user.password + '\n'));
        m_wrongNetrc = m_dir.filePath(QStringLiteral("wrong-netrc"));
        // The wrong file differs from the right one only by a "not-" in front of the password, so
        // the login is refused for that reason alone.
        QVERIFY(writeFile(m_wrongNetrc, "machine 127.0.0.1 login " + m_user.name.toUtf8() + " password not-" +
                                            m_user.password + '\n'));
        ::chmod(m_netrc.toLocal8Bit().constData(), 0600);

        const QString pem = m_dir.filePath(QStringLiteral("server.pem"));
        QVERIFY(run(QStringLiteral("openssl"),
                    {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                     QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                     QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), pem, QStringLiteral("-out"),
                     m_dir.filePath(QStringLiteral("cert.pem"))}));
        // The server configuration names one file as both certificate and private key, so the
        // certificate is appended to the key file.
        QVERIFY(writeFile(pem, readFile(pem) + readFile(m_dir.filePath(QStringLiteral("cert.pem")))));
        QVERIFY(m_server.start(m_dir.filePath(QStringLiteral("ftp")), m_root));
        QVERIFY(m_tlsServer.start(m_dir.filePath(QStringLiteral("ftpes")), m_root, FtpServer::Tls::Explicit, pem));
        QVERIFY(m_implicitServer.start(m_dir.filePath(QStringLiteral("ftps")), m_root, FtpServer::Tls::Implicit, pem));
        QVERIFY(m_slowServer.start(m_dir.filePath(QStringLiteral("slow")), m_root, FtpServer::Tls::None, {},
                                   QStringLiteral("local_max_rate=65536\n")));
    }
    void cleanupTestCase() {
        m_server.stop();
        m_tlsServer.stop();
        m_implicitServer.stop();
        m_slowServer.stop();
        m_user.remove();
    }

    // The whole way: dry run, send, nothing to send, a change with its backup, rollback and back.
    void onlyWhatChangedAndRollback() {
        const QString site = folder(QStringLiteral("site"));
        QVERIFY(writeFile(site + QStringLiteral("/other.txt"), "kept as it is\n"));
        const QString local = pages(QStringLiteral("site"), {{QStringLiteral("index.html"), pageV1},
                                                             {QStringLiteral("logo.txt"), "logo\n"}});
        const QString device = url(QStringLiteral("site"));

        // A dry run that would send something ends with 1 and, as the listing then shows, writes
        // nothing to the device.
        Result r = deploy({QStringLiteral("--dry-run"), QStringLiteral("--device"), device, local});
        QCOMPARE(r.exit, 1);
        QCOMPARE(r.out, QStringLiteral("%1 index.html: new\n%1 logo.txt: new\n"
                                       "%1: would send (2 new, 0 changed, 0 unchanged)\n")
                            .arg(device));
        QCOMPARE(listing(site), QStringList{QStringLiteral("other.txt")});

        r = deploy({QStringLiteral("--device"), device, local});
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.out.endsWith(device + QStringLiteral(": sent (2 new, 0 changed, 0 unchanged)\n")), qPrintable(r.out));
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), pageV1);
        QCOMPARE(listing(site), (QStringList{QStringLiteral("index.html"), QStringLiteral("logo.txt"),
                                             QStringLiteral("other.txt")}));

        // When nothing has changed, a dry run and a real run both end with 0 and print the same
        // lines.
        for (const bool dry : {true, false}) {
            r = deploy(QStringList{QStringLiteral("--device"), device, local} +
                       (dry ? QStringList{QStringLiteral("--dry-run")} : QStringList{}));
            QCOMPARE(r.exit, 0);
            QCOMPARE(r.out, QStringLiteral("%1 index.html: unchanged\n%1 logo.txt: unchanged\n%1: unchanged\n").arg(device));
        }

        QVERIFY(writeFile(local + QStringLiteral("/index.html"), pageV2));
        r = deploy({QStringLiteral("--device"), device, QStringLiteral("--dry-run"), local});
        QCOMPARE(r.exit, 1);
        QVERIFY(r.out.contains(QStringLiteral(" index.html: changed\n")));
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), pageV1);
        // A single file can be given in place of the folder; logo.txt then goes unmentioned.
        r = deploy({QStringLiteral("--device"), device, local + QStringLiteral("/index.html")});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out, QStringLiteral("%1 index.html: changed\n%1: sent (0 new, 1 changed, 0 unchanged)\n").arg(device));
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), pageV2);
        QCOMPARE(readFile(site + QStringLiteral("/index.html.bak")), pageV1);
        QCOMPARE(listing(site), (QStringList{QStringLiteral("index.html"), QStringLiteral("index.html.bak"),
                                             QStringLiteral("logo.txt"), QStringLiteral("other.txt")}));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(site + QStringLiteral("/index.html")).constData(), &info), 0);
        // The mode 0644 follows from the servers' local_umask=022.
        QCOMPARE(info.st_mode & 0777, 0644u);

        // Rollback swaps the page and its backup: a second one undoes the first.
        const QStringList rollback{QStringLiteral("--netrc-file"), m_netrc, QStringLiteral("--device"), device,
                                   QStringLiteral("index.html")};
        r = sketra(QStringLiteral("rollback"), rollback);
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out, QStringLiteral("%1 index.html: restored from index.html.bak\n%1: restored\n").arg(device));
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), pageV1);
        QCOMPARE(readFile(site + QStringLiteral("/index.html.bak")), pageV2);
        QCOMPARE(sketra(QStringLiteral("rollback"), rollback).exit, 0);
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), pageV2);
        // The two rollbacks swapped the files in place, so the folder still holds its four files.
        QCOMPARE(listing(site).size(), 4);

        r = sketra(QStringLiteral("rollback"), {QStringLiteral("--netrc-file"), m_netrc, QStringLiteral("--device"),
                                                device, QStringLiteral("logo.txt")});
        QCOMPARE(r.exit, 1);
        // logo.txt was never replaced, so it has no backup to roll back to.
        QCOMPARE(r.out, QStringLiteral("%1 logo.txt: failed: no backup logo.txt.bak on the device\n"
                                       "%1: failed: logo.txt: no backup logo.txt.bak on the device\n")
                            .arg(device));
    }

    // Each fault for real; the device's old page stays and no temporary file is left behind.
    void faults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("reason");
        // Each reason is a substring that is looked for in stdout and stderr together.
        QTest::newRow("connection refused") << "refused" << 1 << ": failed: cannot connect: ";
        QTest::newRow("never answers") << "silent" << 1 << ": failed: no answer within 2 s (--timeout)";
        QTest::newRow("wrong password") << "password" << 1 << ": failed: login refused (check the user and the .netrc password): 530";
        QTest::newRow("no write permission") << "readonly" << 1 << ": failed: upload failed, the device's page is unchanged: ";
        QTest::newRow("missing folder") << "missing" << 1 << ": failed: cannot enter the folder (it does not exist or is closed to this user): 550";
        QTest::newRow("cut mid-file") << "cut" << 1 << "the device's page is unchanged";
        // The count 100000 is the quiet proxy's limit; 4194 is the start of the size of the page
        // of just over 4 MiB that faults() sends.
        QTest::newRow("cut quietly") << "quiet" << 1 << ": failed: the upload arrived with 100000 of 4194";
        QTest::newRow("disk full") << "full" << 1 << ": failed: upload failed, the device's page is unchanged: ";
        QTest::newRow("self-signed certificate") << "certificate" << 1 << ": failed: the server's certificate does not verify";
        QTest::newRow("plain login to a TLS-only server") << "tls-only" << 1 << ": failed: login refused";
        // An unknown scheme is a usage error with exit 2, so the line checks of the exit-1 cases
        // are skipped for it.
        QTest::newRow("unknown scheme") << "scheme" << 2 << "unknown scheme \"tftp\"";
    }
    void faults() {
        QFETCH(QString, fault);
        QFETCH(int, exit);
        QFETCH(QString, reason);
        const QString name = QStringLiteral("fault-") + fault;
        const QString site = folder(name, fault != u"readonly");
        // A small file system of its own for the device's folder, which the new page cannot fit.
        struct Unmount {
            // The destructor also runs when QSKIP or a failed check leaves the test early, so no
            // mount outlives the row.
            QString path;
            ~Unmount() {
                if (!path.isEmpty())
                    ::umount2(path.toLocal8Bit().constData(), MNT_DETACH); // the server may still be in it
            }
        } unmount;
        if (fault == u"full") {
            // A 64 KiB tmpfs owned by the user holds pageV1 but not a page of 4 MiB.
            const QByteArray options = "size=64k,mode=0755,uid=" + QByteArray::number(m_user.uid) +
                                       ",gid=" + QByteArray::number(m_user.gid);
            if (::mount("tmpfs", site.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) != 0)
                QSKIP("no tmpfs can be mounted here");
            unmount.path = site;
        }
        QVERIFY(writeFile(site + QStringLiteral("/index.html"), pageV1));
        // Large enough that the cut comes while it is still being written.
        QByteArray big = pageV2;
        // Numbered paragraphs are appended until the page reaches at least 4 MiB, so it is far
        // past the proxy's 100000 bytes.
        while (big.size() < 4 * 1024 * 1024)
            big += "<p>" + QByteArray::number(big.size()) + "</p>\n";
        const QString local = pages(name, {{QStringLiteral("index.html"), big}});

        QString device = url(name);
        // Room for a loaded or sanitized build; only the silent port waits out the short bound.
        QStringList extra{QStringLiteral("--timeout"), QStringLiteral("10")};
        SilentPort silent;
        std::unique_ptr<CutProxy> proxy;
        if (fault == u"refused")
            device = url(name, freePort());
        else if (fault == u"silent") {
            device = url(name, silent.port);
            extra = QStringList{QStringLiteral("--timeout"), QStringLiteral("2")};
        }
        else if (fault == u"password")
            // The server answers a wrong password only after a pause.
            extra = QStringList{QStringLiteral("--timeout"), QStringLiteral("20"), QStringLiteral("--netrc-file"), m_wrongNetrc};
        else if (fault == u"missing")
            device = url(QStringLiteral("no/such/folder"));
        else if (fault == u"cut") {
            // The proxy stands in front of the plain server, and each data connection is cut after
            // 100000 bytes.
            proxy = std::make_unique<CutProxy>(m_server.port(), 100000);
            device = url(name, proxy->port());
            extra = QStringList{QStringLiteral("--timeout"), QStringLiteral("20")};
        } else if (fault == u"quiet") {
            proxy = std::make_unique<CutProxy>(m_server.port(), 100000, true);
            device = url(name, proxy->port());
            extra = QStringList{QStringLiteral("--timeout"), QStringLiteral("20")};
        } else if (fault == u"certificate")
            device = url(name, m_tlsServer.port(), QStringLiteral("ftpes"));
        else if (fault == u"tls-only")
            device = url(name, m_tlsServer.port());
        else if (fault == u"scheme")
            device = url(name, 0, QStringLiteral("tftp"));

        const Result r = deploy(extra + QStringList{QStringLiteral("--device"), device, local});
        QCOMPARE(r.exit, exit);
        QVERIFY2(QString(r.out + r.err).contains(reason), qPrintable(r.out + r.err));
        if (exit == 1) {
            QVERIFY2(r.out.startsWith(device + QStringLiteral(" index.html: failed: ")), qPrintable(r.out));
            // A failed device prints exactly two lines: one for the file and one summary for the
            // device.
            QCOMPARE(r.out.count(u'\n'), 2);
        }
        // After any fault, the old page must be intact and no temporary file may remain.
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), pageV1);
        QCOMPARE(listing(site), QStringList{QStringLiteral("index.html")});
    }

    // Ctrl+C or a stop mid-file: the upload ends, its temporary file goes, the old page stays, and
    // the process ends by the signal (so a shell sees 128 + the signal).
    void stoppedMidFile_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void stoppedMidFile() {
        QFETCH(int, signal);
        const QString name = QStringLiteral("stopped-%1").arg(signal);
        const QString site = folder(name);
        QVERIFY(writeFile(site + QStringLiteral("/index.html"), pageV1));
        QByteArray big = pageV2;
        // At the slow server's 64 KiB/s, 8 MiB take about 128 s, so the upload is surely still
        // running when the signal is sent.
        while (big.size() < 8 * 1024 * 1024)
            big += "<p>" + QByteArray::number(big.size()) + "</p>\n";
        const QString local = pages(name, {{QStringLiteral("index.html"), big}});
        const QString device = url(name, m_slowServer.port());

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"),
                {QStringLiteral("deploy"), QStringLiteral("--netrc-file"), m_netrc,
                 QStringLiteral("--timeout"), QStringLiteral("600"), QStringLiteral("--device"), device,
                 local});
        QVERIFY(p.waitForStarted());
        const QString temporary = site + QStringLiteral("/.index.html.sketra-tmp");
        // Waiting until the temporary file holds bytes ensures the signal lands mid-file rather
        // than before the upload starts.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(temporary).size() > 0, 60000);
        QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // The test expects QProcess to report the death by signal as a crash, with the signal's
        // number as the exit code.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        QCOMPARE(p.exitCode(), signal);
        QCOMPARE(out, QStringLiteral("%1 index.html: failed: cancelled, the device's page is unchanged\n"
                                     "%1: failed: index.html: cancelled, the device's page is unchanged\n")
                          .arg(device));
        QCOMPARE(listing(site), QStringList{QStringLiteral("index.html")});
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), pageV1);
    }

    // --insecure takes the self-signed certificate, and says so on every line.
    void tls_data() {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("explicit") << "ftpes";
        QTest::newRow("implicit") << "ftps";
    }
    void tls() {
        QFETCH(QString, scheme);
        const QString site = folder(scheme);
        const QString local = pages(scheme, {{QStringLiteral("index.html"), pageV1}});
        // ftps goes to the implicit-TLS server, and ftpes to the one that starts TLS on a plain
        // connection.
        const QString device =
            url(scheme, scheme == u"ftps" ? m_implicitServer.port() : m_tlsServer.port(), scheme);
        Result r = deploy({QStringLiteral("--device"), device, local});
        // Without --insecure, the self-signed certificate from initTestCase fails verification.
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.out.contains(QStringLiteral("index.html: failed: the server's certificate does not verify")), qPrintable(r.out));
        r = deploy({QStringLiteral("--insecure"), QStringLiteral("--device"), device, local});
        QCOMPARE(r.exit, 0);
        const QString note = QStringLiteral(" (--insecure: the server was not verified)\n");
        // The note is appended to the file line and to the summary line alike.
        QCOMPARE(r.out, device + QStringLiteral(" index.html: new") + note + device +
                            QStringLiteral(": sent (1 new, 0 changed, 0 unchanged)") + note);
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), pageV1);
    }

    // Progress goes to a terminal only: a pipe gets the result lines and nothing else.
    void progressOnTerminal() {
        const QString site = folder(QStringLiteral("progress"));
        const QString local = pages(QStringLiteral("progress"), {{QStringLiteral("index.html"), pageV1}});
        const QString device = url(QStringLiteral("progress"));
        const Result piped = deploy({QStringLiteral("--dry-run"), QStringLiteral("--device"), device, local});
        QCOMPARE(piped.err, QString());
        // script runs the command through a shell; HOME points nowhere so no netrc of the
        // machine's can be read, and the file given by --netrc-file is the only one used.
        const QString command = QStringLiteral("HOME=/nonexistent %1/sketra-page deploy --dry-run --netrc-file %2 --device %3 %4")
                                    .arg(QStringLiteral(SKETRA_BIN_DIR), m_netrc, device, local);
        QProcess script;
        // script gives the program a pseudo-terminal, so progress is drawn; -q silences script's
        // own messages, -e hands back the command's exit status, -c gives the command, and
        // /dev/null takes the typescript.
        script.start(QStringLiteral("script"), {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
        QVERIFY(script.waitForFinished(60000));
        const QString out = QString::fromUtf8(script.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("\r[0/1 devices] ") + device + QStringLiteral(" ...")), qPrintable(out));
        // On a terminal, each result line starts with a carriage return and an
        // erase-to-end-of-line, which wipe the progress line first.
        QVERIFY2(out.contains(QStringLiteral("\r\033[K") + device + QStringLiteral(" index.html: new")), qPrintable(out));
        QCOMPARE(script.exitCode(), 1);
        QCOMPARE(listing(site), QStringList{});
    }

    // The budget counts every file the folder holds after the change, the backup included.
    void budget() {
        const QString site = folder(QStringLiteral("flash"));
        QVERIFY(writeFile(site + QStringLiteral("/other.txt"), QByteArray(1000, 'o')));
        const QString local = pages(QStringLiteral("flash"), {{QStringLiteral("index.html"), QByteArray(500, 'a')}});
        const QString devices = m_dir.filePath(QStringLiteral("flash-devices"));
        // Each call rewrites the devices file with one line: the URL, a display name, and the byte
        // budget.
        auto send = [&](qint64 budget, bool dry = false) {
            QTest::qVerify(writeFile(devices, url(QStringLiteral("flash")).toUtf8() +
                                                  " name=flash budget=" + QByteArray::number(budget) + '\n'),
                           "writeFile", "", __FILE__, __LINE__);
            return deploy(QStringList{QStringLiteral("--devices"), devices, local} +
                          (dry ? QStringList{QStringLiteral("--dry-run")} : QStringList{}));
        };
        for (const bool dry : {true, false}) {
            // 1000 bytes of other.txt plus the 500 of the new page make 1500, so a budget of 1499
            // refuses both the dry run and the real run.
            const Result r = send(1499, dry);
            QCOMPARE(r.exit, 1);
            QCOMPARE(r.out, QStringLiteral("flash index.html: too large: the folder would hold 1500 bytes, over its budget of 1499\n"
                                           "flash: failed: too large: the folder would hold 1500 bytes, over its budget of 1499\n"));
            QCOMPARE(listing(site), QStringList{QStringLiteral("other.txt")});
        }
        QCOMPARE(send(1500).exit, 0);
        // 1000 + 600 + the 500 of the backup.
        QVERIFY(writeFile(local + QStringLiteral("/index.html"), QByteArray(600, 'b')));
        // A budget of 2099 is one byte short of the 2100 in the comment above, so the page is
        // refused and the device keeps the 500-byte page.
        QVERIFY(send(2099).out.contains(QStringLiteral("over its budget of 2099")));
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), QByteArray(500, 'a'));
        QCOMPARE(send(2100).exit, 0);
        QCOMPARE(readFile(site + QStringLiteral("/index.html.bak")), QByteArray(500, 'a'));
    }

    // Nineteen devices on one server and one that never answers: the dead one holds none of the
    // others, fails with its reason, and the exit status says not everything went.
    void manyDevices() {
        SilentPort dead;
        // The list holds a comment line and a blank line among the device lines.
        QByteArray list = "# nineteen presses and a dead one\n";
        for (int i = 1; i <= 19; ++i) {
            folder(QStringLiteral("press-%1").arg(i));
            list += url(QStringLiteral("press-%1").arg(i)).toUtf8() + " name=press-" + QByteArray::number(i) + '\n';
        }
        list += "\n" + url(QStringLiteral("dead"), dead.port).toUtf8() + " name=dead\n";
        const QString devices = m_dir.filePath(QStringLiteral("plant-devices"));
        QVERIFY(writeFile(devices, list));
        const QString local = pages(QStringLiteral("plant"), {{QStringLiteral("index.html"), pageV1}});

        QProcess process;
        QProcess* p = &process;
        // The check runs as soon as the process starts and reads its command line from /proc, so
        // the password must not be among the arguments. A failing QVERIFY there leaves only the
        // lambda, but the failure is still recorded.
        QMetaObject::Connection watch = connect(p, &QProcess::started, this, [p, this] {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(p->processId()));
            if (cmdline.open(QIODevice::ReadOnly))
                QVERIFY(!cmdline.readAll().contains(m_user.password));
        });
        // With four jobs, the dead device holds one worker for its 10 s while the other three go
        // on sending to the nineteen presses.
        const Result r = sketra(QStringLiteral("deploy"),
                                {QStringLiteral("--netrc-file"), m_netrc, QStringLiteral("--jobs"), QStringLiteral("4"),
                                 QStringLiteral("--timeout"), QStringLiteral("10"), QStringLiteral("--devices"), devices, local},
                                p);
        disconnect(watch);
        QCOMPARE(r.exit, 1);
        // Exactly nineteen whole lines of "sent" are expected, one for each press.
        QCOMPARE(r.out.count(QRegularExpression(QStringLiteral("^press-\\d+: sent \\(1 new, 0 changed, 0 unchanged\\)$"),
                                                QRegularExpression::MultilineOption)),
                 19);
        QVERIFY2(r.out.contains(QStringLiteral("\ndead: failed: index.html: no answer within 10 s (--timeout)\n")),
                 qPrintable(r.out));
        for (int i = 1; i <= 19; ++i)
            QCOMPARE(readFile(m_root + QStringLiteral("/press-%1/index.html").arg(i)), pageV1);
    }

    // With --network, a page whose tags do not check holds back the device's files unless --force;
    // files that are no page go as they are.
    void checkedBeforeItLeaves() {
        // The fixture database is built from the sample network's JSON.
        const QString database = importFixture(m_dir, readFile(QStringLiteral(SKETRA_SOURCE_DIR "/data/sample-network.json")),
                                               QStringLiteral("sample.db"));
        const QString local = pages(QStringLiteral("checked"), {{QStringLiteral("logo.txt"), "logo\n"}});
        // Without a command, the program writes the page for the given NV into the folder that is
        // about to be deployed.
        Result r = sketra(QString(), {QStringLiteral("--database"), database, QStringLiteral("--network"),
                                      QStringLiteral("Harbour Office"), QStringLiteral("--kind"), QStringLiteral("raw"),
                                      QStringLiteral("--nv"), QStringLiteral("Building\\Lobby Controller\\nviLampValue"),
                                      QStringLiteral("--output"), local + QStringLiteral("/lobby.html")});
        QCOMPARE(r.exit, 0);
        const QString site = folder(QStringLiteral("checked"));
        const QString device = url(QStringLiteral("checked"));
        const QStringList network{QStringLiteral("--database"), database, QStringLiteral("--network"),
                                  QStringLiteral("Harbour Office"), QStringLiteral("--device"), device, local};
        r = deploy(network + QStringList{QStringLiteral("--dry-run")});
        QCOMPARE(r.exit, 1);
        QCOMPARE(r.out, QStringLiteral("%1 lobby.html: new\n%1 logo.txt: new\n%1: would send (2 new, 0 changed, 0 unchanged)\n")
                            .arg(device));

        // A page for an NV the network no longer has, by name or by address: check says missing.
        QByteArray page = readFile(local + QStringLiteral("/lobby.html"));
        // The name and the address are both replaced, so the tag matches the network by neither
        // one.
        QVERIFY(page.contains("nviLampValue") && page.contains(".NO:3."));
        QVERIFY(writeFile(local + QStringLiteral("/lobby.html"),
                          page.replace("nviLampValue", "nviLampGone").replace(".NO:3.", ".NO:99.")));
        const QString refusal = QStringLiteral("%1 lobby.html: failed: 1 of 1 tags do not check against the network "
                                               "\"Harbour Office\" (sketra-page check shows them; --force sends the page anyway)\n")
                                    .arg(device);
        for (const bool dry : {true, false}) {
            r = deploy(network + (dry ? QStringList{QStringLiteral("--dry-run")} : QStringList{}));
            QCOMPARE(r.exit, 1);
            QVERIFY2(r.out.startsWith(refusal), qPrintable(r.out));
            // logo.txt is no page and passes its own check, but the failed page still holds it
            // back.
            QVERIFY2(r.out.contains(device + QStringLiteral(" logo.txt: failed: not sent: lobby.html: 1 of 1 tags")),
                     qPrintable(r.out));
            QCOMPARE(listing(site), QStringList{});
        }
        // With --force, the failing page is sent as it stands.
        r = deploy(network + QStringList{QStringLiteral("--force")});
        QCOMPARE(r.exit, 0);
        QCOMPARE(readFile(site + QStringLiteral("/lobby.html")), page);
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("no device") << QStringList{QStringLiteral("x.html")} << "give the devices by --device URL or by --devices FILE";
        QTest::newRow("password in url") << QStringList{QStringLiteral("--device"), QStringLiteral("ftp://u:Pw-in-url@h/"), QStringLiteral("x.html")}
                                         << "\"ftp://u@h/\" carries a password";
        QTest::newRow("jobs") << QStringList{QStringLiteral("--jobs"), QStringLiteral("0"), QStringLiteral("--device"), QStringLiteral("ftp://h/"), QStringLiteral("x.html")}
                              << "--jobs takes a number from 1 to 64";
        QTest::newRow("no page") << QStringList{QStringLiteral("--device"), QStringLiteral("ftp://h/")} << "no page or folder given";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const Result r = sketra(QStringLiteral("deploy"), arguments);
        // Each of these is a usage error, ending with 2 before any connection is made.
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        // The error names the URL without its password.
        QVERIFY(!r.err.contains(QStringLiteral("Pw-in-url")));
        QVERIFY(r.out.isEmpty());
    }
};

// The test runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDeployFtp)
#include "tst_deployftp.moc"
