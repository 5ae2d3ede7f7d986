#pragma once
// Where a network scan puts its nodes: the two tree views of the wizard are one sink (every node
// goes to both, so node i of one is node i of the other), a plain list is another.

#include <QString>

class NetworkTreeSink {
public:
    virtual ~NetworkTreeSink() = default;
    virtual void clear() = 0;
    // A root node (empty relativeKey) or the last child of the node keyed relativeKey. Throws
    // (any std::exception) when key is not empty and already taken, or relativeKey is unknown.
    virtual void addNode(const QString& relativeKey, const QString& key, const QString& text) = 0;
};
