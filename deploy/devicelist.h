#pragma once
// The devices a page goes to: a URL each, from the command line or from a plant's devices file.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace deploy {

enum class Scheme {
    Ftp,       // ftp://: plain, as most devices of this kind are loaded
    FtpesTls,  // ftpes://: ftp:// with explicit TLS (AUTH TLS), required for login and data
    FtpsTls,   // ftps://: implicit TLS
    Sftp,      // sftp://
    Dav,       // http://: WebDAV
    DavTls,    // https://: WebDAV over TLS
};

struct Device {
    QString url;   // the folder, ending in '/', as libcurl takes it (ftpes:// is sent as ftp://)
    QString shown; // the URL as printed: the scheme the user wrote, never a password
    Scheme scheme = Scheme::Ftp;
    QString name;                 // name= of a devices file, else empty
    std::optional<qint64> budget; // budget= of a devices file: the bytes the folder may hold
    int line = 0;                 // the devices file's line, 0 for --device

    // The name a result line starts with.
    QString label() const { return name.isEmpty() ? shown : name; }
    bool tls() const { return scheme != Scheme::Ftp && scheme != Scheme::Dav; }
};

// The device a URL names, or why it is refused: a password in it (credentials come from .netrc
// only), a scheme no device speaks, no host. Nothing of a refused URL's password is repeated.
struct ParsedDevice {
    std::optional<Device> device;
    QString error;
};
ParsedDevice parseDeviceUrl(const QString& text);

// A devices file: "URL [name=NAME] [budget=BYTES]" a line; blank lines and lines starting with '#'
// are skipped. The first wrong line refuses the whole file, with its line number.
struct ParsedDevices {
    std::vector<Device> devices;
    QString error;
};
ParsedDevices parseDevicesFile(const QByteArray& text);

// The URL without its password, for messages about a URL that was refused.
QString withoutPassword(const QString& url);

} // namespace deploy
