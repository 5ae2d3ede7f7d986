#include "pageserver.h"

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <list>

#include "pagegenerator.h"

namespace webpage {
namespace {

constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

PageServer::Answer plain(int status, const QString& text) {
    return {status, QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8() + '\n'};
}

bool isHtml(const QString& name) {
    return name.endsWith(u".html", Qt::CaseInsensitive) || name.endsWith(u".htm", Qt::CaseInsensitive);
}

// The web files a folder serves, by suffix, with the type each is sent as; anything else there
// (notes, keys, databases) is not served.
std::optional<QByteArray> webFileType(const QString& name) {
    static const std::pair<const char*, const char*> types[] = {
        {"html", "text/html; charset=iso-8859-1"},
        {"htm", "text/html; charset=iso-8859-1"},
        {"css", "text/css"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"svg", "image/svg+xml"},
        {"webp", "image/webp"},
        {"bmp", "image/bmp"},
        {"ico", "image/vnd.microsoft.icon"},
    };
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const QString suffix = name.mid(dot + 1).toLower();
    for (const auto& [known, type] : types) {
        if (suffix == QLatin1String(known))
            return QByteArray(type);
    }
    return std::nullopt;
}

// The segments of target below root, both canonical; nothing when target is not root or inside
// it. Compared segment by segment, so that "/srv/site-private" is not taken to be inside "/srv/site".
std::optional<QStringList> segmentsInside(const QString& root, const QString& target) {
    if (root.isEmpty() || target.isEmpty())
        return std::nullopt;
    const QStringList rootSegments = root.split(u'/', Qt::SkipEmptyParts);
    QStringList targetSegments = target.split(u'/', Qt::SkipEmptyParts);
    if (targetSegments.size() < rootSegments.size())
        return std::nullopt;
    for (qsizetype i = 0; i < rootSegments.size(); ++i) {
        if (targetSegments.at(i) != rootSegments.at(i))
            return std::nullopt;
    }
    return targetSegments.mid(rootSegments.size());
}

bool anyHidden(const QStringList& segments) {
    return std::any_of(segments.begin(), segments.end(), [](const QString& s) { return s.startsWith(u'.'); });
}

// A regular file's bytes, up to limit. The file is opened without blocking and looked at through
// the open descriptor, so that a FIFO or a device answers at once and is refused. A process out of
// descriptors or memory is busy, not refused: the same request succeeds a moment later.
enum class ReadOutcome { Ok, NotRegular, TooLarge, Failed, OutOfResources };
ReadOutcome readRegularFile(const QString& path, qint64 limit, QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == EMFILE || errno == ENFILE || errno == ENOMEM ? ReadOutcome::OutOfResources
                                                                       : ReadOutcome::Failed;
    struct stat status = {};
    ReadOutcome outcome = ReadOutcome::Ok;
    if (::fstat(fd, &status) != 0)
        outcome = ReadOutcome::Failed;
    else if (!S_ISREG(status.st_mode))
        outcome = ReadOutcome::NotRegular;
    else if (status.st_size > limit)
        outcome = ReadOutcome::TooLarge;
    if (outcome == ReadOutcome::Ok) {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            // A file that grows while it is read is cut at the bound.
            bytes = file.read(limit + 1);
            if (file.error() != QFileDevice::NoError)
                outcome = ReadOutcome::Failed;
            else if (bytes.size() > limit)
                outcome = ReadOutcome::TooLarge;
        } else {
            outcome = ReadOutcome::Failed;
        }
    }
    ::close(fd);
    return outcome;
}

// The page in the charset it is sent in; what that charset cannot carry becomes a reference.
QByteArray latin1Bytes(const QString& text) {
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; }))
        return text.toLatin1();
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            safe += QStringLiteral("&#%1;").arg(c.unicode());
        else
            safe += c;
    }
    return safe.toLatin1();
}

// The path's segments, decoded. Nothing when the path would name anything but a file or folder
// below the served one: "." or "..", an empty segment ("//etc"), a separator or a zero hidden in
// an escape.
std::optional<QStringList> pathSegments(const QUrl& url) {
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (!path.startsWith('/'))
        return std::nullopt;
    QList<QByteArray> parts = path.mid(1).split('/');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast(); // "/" and "folder/"
    QStringList segments;
    for (const QByteArray& part : parts) {
        const QString segment = QString::fromUtf8(QByteArray::fromPercentEncoding(part));
        if (segment.isEmpty() || segment == u"." || segment == u".." || segment.contains(u'/') ||
            segment.contains(u'\\') || segment.contains(QChar(0)))
            return std::nullopt;
        segments.append(segment);
    }
    return segments;
}

QString hostText(const QHostAddress& address) {
    return address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']'
                                                               : address.toString();
}

} // namespace

// Counts the bytes of each connection before Qt's HTTP server reads them, refuses a request that
// grows too large or a head that comes too late, and makes room for a new connection by closing
// the oldest; Qt 6.4's server itself reads without a limit and waits for ever.
class PageServer::Listener : public QTcpServer {
public:
    explicit Listener(PageServer& owner)
        : m_owner(owner) {
        // Out of descriptors, Qt stops accepting for good. The oldest connection makes room as it
        // does at the connection limit; with none open, accepting is tried again shortly.
        connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::SocketResourceError)
                return;
            if (!m_open.empty()) {
                QTcpSocket* oldest = m_open.front();
                m_open.pop_front();
                oldest->abort();
            }
            QTimer::singleShot(m_open.empty() ? acceptRetryMs : 0, this, &QTcpServer::resumeAccepting);
        });
    }

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // The oldest is the one most likely idle: a request that arrives whole is answered at once.
        if (m_open.size() >= size_t(maxConnections)) {
            QTcpSocket* oldest = m_open.front();
            m_open.pop_front();
            oldest->abort();
        }
        m_open.push_back(socket);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_open.remove(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);

        struct Progress {
            qint64 received = 0;
            QByteArray tail; // the last bytes seen, for a head end that comes in pieces
            bool requestLineBegun = false;
            bool headComplete = false;
        };
        auto progress = std::make_shared<Progress>();
        // Connected before the HTTP server's own handler, so it runs first on every read and sees
        // each byte once (the server reads all that is there each time).
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, progress] {
            const qint64 available = socket->bytesAvailable();
            progress->received += available;
            if (progress->received > maxRequestBytes) {
                refuse(socket, 413, "Payload Too Large", "The request is too large.");
                return;
            }
            if (!progress->headComplete) {
                const QByteArray seen = progress->tail + socket->peek(available);
                // A connection that opens with an empty line holds no request (a browser never
                // sends one on a fresh connection); Qt's server would skip it and wait on.
                if (!progress->requestLineBegun) {
                    if (seen.startsWith('\n') || seen.startsWith("\r\n")) {
                        refuse(socket, 400, "Bad Request", "The request is empty.");
                        return;
                    }
                    progress->requestLineBegun = seen != "\r";
                }
                progress->headComplete = seen.contains("\n\r\n") || seen.contains("\n\n");
                progress->tail = seen.right(2);
            }
        });
        QTimer::singleShot(headDeadlineMs, socket, [this, socket, progress] {
            if (!progress->headComplete)
                refuse(socket, 408, "Request Timeout", "The request did not arrive in time.");
        });
        QTimer::singleShot(connectionLifetimeMs, socket, [socket] { socket->abort(); });
        addPendingConnection(socket);
    }

private:
    static constexpr int acceptRetryMs = 100;

    // Answers and stops reading the request; the rest of it is read and dropped until the client
    // closes (or a moment later), so that the client sees the answer rather than a reset.
    void refuse(QTcpSocket* socket, int status, const char* reason, const char* text) {
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        if (socket->isTransactionStarted())
            socket->rollbackTransaction();
        socket->readAll();
        const QByteArray body = QByteArray(text) + '\n';
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                      "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(2000, socket, [socket] { socket->disconnectFromHost(); });
        emit m_owner.answered(status);
    }

    PageServer& m_owner;
    std::list<QTcpSocket*> m_open; // in the order they came
};

class PageServer::Http : public QAbstractHttpServer {
public:
    explicit Http(PageServer& owner)
        : m_owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        QString method;
        switch (request.method()) {
        case QHttpServerRequest::Method::Get:
            method = QStringLiteral("GET");
            break;
        case QHttpServerRequest::Method::Post:
            method = QStringLiteral("POST");
            break;
        default:
            method = QStringLiteral("OTHER");
        }
        const Answer a = m_owner.answer(method, request.url(), request.body(), request.value("content-type"),
                                        request.value("referer"));
        {
            QHttpServerResponder responder = makeResponder(request, socket);
            responder.write(a.body,
                            {{QByteArrayLiteral("Content-Type"), a.contentType},
                             {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")},
                             {QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")},
                             {QByteArrayLiteral("Connection"), QByteArrayLiteral("close")}},
                            QHttpServerResponder::StatusCode(a.status));
        }
        // One request per connection keeps the byte count above per request.
        socket->disconnectFromHost();
        emit m_owner.answered(a.status);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override {
        socket->disconnectFromHost();
    }

private:
    PageServer& m_owner;
};

PageServer::PageServer(QObject* parent)
    : QObject(parent)
    , m_http(std::make_unique<Http>(*this)) {}

PageServer::~PageServer() = default;

void PageServer::serveFolder(const QString& folder, const QString& defaultPage) {
    m_mode = Mode::Folder;
    m_root = QDir(folder);
    m_defaultPage = defaultPage;
}

void PageServer::servePageFile(const QString& file) {
    m_mode = Mode::PageFile;
    m_pageFile = file;
    m_defaultPage = QFileInfo(file).fileName();
}

void PageServer::servePage(const QString& name, const QString& pageText) {
    m_mode = Mode::InMemory;
    m_defaultPage = name;
    m_pageText = pageText;
}

bool PageServer::listen(const QHostAddress& address, quint16 port, QString* error) {
    auto* listener = new Listener(*this);
    if (!listener->listen(address, port)) {
        *error = listener->errorString();
        delete listener;
        return false;
    }
    m_address = address;
    m_http->bind(listener);
    return true;
}

quint16 PageServer::port() const {
    const QList<QTcpServer*> servers = m_http->servers();
    return servers.isEmpty() ? 0 : servers.first()->serverPort();
}

QUrl PageServer::pageUrl() const {
    return QUrl(QStringLiteral("http://%1:%2/").arg(hostText(m_address)).arg(port()) +
                QString::fromLatin1(QUrl::toPercentEncoding(m_defaultPage)));
}

PageServer::Answer PageServer::answer(const QString& method, const QUrl& url, const QByteArray& body,
                                      const QByteArray& contentType, const QByteArray& referer) {
    if (method != u"GET" && method != u"POST")
        return plain(405, QStringLiteral("Only GET and POST are answered."));
    const std::optional<QStringList> segments = pathSegments(url);
    if (!segments)
        return plain(403, QStringLiteral("That path leaves the served folder."));
    const bool formTarget = segments->size() == 1 && segments->first() == QLatin1String(webpage::formTarget);

    if (m_mode != Mode::Folder) {
        if (!segments->isEmpty() && !formTarget &&
            !(segments->size() == 1 && segments->first() == m_defaultPage))
            return plain(404, QStringLiteral("Only the page is served."));
        if (m_mode == Mode::InMemory)
            return answerPage(m_defaultPage, m_pageText, method, url, body, contentType);
        const File page = readServedFile({});
        if (page.refusal)
            return *page.refusal;
        return answerPage(m_defaultPage, QString::fromLatin1(page.bytes), method, url, body, contentType);
    }

    // A dot-file or dot-folder is not there, as far as a browser can tell.
    if (anyHidden(*segments))
        return plain(404, QStringLiteral("Not found."));
    QString relative = segments->join(u'/');
    if (segments->isEmpty() && !m_defaultPage.isEmpty())
        relative = m_defaultPage;
    if (formTarget && !QFileInfo::exists(m_root.filePath(relative))) {
        // The generator's placeholder posts back to the page it came from.
        const auto from = m_defaultPage.isEmpty() ? pageNameFromReferer(referer) : m_defaultPage;
        if (!from)
            return plain(404, QStringLiteral("No page to post back to."));
        relative = *from;
    }
    const QFileInfo info(m_root.filePath(relative));
    if (info.isDir()) {
        const auto inside = segmentsInside(m_root.canonicalPath(), info.canonicalFilePath());
        if (!inside)
            return plain(403, QStringLiteral("That path leaves the served folder."));
        if (anyHidden(*inside))
            return plain(404, QStringLiteral("Not found."));
        QString list = QStringLiteral("<HTML><BODY><H3>%1</H3><UL>\r\n").arg(escapeHtml(u'/' + relative));
        const QStringList names = QDir(info.canonicalFilePath())
                                      .entryList({QStringLiteral("*.html"), QStringLiteral("*.htm")},
                                                 QDir::Files, QDir::Name);
        for (const QString& name : names) {
            const QString href = relative.isEmpty() ? name : relative + u'/' + name;
            list += QStringLiteral("<LI><A HREF=\"/%1\">%2</A>\r\n")
                        .arg(QString::fromLatin1(QUrl::toPercentEncoding(href, "/")), escapeHtml(name));
        }
        list += QStringLiteral("</UL></BODY></HTML>\r\n");
        return {200, QByteArrayLiteral("text/html; charset=iso-8859-1"), latin1Bytes(list)};
    }

    const File file = readServedFile(relative);
    if (file.refusal)
        return *file.refusal;
    if (isHtml(file.relative))
        return answerPage(file.relative, QString::fromLatin1(file.bytes), method, url, body, contentType);
    if (method != u"GET")
        return plain(405, QStringLiteral("Only pages take forms."));
    return {200, *webFileType(file.relative), file.bytes};
}

PageServer::File PageServer::readServedFile(const QString& relative) const {
    File file;
    QString path;
    if (m_mode == Mode::PageFile) {
        path = m_pageFile;
        file.relative = m_defaultPage;
    } else {
        // The file the path leads to once every link is followed: it must lie inside the folder,
        // and neither its name nor the one asked for may be a dot-file or other than a web file.
        const QFileInfo info(m_root.filePath(relative));
        path = info.canonicalFilePath();
        if (path.isEmpty())
            return {plain(404, QStringLiteral("Not found.")), {}, {}};
        const auto inside = segmentsInside(m_root.canonicalPath(), path);
        if (!inside || inside->isEmpty())
            return {plain(403, QStringLiteral("That path leaves the served folder.")), {}, {}};
        if (anyHidden(*inside) || !webFileType(relative) || !webFileType(inside->last()))
            return {plain(404, QStringLiteral("Not found.")), {}, {}};
        file.relative = relative;
    }
    switch (readRegularFile(path, maxFileBytes, file.bytes)) {
    case ReadOutcome::Ok:
        break;
    case ReadOutcome::NotRegular:
        file.refusal = plain(404, QStringLiteral("Not found."));
        break;
    case ReadOutcome::TooLarge:
        file.refusal = plain(413, QStringLiteral("The file is too large to serve."));
        break;
    case ReadOutcome::Failed:
        file.refusal = plain(403, QStringLiteral("The file cannot be read."));
        break;
    case ReadOutcome::OutOfResources:
        file.refusal = plain(503, QStringLiteral("The server has too many files open; try again in a moment."));
        break;
    }
    return file;
}

PageServer::Answer PageServer::answerPage(const QString&, const QString& pageText, const QString& method,
                                          const QUrl& url, const QByteArray& body,
                                          const QByteArray& contentType) {
    std::optional<FormFields> form;
    if (method == u"POST") {
        if (!contentType.toLower().startsWith("application/x-www-form-urlencoded"))
            return plain(415, QStringLiteral("A form must be sent as application/x-www-form-urlencoded."));
        form = parseForm(body, maxFields);
    } else {
        form = parseForm(url.query(QUrl::FullyEncoded).toLatin1(), maxFields);
    }
    if (!form)
        return plain(413, QStringLiteral("The form has too many fields."));
    if (!form->isEmpty())
        applyForm(pageText, *form, m_values);
    const QString rendered = renderPage(pageText, m_values);
    m_values.step();
    return {200, QByteArrayLiteral("text/html; charset=iso-8859-1"), latin1Bytes(rendered)};
}

std::optional<QString> PageServer::pageNameFromReferer(const QByteArray& referer) const {
    const auto segments = pathSegments(QUrl(QString::fromLatin1(referer)));
    if (!segments || segments->isEmpty())
        return std::nullopt;
    if (anyHidden(*segments))
        return std::nullopt;
    const QString relative = segments->join(u'/');
    const QFileInfo file(m_root.filePath(relative));
    const auto inside = segmentsInside(m_root.canonicalPath(), file.canonicalFilePath());
    if (!file.isFile() || !isHtml(relative) || !inside || anyHidden(*inside))
        return std::nullopt;
    return relative;
}

std::optional<QString> listenWarning(const QHostAddress& address) {
    if (address.isLoopback())
        return std::nullopt;
    return QCoreApplication::translate("pageserver",
                                       "warning: listening on %1, not on the loopback address: anyone "
                                       "who can reach this machine there can read the served files and "
                                       "write the simulated values")
        .arg(address.toString());
}

} // namespace webpage
