#pragma once
// A stand-in for the device's web server, for looking at pages before they go out: serves one page
// held in memory, or the files of one folder, over HTTP, with every tag replaced as the device
// would (pagepreview.h). Built on Qt's HTTP server; this class only decides what each request gets.
//
// It is never a way into the machine: one page served from a file serves that page only; a folder
// serves only the web files inside it (pages, style sheets, scripts, images), never a dot-file or
// anything in a dot-folder, never anything a link leads to outside it, and only regular files,
// opened without blocking (a FIFO stops nothing). A request larger than maxRequestBytes or a form
// with more than maxFields fields is refused. Each connection must send its request head within
// headDeadlineMs of opening, and one that opens with an empty line is refused at once; when
// maxConnections are open, or the process is out of descriptors, the oldest goes to make room, so
// idle and slow connections never keep a request from being answered. It listens on the address it is
// given (the loopback address unless told otherwise).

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
    static constexpr int maxConnections = 512;
    static constexpr int headDeadlineMs = 5000;
    static constexpr int connectionLifetimeMs = 30000;

    explicit PageServer(QObject* parent = nullptr);
    ~PageServer() override;

    // The web files of folder; defaultPage (a file name in it, may be empty) answers "/" and the
    // generator's form target "your_webpage_here.html".
    void serveFolder(const QString& folder, const QString& defaultPage);
    // The page in file, read again for every request, under its own name; nothing else is served.
    void servePageFile(const QString& file);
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

    // The bytes of a web file of the folder (or the page file), with the refusal when there are none.
    struct File {
        std::optional<Answer> refusal;
        QString relative; // below the folder
        QByteArray bytes;
    };
    File readServedFile(const QString& relative) const;

    std::unique_ptr<Http> m_http;
    QDir m_root;
    enum class Mode { Folder, PageFile, InMemory } m_mode = Mode::Folder;
    QString m_pageFile;
    QString m_defaultPage;
    QString m_pageText; // the page held in memory
    SimulatedValues m_values;
    QHostAddress m_address;
};

// The warning printed when the server listens on an address other than loopback; nothing for a
// loopback address.
std::optional<QString> listenWarning(const QHostAddress& address);

} // namespace webpage
