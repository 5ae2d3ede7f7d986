/*
 * Starts sshd and nginx on free loopback ports as foreground child processes for the deploy tests,
 * using configuration files written into a given folder. ChildServer holds the process and the
 * port; its launch() starts the program and then waits until the port accepts a TCP connection.
 * SshServer and DavServer each choose a port with freePort(), write their files, and finish with
 * launch(). stop(), which the destructor also calls, terminates the child and waits for it to end.
 */
#pragma once
// sshd (for SFTP) and nginx with its WebDAV modules, started for the test's run on 127.0.0.1 from
// configuration files in a temporary folder, as child processes that stay in the foreground.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include "ftpfixture.h"

class ChildServer {
public:
    ~ChildServer() { stop(); }
    quint16 port() const { return m_port; }
    void stop() {
        if (m_process) {
            m_process->terminate();
            m_process->waitForFinished();
            m_process.reset();
        }
    }

protected:
    // m_port must be set before this call, because readiness is judged by connecting to it. There
    // are up to 100 tries, each waiting up to 100 ms for the connection and then 50 ms more, so
    // roughly 15 s at most. The call gives false at once if the child has exited, for example on a
    // configuration error. Standard output is discarded, while standard error shows in the test's
    // own output.
    bool launch(const QString& program, const QStringList& arguments) {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->start(program, arguments);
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
    // The result reports only whether the open and the write call succeeded.
    static bool write(const QString& path, const QString& text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
    }
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

// Password logins of local users; its host key is written to knownHosts for the client to check.
class SshServer : public ChildServer {
public:
    bool start(const QString& folder, const QString& knownHosts) {
        m_port = freePort();
        QDir().mkpath(folder);
        const QString key = folder + QStringLiteral("/hostkey");
        // The host key is made without a passphrase (-N with an empty argument), so sshd can load
        // it unattended.
        if (!run(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                                QStringLiteral("-N"), QString(), QStringLiteral("-f"), key}))
            return false;
        QFile pub(key + QStringLiteral(".pub"));
        if (!pub.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> words = pub.readAll().split(' ');
        QDir().mkpath(QFileInfo(knownHosts).path());
        if (!write(knownHosts, QStringLiteral("[127.0.0.1]:%1 %2 %3\n")
                                   .arg(QString::number(m_port), QString::fromUtf8(words.value(0)),
                                        QString::fromUtf8(words.value(1)))))
            return false;
        // sshd insists on its privilege separation folder.
        QDir().mkpath(QStringLiteral("/run/sshd"));
        const QString config = folder + QStringLiteral("/sshd_config");
        // Only password logins through PAM are allowed, and SFTP is served inside sshd by
        // internal-sftp. The configured port and host key are the ones made above.
        if (!write(config, QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2\nPidFile none\nUsePAM yes\n"
                                          "PasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
                                          "PubkeyAuthentication no\nAuthorizedKeysFile none\n"
                                          "Subsystem sftp internal-sftp\n")
                               .arg(QString::number(m_port), key)))
            return false;
        return launch(QStringLiteral("/usr/sbin/sshd"), {QStringLiteral("-D"), QStringLiteral("-f"), config});
    }
};

// WebDAV on root: PUT, DELETE, MOVE, PROPFIND, behind basic authentication of one user. The
// workers write as nobody.
class DavServer : public ChildServer {
public:
    bool start(const QString& folder, const QString& root, const QString& user, const QByteArray& password) {
        m_port = freePort();
        QDir().mkpath(folder);
        QProcess hash;
        // openssl reads the password from standard input, so the password never appears on a
        // command line. Its output is an apr1 hash, and the user:hash line written from it is the
        // form that auth_basic_user_file reads.
        hash.start(QStringLiteral("openssl"), {QStringLiteral("passwd"), QStringLiteral("-apr1"), QStringLiteral("-stdin")});
        hash.write(password + '\n');
        hash.closeWriteChannel();
        if (!hash.waitForFinished() || hash.exitCode() != 0)
            return false;
        if (!write(folder + QStringLiteral("/htpasswd"),
                   user + u':' + QString::fromUtf8(hash.readAllStandardOutput().trimmed()) + u'\n'))
            return false;
        const QString config = folder + QStringLiteral("/nginx.conf");
        // %1 is the fixture's folder: the pid file, the error log and every temporary path lie in
        // it, so nginx writes nothing outside it except under root. client_max_body_size 0 lifts
        // the size limit for uploads, and the loaded dav_ext module adds PROPFIND and OPTIONS to
        // the core WebDAV methods.
        const QString text = QStringLiteral(
            "load_module /usr/lib/nginx/modules/ngx_http_dav_ext_module.so;\n"
            "daemon off;\nuser nobody nogroup;\nworker_processes 1;\npid %1/nginx.pid;\nerror_log %1/error.log;\n"
            "events { worker_connections 64; }\n"
            "http {\n access_log off;\n client_body_temp_path %1/body;\n proxy_temp_path %1/proxy;\n"
            " fastcgi_temp_path %1/fastcgi;\n uwsgi_temp_path %1/uwsgi;\n scgi_temp_path %1/scgi;\n"
            " server {\n  listen 127.0.0.1:%2;\n  root %3;\n"
            "  location / {\n   dav_methods PUT DELETE MKCOL COPY MOVE;\n   dav_ext_methods PROPFIND OPTIONS;\n"
            "   client_max_body_size 0;\n   auth_basic devices;\n   auth_basic_user_file %1/htpasswd;\n  }\n }\n}\n")
                                 .arg(folder, QString::number(m_port), root);
        if (!write(config, text))
            return false;
        // -p makes the folder nginx's prefix and -c names the file; with "daemon off" the process
        // stays the child that stop() terminates.
        return launch(QStringLiteral("nginx"), {QStringLiteral("-p"), folder, QStringLiteral("-c"), config});
    }
};
