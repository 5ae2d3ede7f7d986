#pragma once
// A tree view with check boxes, node keys, an insertion-order node index and full paths
// joined by "\". It raises nodeCheck only for a change the user made (mouse on the check box,
// the keyboard); a check state set by the program raises nothing.

#include <QHash>
#include <QString>
#include <QTreeWidget>

#include <stdexcept>
#include <vector>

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

signals:
    void nodeCheck(QTreeWidgetItem* node);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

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
};
