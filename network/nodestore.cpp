#include "nodestore.h"

#include <algorithm>
#include <stdexcept>

void NodeStore::clear() {
    m_parents.clear();
    m_parents.shrink_to_fit();
    m_texts.clear();
    m_texts.shrink_to_fit();
    m_byKey.clear();
    m_keys.clear();
}

void NodeStore::addNode(const QString& relativeKey, const QString& key, const QString& text) {
    if (!key.isEmpty() && m_byKey.contains(key))
        throw std::invalid_argument("node key already taken: " + key.toStdString());
    qint32 parent = -1;
    if (!relativeKey.isEmpty()) {
        parent = m_byKey.value(relativeKey, -1);
        if (parent < 0)
            throw std::invalid_argument("no node with key: " + relativeKey.toStdString());
    }
    const auto node = qint32(m_parents.size());
    m_parents.push_back(parent);
    m_texts.push_back(text);
    if (!key.isEmpty()) {
        m_byKey.insert(key, node);
        m_keys.insert(node, key);
    }
}

QString NodeStore::fullPath(qsizetype node) const {
    // The tree is a few levels deep: measure first, then fill from the end.
    qsizetype length = -1;
    for (qsizetype n = node; n >= 0; n = parent(n))
        length += text(n).size() + 1;
    QString path(length, Qt::Uninitialized);
    QChar* end = path.data() + length;
    for (qsizetype n = node; n >= 0; n = parent(n)) {
        const QString& part = text(n);
        end -= part.size();
        std::copy(part.cbegin(), part.cend(), end);
        if (end != path.data())
            *--end = u'\\';
    }
    return path;
}
