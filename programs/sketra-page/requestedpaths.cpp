#include "requestedpaths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "nvpathlist.h"
#include "pagefile.h"
#include "verifiedpaths.h"

namespace {

// Where two runs of n bytes first differ (n where they do not): eight bytes at a time, since sorted
// paths share most of their length with their neighbours and are compared over it again and again.
qsizetype firstDifference(const char* a, const char* b, qsizetype n) {
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 x = 0;
        quint64 y = 0;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            const quint64 differ = x ^ y;
            if constexpr (std::endian::native == std::endian::little)
                return i + std::countr_zero(differ) / 8;
            else
                return i + std::countl_zero(differ) / 8;
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Sorted paths in blocks of UTF-8, each made a string only when the page asks for it. Neighbours
// in a sorted list share most of their path (the subsystem, device and object names), so each is
// kept as the length it shares with the one before and the rest of its bytes: a whole domain's
// list takes about a seventh of its text. Every restartEvery-th path is kept whole, so that any one
// is made from a few; the page asks for them in order, which costs one step each.
class PackedPaths : public webpage::NvPaths {
public:
    // paths(i) is the i-th of count sorted paths.
    template <class Path> PackedPaths(qsizetype count, Path&& paths) {
        m_count = count;
        m_restarts.reserve(size_t(count / restartEvery + 1));
        // A group is made apart and then kept in one piece: the paths after a restart are read one
        // after another, so no block may end inside a group.
        std::string group;
        QByteArrayView previous;
        for (qsizetype i = 0; i < count; ++i) {
            const QByteArrayView path = paths(i);
            qsizetype shared = 0;
            if (i % restartEvery != 0) {
                shared =
                    firstDifference(path.data(), previous.data(), std::min(path.size(), previous.size()));
            }
            const QByteArrayView rest = path.sliced(shared);
            std::array<char, 20> head{};
            const char* end = putNumber(putNumber(head.data(), quint64(shared)), quint64(rest.size()));
            group.append(head.data(), size_t(end - head.data()));
            group.append(rest.data(), size_t(rest.size()));
            previous = path;
            if ((i + 1) % restartEvery == 0 || i + 1 == count) {
                const quint64 start = m_text.reserve(qsizetype(group.size()));
                std::copy(group.begin(), group.end(), m_text.at(start));
                m_restarts.push_back(start);
                group.clear();
            }
        }
    }
    qsizetype size() const override { return m_count; }
    QString at(qsizetype index) const override {
        // Made from the last one asked for when it is the one before, else from its restart.
        if (index != m_lastIndex + 1 || m_lastIndex < 0 || index % restartEvery == 0) {
            m_lastIndex = index - index % restartEvery - 1;
            m_at = m_restarts[size_t(index / restartEvery)];
            m_last.clear();
        }
        while (m_lastIndex < index) {
            const char* from = m_text.at(m_at);
            quint64 shared = 0;
            quint64 rest = 0;
            from = takeNumber(takeNumber(from, shared), rest);
            m_last.truncate(qsizetype(shared));
            m_last.append(from, qsizetype(rest));
            m_at += quint64((from - m_text.at(m_at)) + qsizetype(rest));
            ++m_lastIndex;
        }
        return QString::fromUtf8(m_last);
    }

private:
    static constexpr qsizetype restartEvery = 16;

    static char* putNumber(char* out, quint64 value) {
        do {
            const auto low = char(value & 0x7F);
            value >>= 7;
            *out++ = value ? char(low | 0x80) : low;
        } while (value);
        return out;
    }
    static const char* takeNumber(const char* from, quint64& value) {
        value = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = quint8(*from++);
            value |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return from;
        }
    }

    qsizetype m_count = 0;
    TextBlocks<char> m_text;
    std::vector<quint64> m_restarts;
    // The last path made, where the next one starts, and its index (-1: none).
    mutable QByteArray m_last;
    mutable quint64 m_at = 0;
    mutable qsizetype m_lastIndex = -1;
};

// The verified order for paths of printable ASCII characters, on their UTF-8 bytes as they are
// kept: by the list's own character ranks, without making a string of either path.
class AsciiOrder {
public:
    AsciiOrder() {
        const std::array<quint8, 128>& ranks = verifiedAsciiRanks();
        std::copy(ranks.begin(), ranks.end(), m_rank.begin());
    }

    static bool printableAscii(QByteArrayView text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    }

    bool less(QByteArrayView a, QByteArrayView b) const {
        const qsizetype common = std::min(a.size(), b.size());
        int exact = 0; // the first difference of the characters themselves
        for (qsizetype i = 0; i < common;) {
            i += firstDifference(a.data() + i, b.data() + i, common - i);
            if (i == common)
                break;
            const quint8 ra = m_rank[quint8(a[i])];
            const quint8 rb = m_rank[quint8(b[i])];
            if (ra != rb)
                return ra < rb;
            if (exact == 0)
                exact = quint8(a[i]) < quint8(b[i]) ? -1 : 1;
            ++i;
        }
        if (a.size() != b.size())
            return a.size() < b.size();
        return exact < 0;
    }

private:
    std::array<quint8, 256> m_rank{};
};

} // namespace

void RequestedPaths::add(QByteArrayView utf8) {
    const quint64 start = m_text.reserve(utf8.size());
    std::copy(utf8.begin(), utf8.end(), m_text.at(start));
    m_starts.push_back(start);
    m_lengths.push_back(qint32(utf8.size()));
    m_bytes += utf8.size();
}

namespace {

bool standardInputClosed = false;

QString systemError(int cause) {
    return QString::fromLocal8Bit(std::strerror(cause));
}

} // namespace

void noteStandardInput() {
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1 && errno == EBADF) {
        standardInputClosed = true;
        // The lowest free descriptor: 0.
        [[maybe_unused]] const int held = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
}

std::optional<QString> readNvFile(const QString& path, RequestedPaths& paths, qint64 keptBound) {
    const bool standardInput = path == u"-";
    const QString name = standardInput ? QCoreApplication::translate("sketra-page", "standard input")
                                       : webpage::quotedFileName(path);
    if (standardInput && standardInputClosed)
        return QCoreApplication::translate("sketra-page", "cannot read standard input: it is closed");
    const int fd = standardInput ? STDIN_FILENO
                                 : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QCoreApplication::translate("sketra-page", "cannot read %1: %2").arg(name, systemError(errno));
    struct Closer {
        int fd;
        bool owned;
        ~Closer() {
            if (owned)
                ::close(fd);
        }
    } closer{fd, !standardInput};

    qint64 number = 0; // of the line being read
    const auto tooLong = [&] {
        return QCoreApplication::translate(
                   "sketra-page", "line %1 of %2 is longer than %3 KiB, the most read for an NV path")
            .arg(QString::number(number), name, QString::number(NvPathList::lineBytesBound / 1024));
    };
    std::optional<QString> failure;
    const auto take = [&](QByteArrayView line) {
        ++number;
        // Carriage returns go as a text-mode read drops them: a list written on Windows reads the same.
        QByteArray stripped;
        if (line.contains('\r')) {
            stripped = line.toByteArray().replace('\r', QByteArray());
            line = stripped;
        }
        if (line.size() > NvPathList::lineBytesBound) {
            failure = tooLong();
            return false;
        }
        if (line.isEmpty())
            return true;
        if (paths.keptBytes() + line.size() + RequestedPaths::bytesPerPath > keptBound) {
            failure = QCoreApplication::translate(
                          "sketra-page",
                          "the NV paths reach past %1 MiB at line %2 of %3, the most kept for a page")
                          .arg(QString::number(keptBound / (1024 * 1024)), QString::number(number), name);
            return false;
        }
        paths.add(line);
        return true;
    };
    // Read in large pieces: a line at a time costs system calls per line on two million lines.
    constexpr qsizetype piece = 1 << 20;
    QByteArray buffer;
    for (;;) {
        const qsizetype held = buffer.size();
        buffer.resize(held + piece);
        const ssize_t read = ::read(fd, buffer.data() + held, size_t(piece));
        const int cause = errno;
        buffer.resize(held + std::max<ssize_t>(read, 0));
        if (read < 0) {
            if (cause == EINTR)
                continue;
            // A descriptor set not to wait (a terminal or pipe another program shares) is waited for.
            if (cause == EAGAIN || cause == EWOULDBLOCK) {
                pollfd wanted{fd, POLLIN, 0};
                ::poll(&wanted, 1, -1);
                continue;
            }
            return QCoreApplication::translate("sketra-page", "cannot read %1: %2")
                .arg(name, systemError(cause));
        }
        if (read == 0)
            break;
        qsizetype start = 0;
        for (qsizetype end; (end = buffer.indexOf('\n', start)) >= 0; start = end + 1) {
            if (!take(QByteArrayView(buffer.constData() + start, end - start)))
                return failure;
        }
        buffer.remove(0, start);
        // Room for the carriage return of a line written on Windows.
        if (buffer.size() > NvPathList::lineBytesBound + 1) {
            ++number;
            return tooLong();
        }
    }
    if (!buffer.isEmpty() && !take(buffer))
        return failure;
    return std::nullopt;
}

std::shared_ptr<const webpage::NvPaths> RequestedPaths::takeSorted() {
    TextBlocks<char> text = std::move(m_text);
    std::vector<quint64> starts = std::move(m_starts);
    std::vector<qint32> lengths = std::move(m_lengths);
    m_text.clear();
    m_starts.clear();
    m_lengths.clear();
    const qsizetype count = qsizetype(starts.size());
    const auto path = [&](qsizetype i) {
        return QByteArrayView(text.at(starts[size_t(i)]), lengths[size_t(i)]);
    };

    bool ascii = true;
    for (qsizetype i = 0; i < count && ascii; ++i)
        ascii = AsciiOrder::printableAscii(path(i));
    if (!ascii) {
        // Other characters take the list's own sort.
        QStringList paths;
        paths.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            paths.append(QString::fromUtf8(path(i)));
        text.clear();
        return std::make_shared<webpage::ListedPaths>(VerifiedPaths(paths).paths());
    }

    static const AsciiOrder order;
    std::vector<qint32> sorted(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        sorted[size_t(i)] = qint32(i);
    const auto less = [&](qint32 a, qint32 b) { return order.less(path(a), path(b)); };
    // A list in tree order (as --list-paths writes it) is out of order mostly among the NVs of one
    // node and between a device's nodes: each run of paths under the same node is sorted on its
    // own, and the ordered stretches that leaves are merged, each merge only over the part where
    // its two stretches overlap. That costs a few comparisons a path where one sort of everything
    // costs twenty; a list in any other order costs about what that sort does.
    const auto parentOf = [&](qint32 i) {
        const QByteArrayView p = path(i);
        return p.first(std::max<qsizetype>(p.lastIndexOf('\\'), 0));
    };
    const auto begin = sorted.begin();
    for (size_t first = 0; first < sorted.size();) {
        const QByteArrayView parent = parentOf(sorted[first]);
        size_t end = first + 1;
        while (end < sorted.size() && parentOf(sorted[end]) == parent)
            ++end;
        // The same node, so the same bytes up to the name: only the names are compared.
        const qsizetype skip = parent.isEmpty() ? 0 : parent.size() + 1;
        std::sort(begin + qsizetype(first), begin + qsizetype(end), [&](qint32 a, qint32 b) {
            return order.less(path(a).sliced(skip), path(b).sliced(skip));
        });
        first = end;
    }
    std::vector<size_t> bounds{0}; // where each ordered stretch starts, then the end
    for (size_t k = 1; k < sorted.size(); ++k) {
        if (less(sorted[k], sorted[k - 1]))
            bounds.push_back(k);
    }
    bounds.push_back(sorted.size());
    while (bounds.size() > 2) {
        std::vector<size_t> merged{0};
        merged.reserve(bounds.size() / 2 + 2);
        size_t k = 0;
        for (; k + 2 < bounds.size(); k += 2) {
            const auto first = begin + qsizetype(bounds[k]);
            const auto middle = begin + qsizetype(bounds[k + 1]);
            const auto last = begin + qsizetype(bounds[k + 2]);
            // What comes before the second stretch's first path, and after the first's last, stays.
            std::inplace_merge(std::upper_bound(first, middle, *middle, less), middle,
                               std::lower_bound(middle, last, *(middle - 1), less), less);
            merged.push_back(bounds[k + 2]);
        }
        if (merged.back() != bounds.back()) // an odd stretch out
            merged.push_back(bounds.back());
        bounds = std::move(merged);
    }
    // Equal paths are neighbours now; the first of each stays.
    size_t kept = 0;
    for (size_t k = 0; k < sorted.size(); ++k) {
        if (k > 0 && path(sorted[k]) == path(sorted[kept - 1]))
            continue;
        sorted[kept++] = sorted[k];
    }
    return std::make_shared<PackedPaths>(qsizetype(kept),
                                         [&](qsizetype i) { return path(sorted[size_t(i)]); });
}
