#include "requestedpaths.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstring>

#include "verifiedpaths.h"

namespace {

// Sorted paths in one block of UTF-8, each made a string only when the page asks for it.
class PackedPaths : public webpage::NvPaths {
public:
    PackedPaths(std::string text, std::vector<qint64> starts)
        : m_text(std::move(text))
        , m_starts(std::move(starts)) {}
    qsizetype size() const override { return qsizetype(m_starts.size()) - 1; }
    QString at(qsizetype index) const override {
        const qint64 from = m_starts[size_t(index)];
        return QString::fromUtf8(m_text.data() + from, m_starts[size_t(index) + 1] - from);
    }

private:
    std::string m_text;
    std::vector<qint64> m_starts; // one more than the paths: the end of the last
};

// The verified order for paths of printable ASCII characters, made fast: each such character has
// one weight of its own in the collation the list sorts by (letters of either case the same one),
// so two such paths compare by their characters' weights in turn, a path before its longer
// extensions, and equal weights by the exact characters. The weights are the collation's own,
// ranked once.
class AsciiOrder {
public:
    AsciiOrder() {
        QCollator collator{QLocale(QLocale::English)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(false);
        collator.setIgnorePunctuation(false);
        std::vector<char> printable;
        for (int c = 0x20; c < 0x7F; ++c)
            printable.push_back(char(c));
        const auto text = [](char c) { return QString(QLatin1Char(c)); };
        std::stable_sort(printable.begin(), printable.end(),
                         [&](char a, char b) { return collator.compare(text(a), text(b)) < 0; });
        m_rank.fill(0);
        quint8 rank = 0;
        for (size_t i = 0; i < printable.size(); ++i) {
            if (i == 0 || collator.compare(text(printable[i - 1]), text(printable[i])) != 0)
                ++rank;
            m_rank[quint8(printable[i])] = rank;
        }
    }

    static bool printableAscii(QByteArrayView text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    }

    bool less(QByteArrayView a, QByteArrayView b) const {
        const qsizetype common = std::min(a.size(), b.size());
        int exact = 0; // the first difference of the characters themselves
        for (qsizetype i = 0; i < common;) {
            const auto [pa, pb] = std::mismatch(a.begin() + i, a.begin() + common, b.begin() + i);
            if (pa == a.begin() + common)
                break;
            const quint8 ra = m_rank[quint8(*pa)];
            const quint8 rb = m_rank[quint8(*pb)];
            if (ra != rb)
                return ra < rb;
            if (exact == 0)
                exact = quint8(*pa) < quint8(*pb) ? -1 : 1;
            i = (pa - a.begin()) + 1;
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
    m_starts.push_back(qint64(m_text.size()));
    m_text.append(utf8.data(), size_t(utf8.size()));
}

std::shared_ptr<const webpage::NvPaths> RequestedPaths::takeSorted() {
    std::string text = std::move(m_text);
    std::vector<qint64> starts = std::move(m_starts);
    m_text.clear();
    m_starts.clear();
    starts.push_back(qint64(text.size()));
    const qsizetype count = qsizetype(starts.size()) - 1;
    const auto path = [&](qsizetype i) {
        return QByteArrayView(text.data() + starts[size_t(i)], starts[size_t(i) + 1] - starts[size_t(i)]);
    };

    if (!AsciiOrder::printableAscii(QByteArrayView(text.data(), qsizetype(text.size())))) {
        // Other characters take the list's own sort.
        QStringList paths;
        paths.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            paths.append(QString::fromUtf8(path(i)));
        std::string().swap(text);
        return std::make_shared<webpage::ListedPaths>(VerifiedPaths(paths).paths());
    }

    static const AsciiOrder order;
    std::vector<qint32> sorted(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        sorted[size_t(i)] = qint32(i);
    std::sort(sorted.begin(), sorted.end(), [&](qint32 a, qint32 b) { return order.less(path(a), path(b)); });
    std::string packed;
    packed.reserve(text.size());
    std::vector<qint64> packedStarts;
    packedStarts.reserve(size_t(count) + 1);
    QByteArrayView previous;
    for (const qint32 i : sorted) {
        const QByteArrayView p = path(i);
        if (!packedStarts.empty() && p == previous)
            continue;
        packedStarts.push_back(qint64(packed.size()));
        packed.append(p.data(), size_t(p.size()));
        previous = p;
    }
    packedStarts.push_back(qint64(packed.size()));
    return std::make_shared<PackedPaths>(std::move(packed), std::move(packedStarts));
}
