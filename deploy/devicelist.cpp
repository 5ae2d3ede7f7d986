/*
 * Turns user text into Device records. parseDeviceUrl checks one URL with libcurl's URL parser and
 * normalises it, and parseDevicesFile reads a file of such URLs line by line, each optionally
 * followed by name= and budget= words. Every error comes back as text, and the URL it quotes has
 * its password cut out by withoutPassword.
 */
#include "devicelist.h"

#include <QCoreApplication>
#include <QList>
#include <QRegularExpression>

#include <curl/curl.h>

#include <memory>

namespace deploy {

namespace {

// Frees the parsed URL handle when a UrlHandle goes out of scope, on every return path of
// parseDeviceUrl.
struct UrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;

// Owns one string that libcurl allocated for a URL part and frees it with curl_free when part
// returns.
struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

// Returns nothing both when the part is absent and when libcurl fails, so callers also use a value
// here as a test that the URL has that part.
std::optional<QString> part(CURLU* url, CURLUPart which) {
    CurlText t;
    if (curl_url_get(url, which, &t.text, 0) != CURLUE_OK || !t.text)
        return std::nullopt;
    return QString::fromUtf8(t.text);
}

// name is what the user writes and sent is what replaces it before the URL is stored, so "ftpes"
// and "ftp" both reach libcurl as "ftp" but keep their own Scheme.
struct SchemeName {
    const char* name;
    Scheme scheme;
    const char* sent; // what libcurl is given
};
constexpr SchemeName schemes[] = {
    {"ftp", Scheme::Ftp, "ftp"},       {"ftpes", Scheme::FtpesTls, "ftp"}, {"ftps", Scheme::FtpsTls, "ftps"},
    {"sftp", Scheme::Sftp, "sftp"},    {"http", Scheme::Dav, "http"},      {"https", Scheme::DavTls, "https"},
};

QString schemeList() {
    QStringList names;
    for (const SchemeName& s : schemes)
        names.append(QString::fromLatin1(s.name) + QStringLiteral("://"));
    return names.join(QStringLiteral(", "));
}

} // namespace

QString withoutPassword(const QString& url) {
    // A password may hold '/' or '@' typed unencoded: everything from the first ':' after "//" to
    // the last '@' goes, which at worst hides a part of a path that holds '@'.
    const qsizetype start = url.indexOf(QStringLiteral("//"));
    if (start < 0)
        return url;
    const qsizetype at = url.lastIndexOf(u'@');
    const qsizetype colon = url.indexOf(u':', start + 2);
    if (at <= start || colon < 0 || colon > at)
        return url;
    return url.left(colon) + url.mid(at);
}

ParsedDevice parseDeviceUrl(const QString& text) {
    // Every refusal quotes this form, built from the text after its password is cut out.
    const QString quoted = u'"' + withoutPassword(text) + u'"';
    UrlHandle url(curl_url());
    if (!url)
        return {std::nullopt, QCoreApplication::translate("deploy", "out of memory")};
    // Unknown schemes are accepted by the parser so that they can be named in the refusal.
    const QByteArray utf8 = text.toUtf8();
    if (curl_url_set(url.get(), CURLUPART_URL, utf8.constData(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        !text.contains(QStringLiteral("://")))
        return {std::nullopt,
                QCoreApplication::translate("deploy", "%1 is not a device URL such as ftp://10.0.0.5/web/")
                    .arg(quoted)};
    if (part(url.get(), CURLUPART_PASSWORD))
        return {std::nullopt, QCoreApplication::translate(
                                  "deploy", "%1 carries a password; a password is read from ~/.netrc (or "
                                            "--netrc-file) only, never from the command line")
                                  .arg(quoted)};
    // The scheme is compared in lower case against the table.
    const QString schemeName = part(url.get(), CURLUPART_SCHEME).value_or(QString()).toLower();
    const SchemeName* scheme = nullptr;
    for (const SchemeName& s : schemes) {
        if (schemeName == QLatin1StringView(s.name))
            scheme = &s;
    }
    if (!scheme)
        return {std::nullopt,
                QCoreApplication::translate("deploy", "%1: unknown scheme \"%2\"; a device is reached by %3")
                    .arg(quoted, schemeName, schemeList())};
    if (part(url.get(), CURLUPART_HOST).value_or(QString()).isEmpty())
        return {std::nullopt, QCoreApplication::translate("deploy", "%1 names no host").arg(quoted)};
    if (part(url.get(), CURLUPART_QUERY) || part(url.get(), CURLUPART_FRAGMENT))
        return {std::nullopt,
                QCoreApplication::translate(
                    "deploy", "%1: a device URL names a folder; it takes no ?query or #fragment")
                    .arg(quoted)};
    // The URL names the folder the pages go into.
    QString path = part(url.get(), CURLUPART_PATH).value_or(QStringLiteral("/"));
    if (!path.endsWith(u'/')) {
        path += u'/';
        curl_url_set(url.get(), CURLUPART_PATH, path.toUtf8().constData(), 0);
    }
    const QString shown = part(url.get(), CURLUPART_URL).value_or(text);
    curl_url_set(url.get(), CURLUPART_SCHEME, scheme->sent, CURLU_NON_SUPPORT_SCHEME);
    Device device;
    device.url = part(url.get(), CURLUPART_URL).value_or(text);
    device.shown = shown;
    device.scheme = scheme->scheme;
    return {device, {}};
}

// Line numbers count every line of the file, blank and comment lines included. A trailing '\r' is
// dropped, so files with CRLF line endings read the same.
ParsedDevices parseDevicesFile(const QByteArray& text) {
    ParsedDevices result;
    const QList<QByteArray> lines = text.split('\n');
    static const QRegularExpression space(QStringLiteral("[ \\t]+"));
    static const QRegularExpression name(QStringLiteral("^[^\\s=]+$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        QByteArray raw = lines.at(i);
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Any bad line refuses the whole file: the devices found so far are cleared, and only the
        // error, prefixed "line N: ", comes back.
        auto refuse = [&](const QString& why) {
            result.devices.clear();
            result.error = QStringLiteral("line %1: %2").arg(QString::number(number), why);
            return result;
        };
        const QStringList words = line.split(space);
        ParsedDevice parsed = parseDeviceUrl(words.first());
        if (!parsed.device)
            return refuse(parsed.error);
        Device device = *parsed.device;
        device.line = number;
        for (qsizetype w = 1; w < words.size(); ++w) {
            const QString& word = words.at(w);
            // Repeats are checked before the word is parsed, so a second name= is refused even if
            // the first was valid.
            if (word.startsWith(QStringLiteral("name=")) && !device.name.isEmpty())
                return refuse(QCoreApplication::translate("deploy", "name= given twice"));
            if (word.startsWith(QStringLiteral("budget=")) && device.budget)
                return refuse(QCoreApplication::translate("deploy", "budget= given twice"));
            if (word.startsWith(QStringLiteral("name="))) {
                device.name = word.mid(5);
                if (!name.match(device.name).hasMatch())
                    return refuse(QCoreApplication::translate("deploy", "name= needs a name"));
            } else if (word.startsWith(QStringLiteral("budget="))) {
                const QString bytes = word.mid(7);
                // One to fifteen digits, so the value always fits in a qint64; "50k" and "-1" are
                // both refused.
                if (!digits.match(bytes).hasMatch())
                    return refuse(
                        QCoreApplication::translate("deploy", "budget= takes a number of bytes, not \"%1\"")
                            .arg(bytes));
                device.budget = bytes.toLongLong();
            } else {
                return refuse(QCoreApplication::translate("deploy", "\"%1\" is not name=NAME or budget=BYTES")
                                  .arg(word));
            }
        }
        result.devices.push_back(device);
    }
    // A file holding only blank lines and comments is an error too.
    if (result.devices.empty())
        result.error = QCoreApplication::translate("deploy", "the file names no device");
    return result;
}

} // namespace deploy
