/*
 * Keeps a tree of text nodes in parallel vectors indexed by node number in insertion order:
 * parent, row among siblings, child-list index, text and whether the node is keyed. m_byKey and
 * m_keys map keys to nodes and back. addNode appends a node, children and childCount read the
 * structure, and fullPath joins texts with backslashes.
 */
#include "nodestore.h"

#include <algorithm>
#include <stdexcept>

namespace {
// children returns a reference to this for leaves, so no node needs its own empty vector.
const std::vector<qint32> noChildren;
}

void NodeStore::clear() {
    // Swapping with empty ones gives the memory of a whole domain back at once.
    std::vector<qint32>().swap(m_parents);
    std::vector<qint32>().swap(m_rows);
    std::vector<qint32>().swap(m_childList);
    std::vector<std::vector<qint32>>().swap(m_childLists);
    std::vector<qint32>().swap(m_roots);
    std::vector<QString>().swap(m_texts);
    std::vector<bool>().swap(m_keyed);
    m_byKey.clear();
    m_keys.clear();
}

void NodeStore::addNode(const QString& relativeKey, const QString& key, const QString& text) {
    // Both checks come before any push, so a throw leaves the store unchanged.
    if (!key.isEmpty() && m_byKey.contains(key))
        throw std::invalid_argument("the key \"" + key.toStdString() + "\" is already taken");
    qint32 parent = -1;
    if (!relativeKey.isEmpty()) {
        parent = m_byKey.value(relativeKey, -1);
        if (parent < 0)
            throw std::invalid_argument("no node has the key \"" + relativeKey.toStdString() + '"');
    }
    const auto node = qint32(m_parents.size());
    std::vector<qint32>* siblings = &m_roots;
    if (parent >= 0) {
        qint32& list = m_childList[size_t(parent)];
        // Child lists are made on the first child only; until then the entry stays -1.
        if (list < 0) {
            list = qint32(m_childLists.size());
            m_childLists.emplace_back();
        }
        siblings = &m_childLists[size_t(list)];
    }
    m_parents.push_back(parent);
    // The row is the sibling count before the push: a third child gets row 2.
    m_rows.push_back(qint32(siblings->size()));
    m_childList.push_back(-1);
    siblings->push_back(node);
    m_texts.push_back(text);
    m_keyed.push_back(!key.isEmpty());
    if (!key.isEmpty()) {
        m_byKey.insert(key, node);
        m_keys.insert(node, key);
    }
}

const std::vector<qint32>& NodeStore::children(qsizetype node) const {
    // A negative node stands for the root level.
    if (node < 0)
        return m_roots;
    const qint32 list = m_childList[size_t(node)];
    return list < 0 ? noChildren : m_childLists[size_t(list)];
}

qsizetype NodeStore::childCount(qsizetype node) const {
    return qsizetype(children(node).size());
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
