#pragma once
// A tree sink that keeps the nodes as a plain list, in the order they were added, with the full
// path of each ("\" between the texts from the root down). For tests and headless tools.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

#include "networktreesink.h"

class PathListSink : public NetworkTreeSink {
public:
    struct Node {
        QString key; // empty for an NV node
        QString text;
        qsizetype parent = -1; // index into nodes(), -1 for a root node
        QString fullPath;
    };

    void clear() override;
    void addNode(const QString& relativeKey, const QString& key, const QString& text) override;

    const std::vector<Node>& nodes() const { return m_nodes; }
    // The full paths of the NV nodes (the nodes without a key), in tree order.
    QStringList nvPaths() const;
    // Index of the node with that key, -1 when none.
    qsizetype indexOfKey(const QString& key) const { return m_byKey.value(key, -1); }

private:
    std::vector<Node> m_nodes;
    QHash<QString, qsizetype> m_byKey;
};

// Adds every node to the first sink, then with the same arguments to the second, so node i of one
// is node i of the other (the main tree and the floating tree).
class BothTreesSink : public NetworkTreeSink {
public:
    BothTreesSink(NetworkTreeSink& first, NetworkTreeSink& second)
        : m_first(first)
        , m_second(second) {}
    void clear() override {
        m_first.clear();
        m_second.clear();
    }
    void addNode(const QString& relativeKey, const QString& key, const QString& text) override {
        m_first.addNode(relativeKey, key, text);
        m_second.addNode(relativeKey, key, text);
    }

private:
    NetworkTreeSink& m_first;
    NetworkTreeSink& m_second;
};
