#include "nvpathlist.h"

#include <stdexcept>

void NvPathList::clear() {
    *this = NvPathList(m_keep);
}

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
    const qint32 parent = m_byKey.value(relativeKey, -1);
    if (parent < 0)
        throw std::invalid_argument("no node with key: " + relativeKey.toStdString());
    m_lastKey = relativeKey;
    m_lastParent = parent;
    return parent;
}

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
    m_byKey.insert(key, qint32(m_keyed.size()));
    m_keyed.push_back({parent, textAt});
}

QByteArray NvPathList::keyedPath(qint32 keyed) const {
    QByteArray path = m_texts[size_t(m_keyed[size_t(keyed)].text)];
    for (qint32 up = m_keyed[size_t(keyed)].parent; up >= 0; up = m_keyed[size_t(up)].parent)
        path = m_texts[size_t(m_keyed[size_t(up)].text)] + '\\' + path;
    return path;
}
