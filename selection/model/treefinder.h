#pragma once
// Finding nodes of a large NV tree by a piece of text. The distinct texts are gathered once, so a
// search compares each distinct name once (a generated domain of two million nodes has a few
// tens of thousands) instead of every node.

#include <QString>

#include <functional>
#include <vector>

class TreeFinder {
public:
    // Gathers the texts of nodes 0 .. count - 1; a node for which searchable() is false is never
    // found.
    void index(qsizetype count, const std::function<QString(qsizetype)>& text,
               const std::function<bool(qsizetype)>& searchable);
    void clear();
    bool isIndexed() const { return m_indexed; }

    // The nodes, in ascending order, whose name contains needle, letter case ignored. A needle
    // holding "\" is a piece of a path: it is looked for in the node's full path, and counts only
    // where it reaches the node's own name (or the separator before it), so that "Floor 1\Room"
    // finds the room's node and not everything below it. found is emptied first and keeps its
    // room: a letter typed into a whole domain finds two million nodes, and fresh memory for them
    // on every keystroke costs more than the search.
    void find(const QString& needle, const std::function<QString(qsizetype)>& fullPath,
              std::vector<int>& found) const;

private:
    bool m_indexed = false;
    std::vector<qint32> m_textOf; // per node: index into m_texts, -1 when not searchable
    std::vector<QString> m_texts;
};
