#pragma once
// The NV paths a page is asked for, kept as UTF-8 in one block: a whole field-bus domain's list is
// two million paths, which as separate strings would cost several times their text.

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

#include "pagegenerator.h"
#include "textblocks.h"

class RequestedPaths {
public:
    void add(QByteArrayView utf8); // one path, never empty
    void add(const QString& path) { add(QByteArrayView(path.toUtf8())); }
    qsizetype size() const { return qsizetype(m_starts.size()); }
    bool isEmpty() const { return m_starts.empty(); }

    // The paths sorted and without duplicates, as the verified list holds them. Takes the paths.
    std::shared_ptr<const webpage::NvPaths> takeSorted();

private:
    TextBlocks<char> m_text;
    std::vector<quint64> m_starts;
    std::vector<qint32> m_lengths;
};
