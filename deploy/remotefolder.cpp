/*
 * Carries out a device folder's file operations through one libcurl easy handle. read, list,
 * upload, rename and remove each fill a Request and pass it to perform(). perform() resets the
 * handle, sets every option again from the device and the settings, runs the transfer and turns
 * the result into an Outcome with a reason people can read. WebDAV devices use HTTP methods
 * (PROPFIND, MOVE, DELETE); FTP and SFTP devices rename and remove with quote commands sent after
 * the folder is reached. All requests share one deadline fixed when the object is made, so the
 * timeout bounds the whole series rather than each call.
 */
#include "remotefolder.h"

#include <QCoreApplication>
#include <QList>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <curl/curl.h>

#include <algorithm>
#include <unistd.h>
#include <mutex>

namespace deploy {

namespace {

// m_curl is declared as void*; every use goes through this cast back to the libcurl handle.
CURL* handle(void* p) { return static_cast<CURL*>(p); }

// call_once runs curl_global_init a single time, however many RemoteFolder objects are made and on
// however many threads.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isFtp(Scheme s) { return s == Scheme::Ftp || s == Scheme::FtpesTls || s == Scheme::FtpsTls; }
bool isDav(Scheme s) { return s == Scheme::Dav || s == Scheme::DavTls; }

// Write callback: appends each chunk to the QByteArray given as WRITEDATA. Returning less than
// size*count would make libcurl fail the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<QByteArray*>(out)->append(data, qsizetype(size * count));
    return size * count;
}

// Read position in the bytes being uploaded; the bytes must outlive the perform() call that uses
// them.
struct Source {
    const QByteArray* bytes;
    qsizetype at = 0;
};
// Read callback: copies as much as the buffer holds from the current position and advances it. At
// the end it returns 0, which libcurl takes as the end of the upload. Example: 10 000 bytes with a
// 16 384-byte buffer go in one call of 10 000, then one of 0.
size_t supply(char* buffer, size_t size, size_t count, void* in) {
    auto* source = static_cast<Source*>(in);
    const size_t n = std::min(size * count, size_t(source->bytes->size() - source->at));
    std::copy_n(source->bytes->constData() + source->at, n, buffer);
    source->at += qsizetype(n);
    return n;
}

// A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which perform() reports as
// cancelled.
int stopWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

// The server's last reply line: the reason people understand ("553 Could not create file.").
size_t header(char* data, size_t size, size_t count, void* out) {
    // Called for each reply or header line; only the latest non-empty line is kept, so a trailing
    // blank line does not erase what came before it.
    QByteArray line(data, qsizetype(size * count));
    line = line.trimmed();
    if (!line.isEmpty())
        *static_cast<QByteArray*>(out) = line;
    return size * count;
}

// The folder as SFTP commands name it: "/~/web/" is the user's home's web/, which a relative path
// names.
QByteArray sftpFolder(const QString& url) {
    QByteArray path = QUrl(url).path().toUtf8();
    if (path.startsWith("/~/"))
        path = path.mid(3);
    return path;
}

// Backslashes are doubled before quotes are escaped; the other order would also double the
// backslash added before each quote. Example: say"hi.html becomes "say\"hi.html", quotes included.
QByteArray quotedSftpPath(const QByteArray& path) {
    QByteArray q = path;
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + q + '"';
}

} // namespace

// What one perform() call should do. The pointers borrow the caller's buffers for that call only.
// An empty method and body leave libcurl's default request for the URL.
struct RemoteFolder::Request {
    QByteArray url;
    QByteArray* download = nullptr;
    const QByteArray* upload = nullptr;
    QList<QByteArray> postquote;
    bool nobody = false;
    bool dirListing = false;
    QByteArray method;             // WebDAV: PROPFIND, MOVE, DELETE
    QList<QByteArray> httpHeaders; // WebDAV
    QByteArray body;               // WebDAV PROPFIND
    bool cancellable = false;      // reads and uploads; never what puts a half-done send straight
    long httpCode = 0;
};

// The deadline is fixed here, so timeoutSeconds covers every operation done through this object
// together. A failed curl_easy_init leaves m_curl null, which perform() reports as out of memory.
RemoteFolder::RemoteFolder(const Device& device, const ConnectionSettings& settings)
    : m_device(device)
    , m_settings(settings)
    , m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(settings.timeoutSeconds)) {
    initialiseOnce();
    m_curl = curl_easy_init();
}

RemoteFolder::~RemoteFolder() { curl_easy_cleanup(handle(m_curl)); }

// The name is percent-encoded whole, '/' included, so it names a file directly in the folder.
// Example: "a b.html" becomes "a%20b.html", appended to the folder URL, which ends in '/'.
QByteArray RemoteFolder::fileUrl(const QString& name) const {
    return m_device.url.toUtf8() + QUrl::toPercentEncoding(name);
}

Outcome RemoteFolder::perform(Request& request) {
    CURL* curl = handle(m_curl);
    if (!curl)
        return {false, false, QCoreApplication::translate("deploy", "out of memory")};
    // Time left until the shared deadline. Example: with a 30 s timeout and 26.5 s already used,
    // 3500 ms are left, set below as both the total and the connect timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
    // Nothing is started once the deadline has passed.
    if (left.count() <= 0)
        return {false, false,
                QCoreApplication::translate("deploy", "no answer within %1 s (--timeout)")
                    .arg(m_settings.timeoutSeconds)};
    // A set cancel flag stops cancellable requests before they start; the requests that renames
    // and removals make are not cancellable and still run.
    if (request.cancellable && cancelled())
        return {false, false, QCoreApplication::translate("deploy", "cancelled"), true};
    // The connection and TLS session outlive the reset; every option is set again below.
    curl_easy_reset(curl);
    // Zero-filled so that error[0] shows afterwards whether libcurl wrote a message.
    char error[CURL_ERROR_SIZE] = {};
    QByteArray lastReply;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    // Threads run devices side by side: no signals for the resolver's timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(left.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(left.count()));
    // Only the device's own protocol is allowed, so neither the URL nor a redirect can switch to
    // another. Explicit TLS still speaks ftp and is upgraded by CURLOPT_USE_SSL below.
    const char* protocols = m_device.scheme == Scheme::FtpsTls ? "ftps"
                            : isFtp(m_device.scheme)          ? "ftp"
                            : m_device.scheme == Scheme::Sftp ? "sftp"
                            : m_device.scheme == Scheme::DavTls ? "https"
                                                                : "http";
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    // Credentials come from .netrc only; a URL with a password was refused before.
    curl_easy_setopt(curl, CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
    // An empty setting leaves libcurl's default netrc file.
    const QByteArray netrc = m_settings.netrcFile.toLocal8Bit();
    if (!netrc.isEmpty())
        curl_easy_setopt(curl, CURLOPT_NETRC_FILE, netrc.constData());
    if (m_device.scheme == Scheme::FtpesTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // --insecure drops the certificate and host name checks for TLS, and below it also drops the
    // SSH host-key check.
    if (m_settings.insecure) {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    const QByteArray known = qgetenv("HOME") + "/.ssh/known_hosts";
    if (m_device.scheme == Scheme::Sftp && !m_settings.insecure) {
        // libcurl skips the check when the file cannot be read: then nothing is sent.
        if (::access(known.constData(), R_OK) != 0)
            return {false, false,
                    QCoreApplication::translate(
                        "deploy", "no %1 to check the server's host key against (ssh to it once, or "
                                  "--insecure connects without the check)")
                        .arg(QString::fromLocal8Bit(known))};
        // An unknown or changed host key is refused, as ssh does.
        curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, known.constData());
    }
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &lastReply);
    // Replies to requests with no download buffer (commands, MOVE, DELETE) are read into this and
    // dropped.
    QByteArray discard;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, request.download ? request.download : &discard);
    // Each perform() starts reading at the first byte of the upload.
    Source source{request.upload};
    if (request.upload) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, supply);
        curl_easy_setopt(curl, CURLOPT_READDATA, &source);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(request.upload->size()));
    }
    // libcurl calls the progress function about once a second even while no data moves, which
    // bounds how long a cancel waits.
    if (request.cancellable && m_settings.cancel) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopWhenCancelled);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, m_settings.cancel);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    // With no body, a commands() request only reaches the folder and runs the POSTQUOTE commands.
    if (request.nobody)
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // With a URL ending in '/', libcurl lists the folder; MULTICWD enters it one path part at a
    // time.
    if (request.dirListing)
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    // Both lists are built for this call only and are freed right after curl_easy_perform.
    curl_slist* quote = nullptr;
    for (const QByteArray& c : request.postquote)
        quote = curl_slist_append(quote, c.constData());
    if (quote)
        curl_easy_setopt(curl, CURLOPT_POSTQUOTE, quote);
    curl_slist* headers = nullptr;
    for (const QByteArray& h : request.httpHeaders)
        headers = curl_slist_append(headers, h.constData());
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!request.method.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    if (!request.body.isEmpty()) {
        // POSTFIELDS together with CUSTOMREQUEST sends the body under the custom method (PROPFIND)
        // instead of POST. The size is given, so no terminating zero is relied on.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
    }

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(quote);
    curl_slist_free_all(headers);
    // For HTTP this is the status code; only WebDAV devices use it below.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &request.httpCode);
    // libcurl counts an HTTP error status as a finished transfer, so WebDAV failures are found
    // through the status code; 404 marks the file missing.
    if (isDav(m_device.scheme) && code == CURLE_OK && request.httpCode >= 400) {
        Outcome o{false, request.httpCode == 404, {}};
        const QString status = QStringLiteral("HTTP %1").arg(request.httpCode);
        o.reason =
            request.httpCode == 401
                ? QCoreApplication::translate("deploy",
                                              "login refused (check the user and the .netrc password): %1")
                      .arg(status)
            : request.httpCode == 403
                ? QCoreApplication::translate("deploy", "the server refuses it (no write permission?): %1")
                      .arg(status)
            : request.httpCode == 409
                ? QCoreApplication::translate("deploy", "the folder does not exist on the server: %1")
                      .arg(status)
                : QCoreApplication::translate("deploy", "the server answered %1").arg(status);
        return o;
    }
    if (code == CURLE_OK)
        return {};

    // Only the progress callback aborts a transfer this way.
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return {false, false, QCoreApplication::translate("deploy", "cancelled"), true};
    // A file the server reports as missing sets missing here, as 404 does for WebDAV.
    Outcome o{false, code == CURLE_REMOTE_FILE_NOT_FOUND, {}};
    // libcurl's specific message when it wrote one, else the generic text for the code.
    const QString detail = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
    const QString reply = QString::fromUtf8(lastReply);
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        o.reason = QCoreApplication::translate("deploy", "no answer within %1 s (--timeout)")
                       .arg(m_settings.timeoutSeconds);
        return o;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
        o.reason = QCoreApplication::translate("deploy", "cannot connect: %1").arg(detail);
        return o;
    case CURLE_LOGIN_DENIED:
        o.reason = QCoreApplication::translate("deploy",
                                               "login refused (check the user and the .netrc password): %1")
                       .arg(reply.isEmpty() ? detail : reply);
        return o;
    case CURLE_REMOTE_ACCESS_DENIED:
        // For FTP, the message speaks of the folder and quotes the server's own reply when there
        // is one.
        if (!isFtp(m_device.scheme)) {
            o.reason = QCoreApplication::translate("deploy", "no permission: %1").arg(detail);
            return o;
        }
        o.reason = QCoreApplication::translate(
                       "deploy", "cannot enter the folder (it does not exist or is closed to this user): %1")
                       .arg(reply.isEmpty() ? detail : reply);
        return o;
    case CURLE_PEER_FAILED_VERIFICATION:
        // For SFTP, the check that fails is the known_hosts check set up above.
        if (m_device.scheme == Scheme::Sftp) {
            o.reason = QCoreApplication::translate(
                           "deploy", "the server's host key is not the one in ~/.ssh/known_hosts (%1)")
                           .arg(detail);
            return o;
        }
        o.reason =
            QCoreApplication::translate(
                "deploy", "the server's certificate does not verify (%1); --insecure sends without the check")
                .arg(detail);
        return o;
    case CURLE_USE_SSL_FAILED:
        o.reason = QCoreApplication::translate("deploy", "the server offers no TLS: %1")
                       .arg(reply.isEmpty() ? detail : reply);
        return o;
    default:
        break;
    }
    o.reason = detail;
    // For other failures on FTP, the server's last reply is added when libcurl's text does not
    // already contain it.
    if (!reply.isEmpty() && !detail.contains(reply) && isFtp(m_device.scheme))
        o.reason += QStringLiteral(" (server: %1)").arg(reply);
    return o;
}

Outcome RemoteFolder::read(const QString& name, QByteArray& bytes) {
    // Cleared first, since collect() only appends.
    bytes.clear();
    Request r;
    r.url = fileUrl(name);
    r.download = &bytes;
    r.cancellable = true;
    return perform(r);
}

Outcome RemoteFolder::list(std::map<QString, qint64>& files) {
    files.clear();
    QByteArray text;
    Request r;
    // The folder URL itself: PROPFIND on WebDAV, a listing on FTP and SFTP.
    r.url = m_device.url.toUtf8();
    r.download = &text;
    r.cancellable = true;
    if (isDav(m_device.scheme)) {
        r.method = "PROPFIND";
        // Depth 1 asks for the folder and its direct members only; the folder's own response is a
        // collection and is dropped.
        r.httpHeaders = {"Depth: 1", "Content-Type: application/xml"};
        r.body = "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\"><prop><getcontentlength/><resourcetype/></prop></propfind>";
        Outcome o = perform(r);
        if (!o.ok)
            return o;
        // Each response: its href, and a size when it is a file (a collection has none).
        QXmlStreamReader xml(text);
        // State of the response being read, reset at each response start. xml.name() is the local
        // name, so a namespace prefix such as D: still matches.
        QString href;
        qint64 size = -1;
        bool collection = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"response") {
                href.clear();
                size = -1;
                collection = false;
            } else if (xml.isStartElement() && xml.name() == u"href") {
                href = xml.readElementText();
            } else if (xml.isStartElement() && xml.name() == u"getcontentlength") {
                size = xml.readElementText().toLongLong();
            } else if (xml.isStartElement() && xml.name() == u"collection") {
                collection = true;
            } else if (xml.isEndElement() && xml.name() == u"response" && !collection && size >= 0) {
                QString decoded = QUrl::fromPercentEncoding(href.toUtf8());
                files[decoded.mid(decoded.lastIndexOf(u'/') + 1)] = size;
            }
        }
        if (xml.hasError())
            return {false, false,
                    QCoreApplication::translate("deploy", "the server's folder listing is not readable: %1")
                        .arg(xml.errorString())};
        return {};
    }
    r.dirListing = true;
    Outcome o = perform(r);
    if (!o.ok)
        return o;
    // The ls -l lines FTP and SFTP servers answer with: type and modes, links, owner, group, size,
    // three words of date, the name.
    static const QRegularExpression line(
        QStringLiteral("^([-dlcbps])\\S*\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+\\S+\\s+\\S+\\s+\\S+\\s(.+)$"));
    for (const QByteArray& raw : text.split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(raw).trimmed());
        // Only regular files ('-') are kept; folders, links and lines that do not match, such as a
        // "total" line, are skipped.
        if (m.hasMatch() && m.captured(1) == u"-")
            files[m.captured(3)] = m.captured(2).toLongLong();
    }
    return {};
}

// Cancellable, so a cancel can abort the upload mid-transfer.
Outcome RemoteFolder::upload(const QString& name, const QByteArray& bytes) {
    Request r;
    r.url = fileUrl(name);
    r.upload = &bytes;
    r.cancellable = true;
    return perform(r);
}

// A request without a body: libcurl reaches the folder the URL names and then runs list as
// POSTQUOTE commands, in order, and a failing command fails the call. These requests are not
// cancellable.
Outcome RemoteFolder::commands(const QList<QByteArray>& list) {
    Request r;
    r.url = m_device.url.toUtf8();
    r.nobody = true;
    r.postquote = list;
    return perform(r);
}

Outcome RemoteFolder::rename(const QString& from, const QString& to) {
    if (isDav(m_device.scheme)) {
        Request r;
        r.url = fileUrl(from);
        r.method = "MOVE";
        r.nobody = false;
        // The destination names the file only; the user stays with the connection.
        QUrl destination(QString::fromUtf8(fileUrl(to)));
        destination.setUserInfo(QString());
        // Overwrite: T lets the server replace an existing file named to.
        r.httpHeaders = {"Destination: " + destination.toEncoded(), "Overwrite: T"};
        return perform(r);
    }
    if (m_device.scheme == Scheme::Sftp) {
        // Each name is joined to the folder from sftpFolder() and quoted, so the commands name the
        // files by their path on the server.
        const QByteArray folder = sftpFolder(m_device.url);
        return commands({"rename " + quotedSftpPath(folder + from.toUtf8()) + ' ' + quotedSftpPath(folder + to.toUtf8())});
    }
    // FTP quote commands run after libcurl has changed into the folder, so the bare names are
    // relative to it.
    return commands({"RNFR " + from.toUtf8(), "RNTO " + to.toUtf8()});
}

Outcome RemoteFolder::remove(const QString& name) {
    if (isDav(m_device.scheme)) {
        Request r;
        r.url = fileUrl(name);
        r.method = "DELETE";
        return perform(r);
    }
    if (m_device.scheme == Scheme::Sftp)
        return commands({"rm " + quotedSftpPath(sftpFolder(m_device.url) + name.toUtf8())});
    return commands({"DELE " + name.toUtf8()});
}

} // namespace deploy
