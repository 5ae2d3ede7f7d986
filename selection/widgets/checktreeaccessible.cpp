/*
 * Gives each CheckTreeView its own accessible interface through a factory installed once per
 * process. The tree interface reports the header as child 0, then one cell per shown row. It keeps
 * those rows as a node-number list and rebuilds it when the model, the published node count, the
 * view's nodes generation or the count of expand and collapse signals changes. Cells are
 * registered with QAccessible, cached by node number, and all deleted when the nodes generation
 * moves on. Check changes from the view reach announceChecks, which sends one state-change event
 * per affected cell that exists or may be made.
 */
#include "checktreeaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <vector>

#include "checktreeview.h"

namespace {

// Action names compared against in actionNames, localizedActionDescription, keyBindingsForAction
// and doAction. They are not translated, unlike their descriptions.
const QString expandAction = QStringLiteral("Expand");
const QString collapseAction = QStringLiteral("Collapse");

// So many rows changed at once are not each announced unless a client has read them already.
constexpr int announceNewCells = 256;

class TreeAccessible;

// Maps a widget-local rectangle to screen coordinates. An empty rectangle gives a null one,
// meaning nothing on screen.
QRect onScreen(const QWidget& widget, const QRect& rect) {
    if (rect.isEmpty())
        return {};
    return {widget.mapToGlobal(rect.topLeft()), rect.size()};
}

// The column header: there for the numbering even while the tree hides it.
class HeaderCell : public QAccessibleInterface {
public:
    // The view is held through a QPointer, so the header goes invalid rather than dangling once
    // the view is destroyed.
    explicit HeaderCell(CheckTreeView& view)
        : m_view(&view) {}

    bool isValid() const override { return m_view; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? checktreeaccessible::headerText() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_view || m_view->header()->isHidden())
            return {};
        return onScreen(*m_view->header(), m_view->header()->rect());
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override {
        QAccessible::State s;
        // Hidden whenever the header is hidden, the view is not visible, or the view is gone.
        // rect() then returns a null rectangle as well.
        s.invisible = !m_view || m_view->header()->isHidden() || !m_view->isVisible();
        return s;
    }

private:
    QPointer<CheckTreeView> m_view;
};

// One node's cell. It follows its node, wherever the rows above it open or close.
class NodeCell : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // node is the view's 1-based node number. The model index is looked up again on each call,
    // never stored, so opening or closing rows does not leave the cell pointing at another row.
    NodeCell(CheckTreeView& view, int node)
        : m_view(&view)
        , m_node(node) {}

    int node() const { return m_node; }

    bool isValid() const override {
        const auto* model = m_view ? qobject_cast<const CheckTreeModel*>(m_view->model()) : nullptr;
        // Nodes are counted from 1, and only those the model has published are valid.
        return model && m_node >= 1 && m_node <= model->publishedCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        const QModelIndex at = index();
        switch (t) {
        case QAccessible::Name:
            // An accessible text set on the item wins over its display text.
            return at.data(Qt::AccessibleTextRole).isValid() ? at.data(Qt::AccessibleTextRole).toString()
                                                             : at.data(Qt::DisplayRole).toString();
        case QAccessible::Description:
            return at.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    // A null rectangle for a node inside a closed branch, because it has no row on screen.
    QRect rect() const override {
        if (!isValid() || !shown())
            return {};
        return onScreen(*m_view->viewport(), m_view->visualRect(index()));
    }
    // Qt 6.4's AT-SPI bridge drops the checkable state of every object, and gives a tree item the
    // bus's table cell role: only a check box is read as something that may be ticked.
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override;

    // Only the action interface is offered, and it is the same object cast to it.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // The list is built from the node's current state: toggle only when the user may tick the
    // node, focus always, then expand or collapse as matching the branch now.
    QStringList actionNames() const override {
        if (!isValid())
            return {};
        QStringList names;
        if (index().flags() & Qt::ItemIsUserCheckable)
            names << toggleAction();
        names << setFocusAction();
        if (m_view->model()->hasChildren(index()))
            names << (m_view->isExpanded(index()) ? collapseAction : expandAction);
        return names;
    }
    QString localizedActionDescription(const QString& name) const override {
        if (name == toggleAction())
            return QCoreApplication::translate("CheckTreeView", "Ticks or unticks the node");
        if (name == expandAction)
            return QCoreApplication::translate("CheckTreeView", "Shows the node's children");
        if (name == collapseAction)
            return QCoreApplication::translate("CheckTreeView", "Hides the node's children");
        return QAccessibleActionInterface::localizedActionDescription(name);
    }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == toggleAction())
            return {QStringLiteral("Space")};
        if (name == expandAction)
            return {QStringLiteral("Right")};
        if (name == collapseAction)
            return {QStringLiteral("Left")};
        return {};
    }

private:
    // Valid only while isValid() holds, and every caller checks that first.
    QModelIndex index() const { return m_view->indexOfNode(m_node); }
    // On a row of the tree: every branch above it open.
    bool shown() const {
        for (int p = m_view->parentNode(m_node); p > 0; p = m_view->parentNode(p)) {
            if (!m_view->isNodeExpanded(p))
                return false;
        }
        return true;
    }

    QPointer<CheckTreeView> m_view;
    int m_node;
};

QAccessible::State NodeCell::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    const QModelIndex at = index();
    const Qt::ItemFlags flags = at.flags();
    s.disabled = !m_view->isEnabled() || !(flags & Qt::ItemIsEnabled);
    s.focusable = true;
    // Only the current index counts as focused, and only while the view itself has focus.
    s.focused = m_view->hasFocus() && m_view->currentIndex() == at;
    s.active = s.focused;
    s.selectable = bool(flags & Qt::ItemIsSelectable);
    s.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(at);
    if (flags & Qt::ItemIsUserCheckable) {
        s.checkable = true;
        const auto check = Qt::CheckState(at.data(Qt::CheckStateRole).toInt());
        s.checked = check == Qt::Checked;
        s.checkStateMixed = check == Qt::PartiallyChecked;
    }
    if (m_view->model()->hasChildren(at)) {
        s.expandable = true;
        s.expanded = m_view->isExpanded(at);
        s.collapsed = !s.expanded;
    }
    // Invisible means no row exists for the node. Offscreen means it has a row that lies outside
    // the viewport, for example scrolled away.
    if (!m_view->isVisible() || !shown()) {
        s.invisible = true;
    } else if (!m_view->viewport()->rect().intersects(m_view->visualRect(at))) {
        s.offscreen = true;
    }
    return s;
}

void NodeCell::doAction(const QString& name) {
    if (!isValid())
        return;
    // Copied out of the cell, because the queued lambda may run after this cell has been deleted
    // by dropCells.
    const QPointer<CheckTreeView> view = m_view;
    const int node = m_node;
    if (name == toggleAction()) {
        // Later, as a key press would be: what the tick opens (a message box) must not hold the
        // client's call.
        QMetaObject::invokeMethod(
            view.data(),
            [view, node] {
                // The view may have been destroyed before the queued call runs.
                if (view)
                    view->toggleAsUser(node);
            },
            Qt::QueuedConnection);
    } else if (name == setFocusAction()) {
        view->setCurrentNode(node);
        view->setFocus(Qt::OtherFocusReason);
    } else if (name == expandAction || name == collapseAction) {
        view->setNodeExpanded(node, name == expandAction);
    }
}

// The tree: its rows as Qt's item views number them.
class TreeAccessible : public QAccessibleWidget {
public:
    // QAccessibleWidget is not a QObject, so a separate QObject is the context for the
    // connections. Deleting it with this interface breaks them.
    explicit TreeAccessible(CheckTreeView& view)
        : QAccessibleWidget(&view, QAccessible::Tree)
        , m_listener(std::make_unique<QObject>()) {
        // Only the count matters: rows() compares it with the count its cached rows were built at.
        const auto changed = [this] { ++m_expansions; };
        QObject::connect(&view, &QTreeView::expanded, m_listener.get(), changed);
        QObject::connect(&view, &QTreeView::collapsed, m_listener.get(), changed);
    }
    // Deletes the cells this interface registered.
    ~TreeAccessible() override { dropCells(); }

    CheckTreeView& view() const { return *static_cast<CheckTreeView*>(widget()); }

    int childCount() const override { return 1 + int(rows().size()); }
    // Example: with shown rows for nodes [5, 9], child(1) is node 5's cell, child(2) is node 9's,
    // and child(3) is nullptr.
    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return header();
        const std::vector<int>& shown = rows();
        if (index < 1 || size_t(index) > shown.size())
            return nullptr;
        return cell(shown[size_t(index - 1)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        // The header is recognised by its role and its registered id, so a column header from
        // another tree gives -1.
        if (child->role() == QAccessible::ColumnHeader)
            return m_headerId && child == QAccessible::accessibleInterface(m_headerId) ? 0 : -1;
        const auto* cell = dynamic_cast<const NodeCell*>(child);
        if (!cell)
            return -1;
        // Called for its side effect: it brings m_rowOf up to date before the lookup.
        rows();
        const auto row = m_rowOf.constFind(cell->node());
        // Plus one for the header at child 0.
        return row == m_rowOf.cend() ? -1 : row.value() + 1;
    }
    // x and y are screen coordinates. Points outside the viewport, including over the header, give
    // no cell.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = view().viewport()->mapFromGlobal(QPoint(x, y));
        if (!view().viewport()->rect().contains(at))
            return nullptr;
        const int node = view().nodeAt(view().indexAt(at));
        return node > 0 ? cell(node) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (!view().hasFocus())
            return nullptr;
        const int node = view().currentNode();
        return node > 0 ? cell(node) : nullptr;
    }

    void announce(const QModelIndex& topLeft, const QModelIndex& bottomRight);

private:
    // Registered lazily, the first time it is asked for, and reused after that.
    QAccessibleInterface* header() const {
        if (!m_headerId)
            m_headerId = QAccessible::registerAccessibleInterface(new HeaderCell(view()));
        return QAccessible::accessibleInterface(m_headerId);
    }
    // checkNodes runs first, so a cell made for a node of an older set of nodes is never handed
    // out.
    QAccessibleInterface* cell(int node) const {
        checkNodes();
        if (const auto known = m_cells.constFind(node); known != m_cells.cend())
            return QAccessible::accessibleInterface(known.value());
        auto* made = new NodeCell(view(), node);
        m_cells.insert(node, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    // Never creates a cell. Callers run checkNodes before relying on it.
    QAccessibleInterface* knownCell(int node) const {
        const auto known = m_cells.constFind(node);
        return known == m_cells.cend() ? nullptr : QAccessible::accessibleInterface(known.value());
    }
    // Other nodes (emptied, or another network's): the cells of the old ones go.
    void checkNodes() const {
        if (m_nodesGeneration == view().nodesGeneration())
            return;
        dropCells();
        m_nodesGeneration = view().nodesGeneration();
    }
    void dropCells() const {
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }
    const std::vector<int>& rows() const;
    void addRows(const QModelIndex& parent) const;

    std::unique_ptr<QObject> m_listener;
    mutable QAccessible::Id m_headerId = 0;
    // Node number to the id QAccessible assigned when the cell was registered.
    mutable QHash<int, QAccessible::Id> m_cells; // by node
    mutable quint64 m_nodesGeneration = 0;
    quint64 m_expansions = 0;
    // The rows shown, as node numbers, and what they were taken from.
    mutable std::vector<int> m_rows;
    // Node number to its 0-based position in m_rows.
    mutable QHash<int, int> m_rowOf;
    mutable const QAbstractItemModel* m_rowsModel = nullptr;
    // Starts at -1, a value no real published count has, so the first call cannot match it by
    // chance.
    mutable qsizetype m_rowsNodeCount = -1;
    mutable quint64 m_rowsGeneration = 0;
    mutable quint64 m_rowsExpansions = 0;
};

// Returns the cached rows while all four inputs still match what they were built from, and
// otherwise rebuilds them from the top level down.
const std::vector<int>& TreeAccessible::rows() const {
    CheckTreeView& v = view();
    checkNodes();
    // Rows the model has not announced yet are not the view's either.
    const auto* model = qobject_cast<const CheckTreeModel*>(v.model());
    // -1 when the model is not a CheckTreeModel.
    const qsizetype published = model ? model->publishedCount() : -1;
    if (m_rowsModel == v.model() && m_rowsNodeCount == published && m_rowsGeneration == v.nodesGeneration() &&
        m_rowsExpansions == m_expansions)
        return m_rows;
    m_rows.clear();
    m_rowOf.clear();
    addRows({});
    m_rowsModel = v.model();
    m_rowsNodeCount = published;
    m_rowsGeneration = v.nodesGeneration();
    m_rowsExpansions = m_expansions;
    return m_rows;
}

// Walks depth-first in pre-order, skipping hidden rows together with everything under them. It
// goes into a row's children only while that row is expanded. Example: A, expanded, with children
// B and C, then D: the rows are A, B, C, D. With A closed they are A, D.
void TreeAccessible::addRows(const QModelIndex& parent) const {
    CheckTreeView& v = view();
    const QAbstractItemModel* model = v.model();
    const int count = model->rowCount(parent);
    for (int row = 0; row < count; ++row) {
        if (v.isRowHidden(row, parent))
            continue;
        const QModelIndex at = model->index(row, 0, parent);
        const int node = v.nodeAt(at);
        m_rowOf.insert(node, int(m_rows.size()));
        m_rows.push_back(node);
        if (v.isExpanded(at))
            addRows(at);
    }
}

void TreeAccessible::announce(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    CheckTreeView& v = view();
    checkNodes();
    bool shown = v.isVisible();
    // The range is shown only if the view is visible and every ancestor of topLeft is expanded.
    for (QModelIndex p = topLeft.parent(); shown && p.isValid(); p = p.parent())
        shown = v.isExpanded(p);
    // nodeAt gives 0 for the invalid index of the top level, and child(0, row) then gives a
    // top-level node.
    const int parentNode = v.nodeAt(topLeft.parent());
    int budget = announceNewCells;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const int node = v.child(parentNode, row);
        QAccessibleInterface* changed = knownCell(node);
        // A cell that does not exist yet is made only for a shown range, and only while the budget
        // lasts.
        if (!changed && shown && budget > 0) {
            --budget;
            changed = cell(node);
        }
        if (!changed)
            continue;
        // These flags name which states changed: the checked and the mixed state.
        QAccessible::State states;
        states.checked = true;
        states.checkStateMixed = true;
        QAccessibleStateChangeEvent event(changed, states);
        QAccessible::updateAccessibility(&event);
    }
}

QAccessibleInterface* factory(const QString& className, QObject* object) {
    // Matched by class name, so the factory only ever wraps a CheckTreeView widget.
    if (className == QLatin1String("CheckTreeView") && object && object->isWidgetType())
        return new TreeAccessible(*static_cast<CheckTreeView*>(object));
    return nullptr;
}

} // namespace

namespace checktreeaccessible {

void install() {
    // The static local installs the factory only on the first call.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void announceChecks(CheckTreeView& view, const QModelIndex& topLeft, const QModelIndex& bottomRight,
                    const QList<int>& roles) {
    if (!QAccessible::isActive() || !topLeft.isValid() || !bottomRight.isValid())
        return;
    // An empty role list means every role may have changed.
    if (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))
        return;
    // The cast checks that the view's interface is this file's tree before announcing on it.
    if (auto* tree = dynamic_cast<TreeAccessible*>(QAccessible::queryAccessibleInterface(&view)))
        tree->announce(topLeft, bottomRight);
}

QString headerText() {
    return QCoreApplication::translate("CheckTreeView", "Nodes");
}

} // namespace checktreeaccessible
