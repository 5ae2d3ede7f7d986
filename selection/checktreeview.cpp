#include "checktreeview.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

#include "treefindbar.h"

namespace {

// Keeps the key and the insertion index on the node itself, so that key() and indexOf() cost no
// lookup and no QVariant. The text and the check state are members too: the item's own list of
// role values costs two more allocations a node, which a tree of two million nodes feels twice
// (once per tree view).
class Node : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;
    Node(const QString& key, int index, const QString& text)
        : QTreeWidgetItem(Type)
        , m_key(key)
        , m_text(text)
        , m_index(index) {
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    }

    QVariant data(int column, int role) const override {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return m_text;
        if (column == 0 && role == Qt::CheckStateRole)
            return int(m_check);
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant& value) override {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            if (value.toString() == m_text)
                return;
            m_text = value.toString();
        } else if (column == 0 && role == Qt::CheckStateRole) {
            const auto state = Qt::CheckState(value.toInt());
            if (state == m_check)
                return;
            m_check = state;
        } else {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        emitDataChanged(); // what the base class does for every change, itemChanged included
    }

    QString m_key;
    QString m_text;
    int m_index;
    Qt::CheckState m_check = Qt::Unchecked;
};

const Node* asNode(const QTreeWidgetItem* item) {
    return item && item->type() == Node::Type ? static_cast<const Node*>(item) : nullptr;
}

// Corlex objects (" 3y") and all-NV nodes (" 3z") are not what the user looks for; NVs (no key),
// devices (" 3x") and subsystems (their name) are.
bool isSearchable(const QString& key) {
    if (key.size() < 3 || (key.front() != u' ' && key.front() != u'-'))
        return true;
    if (key.back() != u'y' && key.back() != u'z')
        return true;
    return !std::all_of(key.cbegin() + 1, key.cend() - 1, [](QChar c) { return c.isDigit(); });
}

// Paints the matches of the find bar like the selection's neighbours: visible, but not selected.
class MatchDelegate : public QStyledItemDelegate {
public:
    explicit MatchDelegate(CheckTreeView& view)
        : QStyledItemDelegate(&view)
        , m_view(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_view.findBar() && m_view.findBar()->isVisible() && m_view.isMatch(m_view.nodeAt(index)))
            option->backgroundBrush = option->palette.brush(QPalette::Inactive, QPalette::Highlight);
    }

private:
    CheckTreeView& m_view;
};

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
        dropMatches();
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
    if (event->matches(QKeySequence::Find)) {
        openFindBar();
        return;
    }
    userInput([&] { QTreeWidget::keyPressEvent(event); });
}

void CheckTreeView::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    placeFindBar();
}

// ---- find ------------------------------------------------------------------------------------

void CheckTreeView::openFindBar() {
    if (!m_findBar) {
        m_findBar = new TreeFindBar(this);
        setItemDelegate(new MatchDelegate(*this));
        connect(m_findBar, &TreeFindBar::textChanged, this, &CheckTreeView::find);
        connect(m_findBar, &TreeFindBar::nextRequested, this, [this] { goToMatch(true); });
        connect(m_findBar, &TreeFindBar::previousRequested, this, [this] { goToMatch(false); });
        connect(m_findBar, &TreeFindBar::tickAllRequested, this, &CheckTreeView::tickAllMatches);
        connect(m_findBar, &TreeFindBar::closeRequested, this, &CheckTreeView::closeFindBar);
    }
    m_findBar->show();
    placeFindBar();
    m_findBar->textField()->setFocus(Qt::ShortcutFocusReason);
    m_findBar->textField()->selectAll();
    find(m_findBar->textField()->text());
}

void CheckTreeView::closeFindBar() {
    if (!m_findBar || !m_findBar->isVisible())
        return;
    m_findBar->hide();
    setViewportMargins(0, 0, 0, 0);
    dropMatches();
    viewport()->update();
    setFocus(Qt::OtherFocusReason);
}

// The bar lies over the bottom of the view, and the rows end above it.
void CheckTreeView::placeFindBar() {
    if (!m_findBar || !m_findBar->isVisible())
        return;
    const int height = m_findBar->sizeHint().height();
    const QRect inside = contentsRect();
    m_findBar->setGeometry(inside.left(), inside.bottom() + 1 - height, inside.width(), height);
    setViewportMargins(0, 0, 0, height);
}

void CheckTreeView::dropMatches() {
    m_finder.clear();
    m_matches.clear();
    m_isMatch.clear();
    m_currentMatch = -1;
    m_searched = false;
}

bool CheckTreeView::isMatch(const QTreeWidgetItem* node) const {
    const int index = indexOf(node);
    return index > 0 && size_t(index) <= m_isMatch.size() && m_isMatch[size_t(index - 1)];
}

void CheckTreeView::find(const QString& text) {
    if (!m_finder.isIndexed()) {
        m_finder.index(
            qsizetype(m_nodes.size()), [this](qsizetype i) { return m_nodes[size_t(i)]->text(0); },
            [this](qsizetype i) { return isSearchable(key(m_nodes[size_t(i)])); });
    }
    const std::vector<qsizetype> found =
        m_finder.find(text, [this](qsizetype i) { return fullPath(m_nodes[size_t(i)]); });
    m_matches.clear();
    m_matches.reserve(found.size());
    m_isMatch.assign(m_nodes.size(), false);
    for (qsizetype i : found) {
        m_matches.push_back(m_nodes[size_t(i)]);
        m_isMatch[size_t(i)] = true;
    }
    m_searched = !text.isEmpty();
    m_currentMatch = m_matches.empty() ? -1 : 0;
    if (m_currentMatch >= 0)
        showCurrentMatch();
    if (m_findBar)
        m_findBar->showCount(m_currentMatch, qsizetype(m_matches.size()), m_searched);
    viewport()->update();
}

void CheckTreeView::goToMatch(bool forward) {
    if (m_matches.empty())
        return;
    const auto count = qsizetype(m_matches.size());
    m_currentMatch = (m_currentMatch + (forward ? 1 : count - 1)) % count;
    showCurrentMatch();
    if (m_findBar)
        m_findBar->showCount(m_currentMatch, count, m_searched);
}

void CheckTreeView::showCurrentMatch() {
    QTreeWidgetItem* node = m_matches[size_t(m_currentMatch)];
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(node);
    scrollToItem(node);
}

void CheckTreeView::tickAllMatches() {
    // The handlers may empty the tree (a new opening); what is left then is not ticked.
    const std::vector<QTreeWidgetItem*> ticked = m_matches;
    const quint64 generation = m_generation;
    for (QTreeWidgetItem* node : ticked) {
        if (m_generation != generation)
            break;
        setChecked(node, true);
        emit nodeCheck(node);
    }
}
