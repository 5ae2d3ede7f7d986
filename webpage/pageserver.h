#pragma once
// A stand-in for the device's web server, for looking at pages before they go out: serves one page
// held in memory, or the files of one folder, over HTTP, with every tag replaced as the device
// would (pagepreview.h). Built on Qt's HTTP server; this class only decides what each request gets.
//
// It is never a way into the machine: only files inside the served folder are answered (no "..",
// no absolute path, no link that leads out), a request larger than maxRequestBytes or a form with
// more than maxFields fields is refused, connections are limited in number and lifetime, and it
// listens on the address it is given (the loopback address unless told otherwise).

#include <QDir>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

#include "pagepreview.h"

class QHttpServerRequest;
class QHttpServerResponder;

namespace webpage {

class PageServer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxRequestBytes = 64 * 1024;
    static constexpr int maxFields = 256;
    static constexpr int maxConnections = 16;
    static constexpr int connectionLifetimeMs = 30000;

    explicit PageServer(QObject* parent = nullptr);
    ~PageServer() override;

    // The files of folder; defaultPage (a file name in it, may be empty) answers "/" and the
    // generator's form target "your_webpage_here.html".
    void serveFolder(const QString& folder, const QString& defaultPage);
    // One page held in memory under name; nothing else is served.
    void servePage(const QString& name, const QString& pageText);
    void setValues(const SimulatedValues& values) { m_values = values; }
    const SimulatedValues& values() const { return m_values; }

    // Starts listening (port 0: any free port). False with the reason in error when it cannot.
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    // The URL of the default page (or of the folder when there is none).
    QUrl pageUrl() const;

    // The answer to one request, without HTTP around it; the server calls it for every request.
    struct Answer {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
    };
    Answer answer(const QString& method, const QUrl& url, const QByteArray& body,
                  const QByteArray& contentType, const QByteArray& referer);

signals:
    // One request was answered (status is the HTTP status).
    void answered(int status);

private:
    class Http;
    class Listener;

    Answer answerPage(const QString& name, const QString& pageText, const QString& method, const QUrl& url,
                      const QByteArray& body, const QByteArray& contentType);
    std::optional<QString> pageNameFromReferer(const QByteArray& referer) const;

    std::unique_ptr<Http> m_http;
    QDir m_root;
    bool m_inMemory = false;
    QString m_defaultPage;
    QString m_pageText; // the page held in memory
    SimulatedValues m_values;
    QHostAddress m_address;
};

// The warning printed when the server listens on an address other than loopback; nothing for a
// loopback address.
std::optional<QString> listenWarning(const QHostAddress& address);

} // namespace webpage
