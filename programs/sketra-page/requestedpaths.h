#pragma once
// The NV paths a page is asked for, kept as UTF-8 in one block: a whole field-bus domain's list is
// two million paths, which as separate strings would cost several times their text.

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "pagegenerator.h"
#include "textblocks.h"

class RequestedPaths {
public:
    void add(QByteArrayView utf8); // one path, never empty
    void add(const QString& path) { add(QByteArrayView(path.toUtf8())); }
    qsizetype size() const { return qsizetype(m_starts.size()); }
    bool isEmpty() const { return m_starts.empty(); }
    // What the paths hold in memory: their bytes, and for each its place and length, kept now and
    // again by the sort. A list of one-letter lines costs far more than its bytes.
    static constexpr qint64 bytesPerPath = 2 * (sizeof(quint64) + sizeof(qint32)) + sizeof(qint32);
    qint64 keptBytes() const { return m_bytes + qint64(m_starts.size()) * bytesPerPath; }

    // The paths sorted and without duplicates, as the verified list holds them. Takes the paths.
    std::shared_ptr<const webpage::NvPaths> takeSorted();

private:
    TextBlocks<char> m_text;
    std::vector<quint64> m_starts;
    std::vector<qint32> m_lengths;
    qint64 m_bytes = 0;
};

// The most the paths asked for may hold in memory (keptBytes()): an endless pipe is refused.
inline constexpr qint64 nvPathsKeptBound = qint64(1024) * 1024 * 1024;

// Notes, before anything else opens a file, whether standard input is closed; it is then held
// open on /dev/null, so that no later file takes its place and is read for it.
void noteStandardInput();

// Adds the NV paths of a list file ("-" is standard input), one a line, to paths. A line is at most
// NvPathList::lineBytesBound bytes, and the paths at most keptBound in all. The failure's
// message (without the program's name) is returned; nothing when the file was read.
std::optional<QString> readNvFile(const QString& path, RequestedPaths& paths,
                                  qint64 keptBound = nvPathsKeptBound);

