#include "checktreeview.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Keeps the key and the insertion index on the node itself, so that key() and indexOf() cost no
// lookup and no QVariant.
class Node : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;
    Node(const QString& key, int index, const QString& text)
        : QTreeWidgetItem(Type)
        , m_key(key)
        , m_index(index) {
        setText(0, text);
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        setCheckState(0, Qt::Unchecked);
    }
    QString m_key;
    int m_index;
};

const Node* asNode(const QTreeWidgetItem* item) {
    return item && item->type() == Node::Type ? static_cast<const Node*>(item) : nullptr;
}

} // namespace

// Marks a check state set by the program, so that the view does not take it for the user's.
class CheckTreeView::ProgramChange {
public:
    explicit ProgramChange(QTreeWidgetItem* node)
        : m_view(qobject_cast<CheckTreeView*>(node->treeWidget())) {
        if (m_view)
            ++m_view->m_programChange;
    }
    ~ProgramChange() {
        if (m_view)
            --m_view->m_programChange;
    }
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;

private:
    CheckTreeView* m_view;
};

CheckTreeView::CheckTreeView(QWidget* parent)
    : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemChanged, this, &CheckTreeView::onItemChanged);
    // QTreeWidget::clear() is not virtual: follow the model so that no caller leaves stale nodes.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] {
        ++m_generation;
        m_byKey.clear();
        m_nodes.clear();
        m_userChecked.clear();
    });
}

// The model is deleted after this object's members and still reports its reset.
CheckTreeView::~CheckTreeView() {
    disconnect(model(), nullptr, this, nullptr);
}

int CheckTreeView::addNode(const QString& relativeKey, const QString& key, const QString& text) {
    QTreeWidgetItem* parentNode = nullptr;
    if (!relativeKey.isEmpty()) {
        parentNode = m_byKey.value(relativeKey);
        if (!parentNode)
            throw TreeKeyError("no node has the key \"" + relativeKey.toStdString() + '"');
    }
    if (!key.isEmpty() && m_byKey.contains(key))
        throw TreeKeyError("the key \"" + key.toStdString() + "\" is already taken");

    const int index = int(m_nodes.size()) + 1;
    auto* node = new Node(key, index, text);
    if (parentNode)
        parentNode->addChild(node);
    else
        addTopLevelItem(node);
    m_nodes.push_back(node);
    if (!key.isEmpty())
        m_byKey.insert(key, node);
    return index;
}

void CheckTreeView::clearNodes() {
    clear();
}

int CheckTreeView::nodeCount() const {
    return int(m_nodes.size());
}

QTreeWidgetItem* CheckTreeView::node(int index) const {
    if (index < 1 || index > int(m_nodes.size()))
        return nullptr;
    return m_nodes[std::size_t(index - 1)];
}

int CheckTreeView::indexOf(const QTreeWidgetItem* node) const {
    const Node* n = asNode(node);
    if (!n || n->treeWidget() != this)
        return 0;
    return n->m_index;
}

QTreeWidgetItem* CheckTreeView::nodeByKey(const QString& key) const {
    return m_byKey.value(key);
}

QString CheckTreeView::key(const QTreeWidgetItem* node) {
    const Node* n = asNode(node);
    return n ? n->m_key : QString();
}

QString CheckTreeView::fullPath(const QTreeWidgetItem* node) {
    if (!node)
        return {};
    QString path = node->text(0);
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        path = p->text(0) + u'\\' + path;
    return path;
}

bool CheckTreeView::isChecked(const QTreeWidgetItem* node) {
    return node && node->checkState(0) == Qt::Checked;
}

void CheckTreeView::setChecked(QTreeWidgetItem* node, bool checked) {
    if (!node)
        return;
    ProgramChange guard(node);
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// The check box changes through the item delegate inside these events; changes seen there are the
// user's. nodeCheck is raised once the event is done, so that what its handlers set is not taken
// for the user's.
template <typename Base> void CheckTreeView::userInput(Base base) {
    ++m_userInput;
    try {
        base();
    } catch (...) {
        --m_userInput;
        throw;
    }
    --m_userInput;
    if (m_userInput > 0)
        return;
    std::vector<QTreeWidgetItem*> changed;
    changed.swap(m_userChecked);
    const quint64 generation = m_generation;
    for (QTreeWidgetItem* node : changed) {
        // A handler of an earlier node may have emptied the tree, deleting the rest.
        if (m_generation != generation)
            break;
        emit nodeCheck(node);
    }
}

void CheckTreeView::onItemChanged(QTreeWidgetItem* item, int column) {
    if (m_userInput == 0 || m_programChange > 0 || column != 0)
        return;
    if (std::find(m_userChecked.begin(), m_userChecked.end(), item) == m_userChecked.end())
        m_userChecked.push_back(item);
}

void CheckTreeView::mousePressEvent(QMouseEvent* event) {
    userInput([&] { QTreeWidget::mousePressEvent(event); });
}

void CheckTreeView::mouseReleaseEvent(QMouseEvent* event) {
    userInput([&] { QTreeWidget::mouseReleaseEvent(event); });
}

void CheckTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    userInput([&] { QTreeWidget::mouseDoubleClickEvent(event); });
}

void CheckTreeView::keyPressEvent(QKeyEvent* event) {
    userInput([&] { QTreeWidget::keyPressEvent(event); });
}
