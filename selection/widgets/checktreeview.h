#pragma once
// A tree view with check boxes over a model of its network's nodes. Nodes are numbered from 1 in
// the order they were added (0 is no node); the number, the node's key and its full path (texts
// joined by "\") are the same in every view that shows the same nodes. It raises nodeCheck only
// for a change the user made (mouse on the check box, the keyboard, "Tick all matches" of its
// find bar); a check state set by the program raises nothing. Ctrl+F opens the find bar along its
// bottom edge; until then the view has none.
//
// Only what is on the screen is ever a widget-side object: a whole field-bus domain is two
// million nodes, held once in a NodeStore however many views show it.

#include <QPointer>
#include <QString>
#include <QTreeView>

#include <memory>
#include <vector>

#include "checktreemodel.h"
#include "treefinder.h"

class TreeFindBar;

class CheckTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit CheckTreeView(QWidget* parent = nullptr);
    ~CheckTreeView() override;

    // From now on this view shows the nodes of other (those it has and those added later), with
    // check states of its own, all unticked.
    void showNodesOf(CheckTreeView& other);
    bool sharesNodesWith(const CheckTreeView& other) const { return m_nodes == other.m_nodes; }

    // Adds a node as a root (empty relativeKey) or as the last child of the node keyed
    // relativeKey. Throws TreeKeyError when key is not empty and already taken, or when
    // relativeKey names no node. Returns the new node's number.
    int addNode(const QString& relativeKey, const QString& key, const QString& text);
    // Empties every view that shows these nodes.
    void clearNodes();

    int nodeCount() const;
    const NodeStore& store() const { return m_nodes->store(); }
    int nodeByKey(const QString& key) const; // 0 when none has it
    QString key(int node) const;
    QString text(int node) const;
    QString fullPath(int node) const;
    int parentNode(int node) const;          // 0 for a root
    int childCount(int node) const;          // node 0: the roots
    int child(int node, int row) const;      // node 0: the roots; 0 when there is no such child

    bool isChecked(int node) const;
    // Ticks or unticks node as Space on it does: nodeCheck follows. For an assistive technology's
    // toggle of the node's cell; does nothing while the view is disabled or ticking matches.
    void toggleAsUser(int node);
    // Program-set state: never raises nodeCheck.
    void setChecked(int node, bool checked);
    // While one lives, check states set here repaint nothing node by node; the view repaints once
    // when the last one goes. For work that sets many nodes at once.
    class CheckBatch {
    public:
        explicit CheckBatch(CheckTreeView& view);
        ~CheckBatch();
        CheckBatch(const CheckBatch&) = delete;
        CheckBatch& operator=(const CheckBatch&) = delete;

    private:
        QPointer<CheckTreeView> m_view;
        QPointer<CheckTreeModel> m_model;
    };
    // Grows whenever the nodes are emptied: work that lets events run checks it is still on the
    // nodes it began with.
    quint64 nodesGeneration() const { return m_generation; }

    QModelIndex indexOfNode(int node) const;
    int nodeAt(const QModelIndex& index) const;
    int currentNode() const { return nodeAt(currentIndex()); }
    void setCurrentNode(int node);
    bool isNodeExpanded(int node) const;
    void setNodeExpanded(int node, bool expanded);
    // Opens the node's ancestors and scrolls it into view.
    void revealNode(int node);
    QRect nodeRect(int node) const;

    // The find bar: made the first time it opens, null before.
    TreeFindBar* findBar() const { return m_findBar; }
    void openFindBar();
    // Hides the bar, drops the highlights and gives the focus back to the tree.
    void closeFindBar();
    // Finds the NVs, devices and subsystems whose name (or, for a text holding "\", whose path)
    // contains text, case ignored; the first match becomes the current one.
    void find(const QString& text);
    const std::vector<int>& matches() const { return m_matches; }
    bool isMatch(int node) const;
    // Makes the next (or previous) match current, wrapping around, with its ancestors expanded.
    void goToMatch(bool forward);
    // Ticks every match as the user would: each one raises nodeCheck. Many matches are ticked in
    // slices, letting events (but not the user's input) run in between, under the busy pointer.
    void tickAllMatches();
    bool isTickingMatches() const { return m_tickingMatches; }

signals:
    void nodeCheck(int node);
    // Around the node checks of "Tick all matches", so that a list can take them as one batch.
    void nodeChecksStarting();
    void nodeChecksFinished();
    // How far "Tick all matches" is, 0-100, while it lets events run.
    void nodeChecksProgress(int percent);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename Base> void userInput(Base base);
    void useNodes(std::shared_ptr<TreeNodes> nodes);
    // What pointed at the nodes shown so far (pending user ticks, matches) goes with them.
    void forgetNodes();
    CheckTreeModel& checks() const { return *m_model; }

    std::shared_ptr<TreeNodes> m_nodes;
    CheckTreeModel* m_model = nullptr;
    int m_userInput = 0; // inside a mouse or key event the user made
    std::vector<int> m_userChecked;
    quint64 m_generation = 0; // grows when the nodes are emptied

    void placeFindBar();
    void showCurrentMatch();
    void dropMatches();

    TreeFindBar* m_findBar = nullptr;
    TreeFinder m_finder;
    std::vector<int> m_matches;
    std::vector<bool> m_isMatch; // per node, from 0
    qsizetype m_currentMatch = -1;
    bool m_searched = false;
    bool m_tickingMatches = false;
};
