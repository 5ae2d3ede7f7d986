/*
 * Collects scanned nodes into compact tables: keyed nodes and NVs go into separate lists of parent
 * and text indices, and each distinct text is stored once in its UTF-8 form. addNode checks the
 * key, resolves the parent through parentIndex and interns the text through textIndex. Paths are
 * never stored; longestPathBytes and keyedPath rebuild them from the parent links, which relies on
 * every parent having been added before its children.
 */
#include "nvpathlist.h"

#include <algorithm>
#include <stdexcept>

// Assigning a fresh object empties every table and the parent cache together, keeping only the
// Keep choice.
void NvPathList::clear() {
    *this = NvPathList(m_keep);
}

// Looks the text up by its QString form and appends its UTF-8 bytes only on first sight, so a
// thousand NVs named "Temp" share one entry.
qint32 NvPathList::textIndex(const QString& text) {
    qint32 index = m_byText.value(text, -1);
    if (index < 0) {
        index = qint32(m_texts.size());
        m_texts.push_back(text.toUtf8());
        m_byText.insert(text, index);
    }
    return index;
}

qint32 NvPathList::parentIndex(const QString& relativeKey) {
    if (relativeKey.isEmpty())
        return -1;
    // The nodes of one parent come one after another.
    if (m_lastParent >= 0 && relativeKey == m_lastKey)
        return m_lastParent;
    // A miss throws before m_lastKey changes, so the cache only ever holds a key that was found.
    const qint32 parent = m_byKey.value(relativeKey, -1);
    if (parent < 0)
        throw std::invalid_argument("no node with key: " + relativeKey.toStdString());
    m_lastKey = relativeKey;
    m_lastParent = parent;
    return parent;
}

// Both refusals happen before anything is stored. Under KeyedOnly a keyless node's parent is still
// checked, and only then is the node dropped.
void NvPathList::addNode(const QString& relativeKey, const QString& key, const QString& text) {
    if (!key.isEmpty() && m_byKey.contains(key))
        throw std::invalid_argument("node key already taken: " + key.toStdString());
    const qint32 parent = parentIndex(relativeKey);
    if (key.isEmpty() && m_keep == Keep::KeyedOnly)
        return;
    const qint32 textAt = textIndex(text);
    if (key.isEmpty()) {
        m_nvs.push_back({parent, textAt});
        return;
    }
    // The key maps to the node's place in m_keyed, which is what the parent fields of Keyed and Nv
    // index, not to a count of all nodes.
    m_byKey.insert(key, qint32(m_keyed.size()));
    m_keyed.push_back({parent, textAt});
}

qsizetype NvPathList::longestPathBytes() const {
    // Each keyed node's path length once, from its parent's: parents come before their children.
    std::vector<qsizetype> keyedLength(m_keyed.size());
    for (size_t k = 0; k < m_keyed.size(); ++k) {
        const Keyed& node = m_keyed[k];
        // Example: keyed A (1 byte) at the root and B (2 bytes) under A give lengths 1 and 4. An
        // NV "xyz" under B then gives 4 + 1 + 3 = 8, the length of A\B\xyz.
        keyedLength[k] = m_texts[size_t(node.text)].size() +
                         (node.parent < 0 ? 0 : keyedLength[size_t(node.parent)] + 1);
    }
    qsizetype longest = 0;
    for (const Nv& nv : m_nvs) {
        longest = std::max(longest, m_texts[size_t(nv.text)].size() +
                                        (nv.parent < 0 ? 0 : keyedLength[size_t(nv.parent)] + 1));
    }
    return longest;
}

// Walks up the parent links, putting each ancestor's text and a backslash in front. There is one
// copy per level, and write() pays it once per run of NVs that share a parent.
QByteArray NvPathList::keyedPath(qint32 keyed) const {
    QByteArray path = m_texts[size_t(m_keyed[size_t(keyed)].text)];
    for (qint32 up = m_keyed[size_t(keyed)].parent; up >= 0; up = m_keyed[size_t(up)].parent)
        path = m_texts[size_t(m_keyed[size_t(up)].text)] + '\\' + path;
    return path;
}
