/*
 * Answers the preview server's HTTP requests. Listener accepts each connection itself so it can
 * count bytes, cap the number open and abort old ones before handing the socket to Qt's HTTP
 * server. Http turns every parsed request into a call to PageServer::answer and writes the
 * returned Answer back before closing the connection. answer reads the mode set by servePage or
 * serveFolder (m_inMemory, m_root, m_defaultPage, m_pageText) on each request, so a serve call
 * takes effect from the next request on. The SimulatedValues in m_values are shared by all
 * requests: forms write them and each rendered page steps them.
 */
#include "pageserver.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMimeDatabase>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "pagegenerator.h"

namespace webpage {
namespace {

// 16 * 1024 * 1024 = 16777216 bytes; the size is checked before anything is read.
constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

// Every refusal is UTF-8 text ending in a newline, so a client shows it as it stands.
PageServer::Answer plain(int status, const QString& text) {
    return {status, QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8() + '\n'};
}

bool isHtml(const QString& name) {
    return name.endsWith(u".html", Qt::CaseInsensitive) || name.endsWith(u".htm", Qt::CaseInsensitive);
}

// The page in the charset it is sent in; what that charset cannot carry becomes a reference.
QByteArray latin1Bytes(const QString& text) {
    // Characters above 0xFF become decimal references, e.g. U+20AC becomes "&#8364;", so the final
    // toLatin1 finds only characters it can carry.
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
    // Kept fully encoded so the path is split before any escape is decoded: "/a%2Fb" gives one
    // part that decodes to "a/b" and is then refused, rather than two segments.
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (!path.startsWith('/'))
        return std::nullopt;
    // "/" gives one empty part, removed below, so an empty list stands for the served root;
    // "/folder/" gives "folder".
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

// An IPv6 address needs brackets inside a URL: ::1 becomes "[::1]".
QString hostText(const QHostAddress& address) {
    return address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']'
                                                               : address.toString();
}

} // namespace

// Counts the bytes of each connection before Qt's HTTP server reads them, and refuses a request
// that grows too large or a connection too many; Qt 6.4's server itself reads without a limit.
class PageServer::Listener : public QTcpServer {
public:
    explicit Listener(PageServer& owner)
        : m_owner(owner) {}

protected:
    // The socket is made here, not by QTcpServer, so its signals are connected before Qt's server
    // sees it.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // A refused socket is never counted, so it does not hold a place among the maxConnections
        // (16).
        if (m_open >= maxConnections) {
            refuse(socket, 503, "Service Unavailable", "Too many connections.");
            return;
        }
        ++m_open;
        // The count falls only when the socket object is destroyed, not when it disconnects.
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        // Shared because the lambda is copied; it sums every read of the connection, so with
        // maxRequestBytes at 65536 a 70000-byte request is refused on the read that takes the
        // total past 65536.
        auto received = std::make_shared<qint64>(0);
        // Connected before the HTTP server's own handler, so it runs first on every read.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            *received += socket->bytesAvailable();
            if (*received > maxRequestBytes)
                refuse(socket, 413, "Payload Too Large", "The request is too large.");
        });
        // The timer has the socket as its context, so it is dropped if the socket goes first;
        // otherwise the connection is cut after 30000 ms whatever its state.
        QTimer::singleShot(connectionLifetimeMs, socket, [socket] { socket->abort(); });
        addPendingConnection(socket);
    }

private:
    // Answers and stops reading the request; the rest of it is read and dropped until the client
    // closes (or a moment later), so that the client sees the answer rather than a reset.
    void refuse(QTcpSocket* socket, int status, const char* reason, const char* text) {
        // Disconnecting every receiver, the HTTP server's too, stops it from parsing more of this
        // request.
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        // Rolling back first makes readAll drop the bytes a started transaction was holding as
        // well.
        if (socket->isTransactionStarted())
            socket->rollbackTransaction();
        socket->readAll();
        // Content-Length counts the body with its newline.
        const QByteArray body = QByteArray(text) + '\n';
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                      "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(2000, socket, [socket] { socket->disconnectFromHost(); });
        // A refusal is reported like any answer, so the owner sees every status sent.
        emit m_owner.answered(status);
    }

    PageServer& m_owner;
    int m_open = 0;
};

class PageServer::Http : public QAbstractHttpServer {
public:
    explicit Http(PageServer& owner)
        : m_owner(owner) {}

protected:
    // Methods other than GET and POST become "OTHER", which answer refuses with 405.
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
            // The responder is destroyed at the end of this block, before the socket is asked to
            // close.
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
    // No request reaches here while handleRequest returns true; the connection is closed without
    // an answer.
    void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override {
        socket->disconnectFromHost();
    }

private:
    PageServer& m_owner;
};

// No listener exists until listen binds one.
PageServer::PageServer(QObject* parent)
    : QObject(parent)
    , m_http(std::make_unique<Http>(*this)) {}

PageServer::~PageServer() = default;

// m_pageText is kept but no longer read.
void PageServer::serveFolder(const QString& folder, const QString& defaultPage) {
    m_inMemory = false;
    m_root = QDir(folder);
    m_defaultPage = defaultPage;
}

void PageServer::servePage(const QString& name, const QString& pageText) {
    m_inMemory = true;
    m_defaultPage = name;
    m_pageText = pageText;
}

// error is written without a check, so a caller passes a valid pointer; on failure the listener is
// deleted and nothing is bound.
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

// 0 before a successful listen; after listening on port 0 it gives the port that was actually
// chosen.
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
    // Compared on the decoded single segment, so only the bare name at the top level counts as the
    // form target.
    const bool formTarget = segments->size() == 1 && segments->first() == QLatin1String(webpage::formTarget);

    // "/", the form target and the page's own name all get the page; any other path is 404.
    if (m_inMemory) {
        if (segments->isEmpty() || formTarget ||
            (segments->size() == 1 && segments->first() == m_defaultPage))
            return answerPage(m_defaultPage, m_pageText, method, url, body, contentType);
        return plain(404, QStringLiteral("Only the page is served."));
    }

    QString relative = segments->join(u'/');
    // "/" maps to the default page when there is one, else to the folder itself, which is listed
    // below.
    if (segments->isEmpty() && !m_defaultPage.isEmpty())
        relative = m_defaultPage;
    // A real file named like the placeholder is served as itself; only when none exists does the
    // post go back to the default page, or without one to the page named by the Referer.
    if (formTarget && !QFileInfo::exists(m_root.filePath(relative))) {
        // The generator's placeholder posts back to the page it came from.
        const auto from = m_defaultPage.isEmpty() ? pageNameFromReferer(referer) : m_defaultPage;
        if (!from)
            return plain(404, QStringLiteral("No page to post back to."));
        relative = *from;
    }
    // exists is checked first because canonicalFilePath is empty for a missing file.
    const QFileInfo file(m_root.filePath(relative));
    if (!file.exists())
        return plain(404, QStringLiteral("Not found."));
    // Canonical paths follow links, so a link leading out of the folder is refused; root is empty
    // when the folder does not exist, and then everything is refused.
    const QString root = m_root.canonicalPath();
    const QString target = file.canonicalFilePath();
    if (root.isEmpty() || (target != root && !target.startsWith(root + u'/')))
        return plain(403, QStringLiteral("That path leaves the served folder."));

    // Only .html and .htm files are listed; names are escaped for the text and percent-encoded,
    // keeping '/', for the links.
    if (file.isDir()) {
        QString list = QStringLiteral("<HTML><BODY><H3>%1</H3><UL>\r\n").arg(escapeHtml(u'/' + relative));
        const QStringList names = QDir(target).entryList({QStringLiteral("*.html"), QStringLiteral("*.htm")},
                                                         QDir::Files, QDir::Name);
        for (const QString& name : names) {
            const QString href = relative.isEmpty() ? name : relative + u'/' + name;
            list += QStringLiteral("<LI><A HREF=\"/%1\">%2</A>\r\n")
                        .arg(QString::fromLatin1(QUrl::toPercentEncoding(href, "/")), escapeHtml(name));
        }
        list += QStringLiteral("</UL></BODY></HTML>\r\n");
        return {200, QByteArrayLiteral("text/html; charset=iso-8859-1"), latin1Bytes(list)};
    }

    QFile in(target);
    // A file larger than 16777216 bytes is refused before it is opened or read.
    if (in.size() > maxFileBytes)
        return plain(413, QStringLiteral("The file is too large to serve."));
    if (!in.open(QIODevice::ReadOnly))
        return plain(403, QStringLiteral("The file cannot be read."));
    const QByteArray bytes = in.readAll();
    // Pages are read as ISO-8859-1, the charset they are sent in, and pass through the form and
    // tag replacement; other files go out unchanged, typed by extension, and take GET only.
    if (isHtml(target))
        return answerPage(relative, QString::fromLatin1(bytes), method, url, body, contentType);
    if (method != u"GET")
        return plain(405, QStringLiteral("Only pages take forms."));
    return {200, QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toLatin1(),
            bytes};
}

PageServer::Answer PageServer::answerPage(const QString&, const QString& pageText, const QString& method,
                                          const QUrl& url, const QByteArray& body,
                                          const QByteArray& contentType) {
    std::optional<FormFields> form;
    if (method == u"POST") {
        // A prefix test, so a content type with parameters such as "; charset=..." is still taken.
        if (!contentType.toLower().startsWith("application/x-www-form-urlencoded"))
            return plain(415, QStringLiteral("A form must be sent as application/x-www-form-urlencoded."));
        form = parseForm(body, maxFields);
    } else {
        form = parseForm(url.query(QUrl::FullyEncoded).toLatin1(), maxFields);
    }
    // An absent result from parseForm is answered as too many fields (more than maxFields, 256).
    if (!form)
        return plain(413, QStringLiteral("The form has too many fields."));
    // The form is applied before rendering so the page shows what was just sent; step then changes
    // the values for the next request.
    applyForm(pageText, *form, m_values);
    const QString rendered = renderPage(pageText, m_values);
    m_values.step();
    return {200, QByteArrayLiteral("text/html; charset=iso-8859-1"), latin1Bytes(rendered)};
}

// Only the Referer's path is used, not its host; it must name an existing .html or .htm file under
// the served folder.
std::optional<QString> PageServer::pageNameFromReferer(const QByteArray& referer) const {
    const auto segments = pathSegments(QUrl(QString::fromLatin1(referer)));
    if (!segments || segments->isEmpty())
        return std::nullopt;
    const QString relative = segments->join(u'/');
    const QFileInfo file(m_root.filePath(relative));
    const QString root = m_root.canonicalPath();
    if (!file.isFile() || !isHtml(relative) || !file.canonicalFilePath().startsWith(root + u'/'))
        return std::nullopt;
    return relative;
}

// Loopback addresses give nothing; any other address gives the warning text with the address
// filled in.
std::optional<QString> listenWarning(const QHostAddress& address) {
    if (address.isLoopback())
        return std::nullopt;
    return QStringLiteral("warning: listening on %1, not on the loopback address: anyone who can reach this "
                          "machine there can read the served files and write the simulated values")
        .arg(address.toString());
}

} // namespace webpage
