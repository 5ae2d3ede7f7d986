/*
 * Keeps each node with its full path, built when the node is added from its parent's stored path,
 * so reading a path never walks the tree. Keys are indexed to find the parents of later nodes.
 */
#include "pathlistsink.h"

#include <stdexcept>

void PathListSink::clear() {
    m_nodes.clear();
    m_byKey.clear();
}

// Refuses a duplicate key or an unknown parent before storing anything. Keyless nodes are stored
// but not indexed, so they can never be a parent.
void PathListSink::addNode(const QString& relativeKey, const QString& key, const QString& text) {
    if (!key.isEmpty() && m_byKey.contains(key))
        throw std::invalid_argument("node key already taken: " + key.toStdString());
    qsizetype parent = -1;
    if (!relativeKey.isEmpty()) {
        parent = m_byKey.value(relativeKey, -1);
        if (parent < 0)
            throw std::invalid_argument("no node with key: " + relativeKey.toStdString());
    }
    const QString path = parent < 0 ? text : m_nodes[std::size_t(parent)].fullPath + u'\\' + text;
    m_nodes.push_back({key, text, parent, path});
    if (!key.isEmpty())
        m_byKey.insert(key, qsizetype(m_nodes.size()) - 1);
}

// Keyless nodes only, in the order they were added.
QStringList PathListSink::nvPaths() const {
    QStringList paths;
    for (const Node& node : m_nodes) {
        if (node.key.isEmpty())
            paths.append(node.fullPath);
    }
    return paths;
}
