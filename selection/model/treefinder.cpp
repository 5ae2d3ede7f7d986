/*
 * index builds a table of the distinct searchable names, mapping each node to its name's slot, or
 * to -1 when it is not searchable. find first tests each distinct name once against the needle's
 * part after its last "\". It then walks the nodes whose names passed. A needle holding "\" must
 * also occur in the node's full path, reaching into its own name. index must run before find;
 * clear empties the table.
 */
#include "treefinder.h"

#include <QHash>

void TreeFinder::clear() {
    m_indexed = false;
    m_textOf.clear();
    m_textOf.shrink_to_fit();
    m_texts.clear();
    m_texts.shrink_to_fit();
}

void TreeFinder::index(qsizetype count, const std::function<QString(qsizetype)>& text,
                       const std::function<bool(qsizetype)>& searchable) {
    clear();
    // Sharing slots means a name held by many nodes is tested once.
    QHash<QString, qint32> known;
    m_textOf.resize(size_t(count), -1);
    for (qsizetype node = 0; node < count; ++node) {
        if (!searchable(node))
            continue;
        const QString name = text(node);
        auto found = known.constFind(name);
        if (found == known.constEnd()) {
            found = known.insert(name, qint32(m_texts.size()));
            m_texts.push_back(name);
        }
        m_textOf[size_t(node)] = *found;
    }
    m_indexed = true;
}

void TreeFinder::find(const QString& needle, const std::function<QString(qsizetype)>& fullPath,
                      std::vector<int>& found) const {
    found.clear();
    if (needle.isEmpty())
        return;
    const qsizetype lastSeparator = needle.lastIndexOf(u'\\');
    const QString namePart = lastSeparator < 0 ? needle : needle.mid(lastSeparator + 1);
    std::vector<char> textMatches(m_texts.size());
    for (size_t i = 0; i < m_texts.size(); ++i)
        textMatches[i] = m_texts[i].contains(namePart, Qt::CaseInsensitive);

    for (size_t node = 0; node < m_textOf.size(); ++node) {
        const qint32 text = m_textOf[node];
        if (text < 0 || !textMatches[size_t(text)])
            continue;
        if (lastSeparator >= 0) {
            const QString path = fullPath(qsizetype(node));
            // For the path "A\B\dev1" with the name "dev1", ownStart is 4. The needle "b\dev" is
            // last found at 2 and ends at 7, so the node is kept.
            const qsizetype ownStart = path.size() - m_texts[size_t(text)].size();
            // The last occurrence ends latest: if it stops short of the node's own name, all do.
            const qsizetype at = path.lastIndexOf(needle, -1, Qt::CaseInsensitive);
            if (at < 0 || at + needle.size() < ownStart)
                continue;
        }
        found.push_back(int(node));
    }
}
