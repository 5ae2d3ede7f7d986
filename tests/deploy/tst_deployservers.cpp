// sketra-page deploy and rollback over SFTP (sshd) and WebDAV (nginx), each started on 127.0.0.1
// for the run: the same way as over FTP, and the faults each protocol has of its own.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "serverfixtures.h"

namespace {

// Outcome of one sketra-page run; exit stays -1 and both streams stay empty when the process does
// not finish within the wait in sketra(), so every exit comparison then fails.
struct Result {
    int exit = -1;
    QString out;
    QString err;
};

} // namespace

class TestDeployServers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FtpUser m_user;
    SshServer m_ssh;
    DavServer m_dav;
    // Folder served by both servers; each test folder is made directly below it.
    QString m_root;
    // HOME given to every sketra-page run, so its ~/.ssh/known_hosts is the file filled when sshd
    // is started.
    QString m_home;
    QString m_netrc;
    // Same login as m_netrc, but with an x put before the password, for the wrong-password faults.
    QString m_wrongNetrc;
    // Owner of writable WebDAV folders, taken from the nobody entry in initTestCase().
    uid_t m_nobody = 0;
    gid_t m_nogroup = 0;

    // The device URL of a folder below the served root for a protocol, and the folder itself.
    QString url(const QString& protocol, const QString& folder) const {
        if (protocol == u"sftp")
            return QStringLiteral("sftp://%1@127.0.0.1:%2%3/%4/")
                .arg(m_user.name, QString::number(m_ssh.port()), m_root, folder);
        return QStringLiteral("http://%1@127.0.0.1:%2/%3/").arg(m_user.name, QString::number(m_dav.port()), folder);
    }
    QString folder(const QString& protocol, const QString& name, bool writable = true) {
        const QString path = m_root + u'/' + name;
        QDir().mkpath(path);
        const bool sftp = protocol == u"sftp";
        // A folder that is not writable keeps the owner of this root-run test, so with mode 0755
        // neither the login user nor nobody can write to it, which the readonly fault needs.
        if (writable && ::chown(path.toLocal8Bit().constData(), sftp ? m_user.uid : m_nobody, sftp ? m_user.gid : m_nogroup) != 0)
            qFatal("chown failed");
        ::chmod(path.toLocal8Bit().constData(), 0755);
        return path;
    }
    static QStringList listing(const QString& path) {
        // Only regular and hidden files, sorted by name, so a leftover temporary or backup file
        // shows up in the comparisons while subfolders do not.
        return QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // HOME is read from m_home on each call, which lets faults() swap in another home for a single
    // run.
    Result sketra(const QString& command, const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"), QStringList{command} + arguments);
        Result r;
        if (!p.waitForFinished(120000))
            return r;
        r.exit = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        // Each run checks that the password from the netrc file appears in neither output stream.
        QTest::qVerify(!QString(r.out + r.err).contains(QString::fromUtf8(m_user.password)), "password",
                       "never shown", __FILE__, __LINE__);
        return r;
    }

private slots:
    void initTestCase() {
        if (geteuid() != 0)
            QSKIP("sshd and nginx log users in and change to them as root only");
        if (!QFile::exists(QStringLiteral("/usr/sbin/sshd")) || !QFile::exists(QStringLiteral("/usr/sbin/nginx")) ||
            !QFile::exists(QStringLiteral("/usr/lib/nginx/modules/ngx_http_dav_ext_module.so")))
            QSKIP("openssh-server, nginx and libnginx-mod-http-dav-ext are not installed (tools/setup.sh installs them)");
        QVERIFY(m_dir.isValid());
        ::chmod(m_dir.path().toLocal8Bit().constData(), 0755);
        const passwd* nobody = getpwnam("nobody");
        QVERIFY(nobody);
        m_nobody = nobody->pw_uid;
        m_nogroup = nobody->pw_gid;
        QVERIFY(m_user.create());
        m_root = m_dir.filePath(QStringLiteral("root"));
        QDir().mkpath(m_root);
        ::chmod(m_root.toLocal8Bit().constData(), 0755);
        m_home = m_dir.filePath(QStringLiteral("home"));
        m_netrc = m_dir.filePath(QStringLiteral("netrc"));
        QVERIFY(writeFile(m_netrc, "machine 127.0.0.1 login " + m_user.name.toUtf8() + " password " + m_user.password + '\n'));
        m_wrongNetrc = m_dir.filePath(QStringLiteral("wrong-netrc"));
        QVERIFY(writeFile(m_wrongNetrc, "machine 127.0.0.1 login " + m_user.name.toUtf8() + " password x" + m_user.password + '\n'));
        // The host key ends up in the known_hosts file under m_home; the hostkey fault later
        // copies that file, so it has to exist from here on.
        QVERIFY(m_ssh.start(m_dir.filePath(QStringLiteral("sshd")), m_home + QStringLiteral("/.ssh/known_hosts")));
        // nginx serves m_root and checks the same user name and password as sshd.
        QVERIFY(m_dav.start(m_dir.filePath(QStringLiteral("nginx")), m_root, m_user.name, m_user.password));
    }
    void cleanupTestCase() {
        // The servers are stopped before the login user is removed.
        m_ssh.stop();
        m_dav.stop();
        m_user.remove();
    }

    void wholeWay_data() {
        QTest::addColumn<QString>("protocol");
        QTest::newRow("sftp") << "sftp";
        // The row is named webdav but passes "dav", which url() and folder() treat as anything
        // other than "sftp".
        QTest::newRow("webdav") << "dav";
    }
    // Dry run, send, unchanged, a change with its backup within the budget, rollback and back.
    void wholeWay() {
        QFETCH(QString, protocol);
        // other.txt takes 100 of the device's 200-byte budget before anything is sent.
        const QString site = folder(protocol, protocol + QStringLiteral("-site"));
        QVERIFY(writeFile(site + QStringLiteral("/other.txt"), QByteArray(100, 'o')));
        const QString local = m_dir.filePath(protocol + QStringLiteral("-local"));
        QDir().mkpath(local);
        QVERIFY(writeFile(local + QStringLiteral("/index.html"), QByteArray(50, '1')));
        const QString devices = m_dir.filePath(protocol + QStringLiteral(".devices"));
        // One device line: its URL, then the name used as the prefix of each output line, and its
        // byte budget.
        QVERIFY(writeFile(devices, url(protocol, protocol + QStringLiteral("-site")).toUtf8() + " name=dev budget=200\n"));
        const QStringList send{QStringLiteral("--netrc-file"), m_netrc, QStringLiteral("--devices"), devices, local};

        // A dry run reports what it would send, exits 1 because something is pending, and leaves
        // the device untouched.
        Result r = sketra(QStringLiteral("deploy"), send + QStringList{QStringLiteral("--dry-run")});
        QCOMPARE(r.exit, 1);
        QCOMPARE(r.out, QStringLiteral("dev index.html: new\ndev: would send (1 new, 0 changed, 0 unchanged)\n"));
        QCOMPARE(listing(site), QStringList{QStringLiteral("other.txt")});
        r = sketra(QStringLiteral("deploy"), send);
        QCOMPARE(r.out, QStringLiteral("dev index.html: new\ndev: sent (1 new, 0 changed, 0 unchanged)\n"));
        QCOMPARE(r.exit, 0);
        // Sending the same content again finds nothing to do.
        r = sketra(QStringLiteral("deploy"), send);
        QCOMPARE(r.out, QStringLiteral("dev index.html: unchanged\ndev: unchanged\n"));

        // 100 + 60 + the backup's 50 is over 200: nothing moves.
        QVERIFY(writeFile(local + QStringLiteral("/index.html"), QByteArray(60, '2')));
        r = sketra(QStringLiteral("deploy"), send);
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.out.startsWith(QStringLiteral("dev index.html: too large: the folder would hold 210 bytes, over its budget of 200\n")),
                 qPrintable(r.out));
        // 100 + 40 + the backup's 50 is 190, within 200, so the change goes out and the old
        // 50-byte page becomes index.html.bak.
        QVERIFY(writeFile(local + QStringLiteral("/index.html"), QByteArray(40, '2')));
        r = sketra(QStringLiteral("deploy"), send);
        QCOMPARE(r.out, QStringLiteral("dev index.html: changed\ndev: sent (0 new, 1 changed, 0 unchanged)\n"));
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), QByteArray(40, '2'));
        QCOMPARE(readFile(site + QStringLiteral("/index.html.bak")), QByteArray(50, '1'));
        QCOMPARE(listing(site), (QStringList{QStringLiteral("index.html"), QStringLiteral("index.html.bak"),
                                             QStringLiteral("other.txt")}));

        const QStringList rollback{QStringLiteral("--netrc-file"), m_netrc, QStringLiteral("--devices"), devices,
                                   QStringLiteral("index.html")};
        // Rollback swaps the page and its backup, so running it a second time brings the 40-byte
        // page back, still with three files.
        r = sketra(QStringLiteral("rollback"), rollback);
        QCOMPARE(r.out, QStringLiteral("dev index.html: restored from index.html.bak\ndev: restored\n"));
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), QByteArray(50, '1'));
        QCOMPARE(readFile(site + QStringLiteral("/index.html.bak")), QByteArray(40, '2'));
        QCOMPARE(sketra(QStringLiteral("rollback"), rollback).exit, 0);
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), QByteArray(40, '2'));
        QCOMPARE(listing(site).size(), 3);
    }

    void faults_data() {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        // Rows match by contains(), so a reason ending in ": " only fixes the text before whatever
        // detail follows it.
        QTest::newRow("sftp wrong password") << "sftp" << "password" << "failed: login refused (check the user and the .netrc password): ";
        QTest::newRow("sftp no write permission") << "sftp" << "readonly" << "failed: upload failed, the device's page is unchanged: no permission: ";
        QTest::newRow("sftp unknown host key") << "sftp" << "hostkey" << "failed: the server's host key is not the one in ~/.ssh/known_hosts";
        QTest::newRow("sftp no known_hosts") << "sftp" << "noknownhosts" << "known_hosts to check the server's host key against";
        QTest::newRow("webdav wrong password") << "dav" << "password" << "failed: login refused (check the user and the .netrc password): HTTP 401";
        QTest::newRow("webdav no write permission") << "dav" << "readonly" << "failed: upload failed, the device's page is unchanged: the server answered HTTP 500";
        // Both missing rows point the device at no/such, which is never created, while the real
        // folder is still made so its old page can be checked.
        QTest::newRow("webdav missing folder") << "dav" << "missing" << "index.html: failed: the folder does not exist on the device\n";
        QTest::newRow("sftp missing folder") << "sftp" << "missing" << "index.html: failed: the folder does not exist on the device\n";
    }
    // The old page stays, nothing is left beside it, and the reason is said.
    void faults() {
        QFETCH(QString, protocol);
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        const QString name = protocol + QStringLiteral("-fault-") + fault;
        // Only the readonly fault leaves the folder unwritable for the login user and for nobody.
        const QString site = folder(protocol, name, fault != u"readonly");
        QVERIFY(writeFile(site + QStringLiteral("/index.html"), "old page\n"));
        const QString local = m_dir.filePath(name + QStringLiteral("-local/index.html"));
        QDir().mkpath(QFileInfo(local).path());
        QVERIFY(writeFile(local, "new page\n"));
        QString device = url(protocol, fault == u"missing" ? QStringLiteral("no/such") : name);
        const QString known = m_home + QStringLiteral("/.ssh/known_hosts");
        QString home = m_home;
        // The host-key faults get a home of their own; noknownhosts keeps its .ssh folder empty.
        if (fault == u"hostkey" || fault == u"noknownhosts") {
            home = m_dir.filePath(fault);
            QDir().mkpath(home + QStringLiteral("/.ssh"));
            if (fault == u"hostkey")
                QVERIFY(writeFile(home + QStringLiteral("/.ssh/known_hosts"),
                                  readFile(known).replace("AAAA", "AAAB")));
        }
        // The swap makes sketra() use the substitute home for this run only; swapping back
        // restores m_home for the following rows.
        std::swap(home, m_home);
        // Uses a single --device URL instead of a devices file, and a 20-second timeout so a
        // refused connection fails quickly.
        const Result r = sketra(QStringLiteral("deploy"), {QStringLiteral("--netrc-file"),
                                                           fault == u"password" ? m_wrongNetrc : m_netrc,
                                                           QStringLiteral("--timeout"), QStringLiteral("20"),
                                                           QStringLiteral("--device"), device, local});
        std::swap(home, m_home);
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.out.contains(reason), qPrintable(r.out + r.err));
        // Without a device name, each output line starts with the device URL.
        QVERIFY2(r.out.startsWith(device + QStringLiteral(" index.html: failed: ")), qPrintable(r.out));
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), QByteArray("old page\n"));
        // Only the old page may remain: no partial upload and no backup beside it.
        QCOMPARE(listing(site), QStringList{QStringLiteral("index.html")});
    }
};

// Runs the tests without a GUI, since only child processes and files are involved.
QTEST_GUILESS_MAIN(TestDeployServers)
#include "tst_deployservers.moc"
