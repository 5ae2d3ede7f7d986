#pragma once
// The browser tests' shared parts: a DevTools session on a headless chromium page, a process
// ended with its test, and a browser profile made removable again.

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QWebSocket>
#include <QtTest>

namespace devtools {

// One DevTools session on a page: commands in, results out, in order.
class DevTools {
public:
    bool open(const QUrl& url) {
        m_socket.open(url);
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket,
                         [this](const QString& message) {
                             m_messages.append(QJsonDocument::fromJson(message.toUtf8()).object());
                         });
        const bool connected =
            QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 15000);
        if (!connected)
            qWarning("DevTools connection to %s: %s", qPrintable(url.toString()),
                     qPrintable(m_socket.errorString()));
        return connected;
    }

    QJsonObject call(const QString& method, const QJsonObject& params = {}) {
        const int id = ++m_lastId;
        m_socket.sendTextMessage(
            QString::fromUtf8(QJsonDocument(QJsonObject{{"id", id}, {"method", method}, {"params", params}})
                                  .toJson(QJsonDocument::Compact)));
        QJsonObject result;
        // An empty result fails the caller's checks.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                for (const QJsonObject& m : std::as_const(m_messages)) {
                    if (m.value(u"id").toInt() == id) {
                        result = m;
                        return true;
                    }
                }
                return false;
            },
            30000));
        return result;
    }

    QJsonValue evaluate(const QString& expression) {
        return call(QStringLiteral("Runtime.evaluate"), {{"expression", expression}, {"returnByValue", true}})
            .value(u"result")[u"result"][u"value"];
    }

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_messages;
    int m_lastId = 0;
};

struct Process {
    ~Process() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    QProcess process;
};

// The browser leaves read-only files in its profile, which the temporary folder could not remove.
struct WritableOnExit {
    ~WritableOnExit() {
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString folder;
};

} // namespace devtools
