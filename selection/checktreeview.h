#pragma once
// A tree view with check boxes, node keys, an insertion-order node index and full paths
// joined by "\". It raises nodeCheck only for a change the user made (mouse on the check box,
// the keyboard, "Tick all matches" of its find bar); a check state set by the program raises
// nothing. Ctrl+F opens the find bar along its bottom edge; until then the view has none.

#include <QHash>
#include <QString>
#include <QTreeWidget>

#include <stdexcept>
#include <vector>

#include "treefinder.h"

class TreeFindBar;

class TreeKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CheckTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CheckTreeView(QWidget* parent = nullptr);
    ~CheckTreeView() override;

    // Adds a node as a root (empty relativeKey) or as the last child of the node keyed
    // relativeKey. Throws TreeKeyError when key is not empty and already taken, or when
    // relativeKey names no node. Returns the new node's index (1-based, insertion order).
    int addNode(const QString& relativeKey, const QString& key, const QString& text);
    void clearNodes();

    int nodeCount() const;
    QTreeWidgetItem* node(int index) const; // 1-based insertion order
    int indexOf(const QTreeWidgetItem* node) const;
    QTreeWidgetItem* nodeByKey(const QString& key) const;
    static QString key(const QTreeWidgetItem* node);
    static QString fullPath(const QTreeWidgetItem* node);

    static bool isChecked(const QTreeWidgetItem* node);
    // Program-set state: never raises nodeCheck.
    static void setChecked(QTreeWidgetItem* node, bool checked);

    // The find bar: made the first time it opens, null before.
    TreeFindBar* findBar() const { return m_findBar; }
    void openFindBar();
    // Hides the bar, drops the highlights and gives the focus back to the tree.
    void closeFindBar();
    // Finds the NVs, devices and subsystems whose name (or, for a text holding "\", whose path)
    // contains text, case ignored; the first match becomes the current one.
    void find(const QString& text);
    const std::vector<QTreeWidgetItem*>& matches() const { return m_matches; }
    bool isMatch(const QTreeWidgetItem* node) const;
    QTreeWidgetItem* nodeAt(const QModelIndex& index) const { return itemFromIndex(index); }
    // Makes the next (or previous) match current, wrapping around, with its ancestors expanded.
    void goToMatch(bool forward);
    // Ticks every match as the user would: each one raises nodeCheck.
    void tickAllMatches();

signals:
    void nodeCheck(QTreeWidgetItem* node);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class ProgramChange;
    template <typename Base> void userInput(Base base);
    void onItemChanged(QTreeWidgetItem* item, int column);

    std::vector<QTreeWidgetItem*> m_nodes; // insertion order, node i at m_nodes[i - 1]
    QHash<QString, QTreeWidgetItem*> m_byKey;
    int m_userInput = 0;     // inside a mouse or key event the user made
    int m_programChange = 0; // inside setChecked
    std::vector<QTreeWidgetItem*> m_userChecked;
    quint64 m_generation = 0; // grows when the nodes are emptied

    void placeFindBar();
    void showCurrentMatch();
    void dropMatches();

    TreeFindBar* m_findBar = nullptr;
    TreeFinder m_finder;
    std::vector<QTreeWidgetItem*> m_matches;
    std::vector<bool> m_isMatch; // per node index
    qsizetype m_currentMatch = -1;
    bool m_searched = false;
};
