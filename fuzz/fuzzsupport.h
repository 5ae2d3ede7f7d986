#pragma once
// What every fuzz target shares: a Qt application for the SQL driver and the file engines, and a
// check that turns a broken promise into a crash the fuzzer (or the corpus test) reports.

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace fuzz {

inline QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "sketra-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// One folder for the whole run; each input works on its own file in it.
inline const QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Reads small values off the front of the input; past its end everything is zero or empty.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int below(int limit) { return limit <= 0 ? 0 : byte() % limit; }
    qint32 integer() {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | byte();
        return qint32(value);
    }
    // A text of up to maxLength UTF-16 units; the first byte picks its alphabet, so that plain
    // names, Latin-1, characters beyond it, separators and control characters all come up.
    QString text(int maxLength) {
        const int length = below(maxLength + 1);
        const int alphabet = below(5);
        QString result;
        for (int i = 0; i < length; ++i) {
            const uint8_t b = byte();
            switch (alphabet) {
            case 0:
                result += QChar(u'a' + b % 26);
                break;
            case 1:
                result += QChar(char16_t(b));
                break; // Latin-1, controls included
            case 2:
                result += QChar(char16_t(0x100 + b));
                break; // beyond ISO-8859-1
            case 3:
                result += b % 3 == 0 ? QChar(u'\\') : QChar(u'A' + b % 26);
                break; // path separators
            default:
                result += QChar(char16_t(b | (byte() << 8)));
                break; // anything, surrogates too
            }
        }
        return result;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace fuzz
