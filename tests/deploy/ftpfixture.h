#pragma once
// vsftpd started for the test's run on 127.0.0.1: a user of its own with a password known only to
// the run, and folders the test fills and looks into. It runs as a child process (background=NO)
// from a configuration file in a temporary folder; it needs root to log users in.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

#include <memory>

// A file's bytes, or "<missing>" so that a comparison names what is not there.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline bool run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, arguments);
    p.write(input);
    p.closeWriteChannel();
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A local user made for the run and removed after it: the name carries the process id, so that two
// runs at once never share one.
struct FtpUser {
    QString name;
    QByteArray password;
    uid_t uid = 0;
    gid_t gid = 0;

    bool create() {
        name = QStringLiteral("sketra-dp%1").arg(QCoreApplication::applicationPid());
        for (int i = 0; i < 24; ++i)
            password.append(char('a' + QRandomGenerator::global()->bounded(26)));
        password.append("-Pw7");
        // Home is /, which exists: the server enters it before its own root folder.
        if (!retried(QStringLiteral("useradd"), {QStringLiteral("-M"), QStringLiteral("-d"), QStringLiteral("/"),
                                                 QStringLiteral("-s"), QStringLiteral("/bin/sh"), name}))
            return false;
        if (!retried(QStringLiteral("chpasswd"), {}, name.toUtf8() + ':' + password + '\n'))
            return false;
        const passwd* entry = getpwnam(name.toUtf8().constData());
        if (!entry)
            return false;
        uid = entry->pw_uid;
        gid = entry->pw_gid;
        return true;
    }
    void remove() const {
        if (!name.isEmpty())
            retried(QStringLiteral("userdel"), {name});
    }

private:
    // Suites that run side by side change the user database at once; its lock is taken in turn.
    static bool retried(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (run(program, arguments, input))
                return true;
            QThread::msleep(250);
        }
        return false;
    }
};

class FtpServer {
public:
    enum class Tls { None, Explicit, Implicit };

    // root: the folder the user starts in; certificate: a PEM file holding key and certificate;
    // extra: more lines of vsftpd's configuration (a rate limit, for a transfer slow enough to stop).
    bool start(const QString& folder, const QString& root, Tls tls = Tls::None,
               const QString& certificate = {}, const QString& extra = {}) {
        m_port = freePort();
        QDir().mkpath(folder + QStringLiteral("/empty"));
        QString config = QStringLiteral(
                             "listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                             "anonymous_enable=NO\nlocal_enable=YES\nwrite_enable=YES\nlocal_umask=022\n"
                             "local_root=%2\npam_service_name=vsftpd\nsecure_chroot_dir=%3/empty\n"
                             "seccomp_sandbox=NO\nxferlog_enable=NO\nmax_per_ip=0\nmax_clients=0\n")
                             .arg(QString::number(m_port), root, folder);
        if (tls == Tls::Implicit)
            config += QStringLiteral("implicit_ssl=YES\n");
        if (tls != Tls::None)
            config += QStringLiteral("ssl_enable=YES\nrsa_cert_file=%1\nrsa_private_key_file=%1\n"
                                     "force_local_logins_ssl=YES\nforce_local_data_ssl=YES\n"
                                     "require_ssl_reuse=NO\nssl_tlsv1=YES\n")
                          .arg(certificate);
        config += extra;
        QFile file(folder + QStringLiteral("/vsftpd.conf"));
        if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0)
            return false;
        file.close();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedChannels);
        m_process->start(QStringLiteral("vsftpd"), {file.fileName()});
        if (!m_process->waitForStarted())
            return false;
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(100))
                return true;
            if (m_process->state() != QProcess::Running)
                return false;
            QTest::qWait(50);
        }
        return false;
    }
    void stop() {
        if (m_process) {
            m_process->terminate();
            m_process->waitForFinished();
            m_process.reset();
        }
    }
    ~FtpServer() { stop(); }
    quint16 port() const { return m_port; }

private:
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
};
