#pragma once
// The nodes of one scanned network in flat arrays: a parent, a row and a text per node, a list of
// children only where a node has children, a key only where the node has one. Full paths are not
// kept: they are made from the parents when asked for, so a whole field-bus domain (two million
// nodes, nine in ten of them leaves) costs a few dozen bytes a node. The headless page tool scans
// into it, and the wizard's two tree views show one store through models of their own.

#include <QHash>
#include <QString>

#include <vector>

#include "networktreesink.h"

class NodeStore : public NetworkTreeSink {
public:
    void clear() override;
    // Throws std::invalid_argument when key is not empty and already taken, or relativeKey is
    // unknown, and then adds nothing.
    void addNode(const QString& relativeKey, const QString& key, const QString& text) override;

    // Nodes are numbered from 0 in the order they were added; a parent always comes before its
    // children, and a node's children are in the order they were added.
    qsizetype count() const { return qsizetype(m_parents.size()); }
    qsizetype parent(qsizetype node) const { return m_parents[size_t(node)]; } // -1 for a root
    // The node's place among its parent's children (or among the roots).
    qsizetype row(qsizetype node) const { return m_rows[size_t(node)]; }
    qsizetype childCount(qsizetype node) const; // node -1: the roots
    qsizetype child(qsizetype node, qsizetype row) const { return children(node)[size_t(row)]; }
    // The children in order; node -1: the roots.
    const std::vector<qint32>& children(qsizetype node) const;

    const QString& text(qsizetype node) const { return m_texts[size_t(node)]; }
    QString key(qsizetype node) const { return m_keys.value(qint32(node)); }
    bool isNv(qsizetype node) const { return !m_keyed[size_t(node)]; } // the nodes without a key
    qsizetype indexOfKey(const QString& key) const { return m_byKey.value(key, -1); }
    // The texts from the root down to the node, joined by "\".
    QString fullPath(qsizetype node) const;

    // Calls visit(const QString& path) with the full path of every NV node, in tree order.
    template <class Visit> void forEachNvPath(Visit&& visit) const {
        for (qsizetype node = 0; node < count(); ++node) {
            if (isNv(node))
                visit(fullPath(node));
        }
    }

private:
    std::vector<qint32> m_parents;
    std::vector<qint32> m_rows;
    std::vector<qint32> m_childList; // per node: index into m_childLists, -1 while it has none
    std::vector<std::vector<qint32>> m_childLists;
    std::vector<qint32> m_roots;
    std::vector<QString> m_texts; // shared with the object server's names, not copied
    QHash<QString, qint32> m_byKey;
    QHash<qint32, QString> m_keys;
    std::vector<bool> m_keyed; // per node: a tick asks it of every node it sets
};
