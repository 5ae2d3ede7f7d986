#include "checktreeview.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

#include "checktreeaccessible.h"
#include "services.h"
#include "slicedwork.h"
#include "slicing.h"
#include "treefindbar.h"

namespace {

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
        if (m_view.findBar() && m_view.findBar()->isVisible() && m_view.isMatch(m_view.nodeAt(index))) {
            // A tint, so that the current match (the selection) still stands out among the others.
            QColor tint = option->palette.color(QPalette::Active, QPalette::Highlight);
            tint.setAlpha(60);
            option->backgroundBrush = tint;
        }
    }

private:
    CheckTreeView& m_view;
};

} // namespace

CheckTreeView::CheckTreeView(QWidget* parent)
    : QTreeView(parent) {
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    checktreeaccessible::install();
    useNodes(std::make_shared<TreeNodes>());
}

CheckTreeView::~CheckTreeView() {
    // The shared nodes may outlive this view; its model goes with it.
    if (m_nodes)
        disconnect(m_nodes.get(), nullptr, this, nullptr);
    // The model reads the nodes until it goes: it must go before the last hold on them does.
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
        delete m_model;
        m_model = nullptr;
    }
}

void CheckTreeView::useNodes(std::shared_ptr<TreeNodes> nodes) {
    if (m_nodes)
        disconnect(m_nodes.get(), nullptr, this, nullptr);
    // The old nodes stay until their model is gone: it reads them while the view lets it go.
    const std::shared_ptr<TreeNodes> previous = std::exchange(m_nodes, std::move(nodes));
    CheckTreeModel* old = m_model;
    m_model = new CheckTreeModel(*m_nodes, this);
    setModel(m_model);
    if (old) {
        disconnect(old, nullptr, this, nullptr);
        delete old;
    }
    forgetNodes();
    connect(m_nodes.get(), &TreeNodes::aboutToClear, this, &CheckTreeView::forgetNodes);
    // Nodes added after a search are found by the next one.
    connect(m_nodes.get(), &TreeNodes::nodesPending, this, [this] { m_finder.clear(); });
    connect(m_model, &CheckTreeModel::checkedThroughView, this, [this](qsizetype node) {
        if (m_userInput == 0)
            return;
        const int number = int(node) + 1;
        if (std::find(m_userChecked.begin(), m_userChecked.end(), number) == m_userChecked.end())
            m_userChecked.push_back(number);
    });
}

void CheckTreeView::forgetNodes() {
    ++m_generation;
    m_userChecked.clear();
    dropMatches();
}

void CheckTreeView::showNodesOf(CheckTreeView& other) {
    if (sharesNodesWith(other))
        return;
    useNodes(other.m_nodes);
}

int CheckTreeView::addNode(const QString& relativeKey, const QString& key, const QString& text) {
    return int(m_nodes->addNode(relativeKey, key, text)) + 1;
}

void CheckTreeView::clearNodes() {
    m_nodes->clear();
}

int CheckTreeView::nodeCount() const {
    return int(store().count());
}

int CheckTreeView::nodeByKey(const QString& key) const {
    return int(store().indexOfKey(key)) + 1;
}

QString CheckTreeView::key(int node) const {
    return node >= 1 && node <= nodeCount() ? store().key(node - 1) : QString();
}

QString CheckTreeView::text(int node) const {
    return node >= 1 && node <= nodeCount() ? store().text(node - 1) : QString();
}

QString CheckTreeView::fullPath(int node) const {
    return node >= 1 && node <= nodeCount() ? store().fullPath(node - 1) : QString();
}

int CheckTreeView::parentNode(int node) const {
    return node >= 1 && node <= nodeCount() ? int(store().parent(node - 1)) + 1 : 0;
}

int CheckTreeView::childCount(int node) const {
    if (node < 0 || node > nodeCount())
        return 0;
    return int(store().childCount(node - 1));
}

int CheckTreeView::child(int node, int row) const {
    if (row < 0 || row >= childCount(node))
        return 0;
    return int(store().child(node - 1, row)) + 1;
}

bool CheckTreeView::isChecked(int node) const {
    return node >= 1 && checks().isChecked(node - 1);
}

void CheckTreeView::toggleAsUser(int node) {
    const QModelIndex index = indexOfNode(node);
    if (!index.isValid() || !isEnabled() || m_tickingMatches || !(index.flags() & Qt::ItemIsUserCheckable))
        return;
    userInput(
        [&] { model()->setData(index, isChecked(node) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole); });
}

void CheckTreeView::setChecked(int node, bool checked) {
    if (node >= 1)
        checks().setChecked(node - 1, checked);
}

QModelIndex CheckTreeView::indexOfNode(int node) const {
    return node >= 1 ? checks().indexOf(node - 1) : QModelIndex();
}

int CheckTreeView::nodeAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != m_model)
        return 0;
    return int(CheckTreeModel::nodeOf(index)) + 1;
}

void CheckTreeView::setCurrentNode(int node) {
    setCurrentIndex(indexOfNode(node));
}

bool CheckTreeView::isNodeExpanded(int node) const {
    const QModelIndex index = indexOfNode(node);
    return index.isValid() && isExpanded(index);
}

void CheckTreeView::setNodeExpanded(int node, bool expanded) {
    const QModelIndex index = indexOfNode(node);
    if (index.isValid())
        setExpanded(index, expanded);
}

void CheckTreeView::revealNode(int node) {
    for (int p = parentNode(node); p > 0; p = parentNode(p))
        setNodeExpanded(p, true);
    scrollTo(indexOfNode(node));
}

QRect CheckTreeView::nodeRect(int node) const {
    return visualRect(indexOfNode(node));
}

// Rows inside a closed branch are not on the screen, and the base class would look for each of them
// among all the rows shown: a tick of thousands of nodes in closed branches would take seconds.
void CheckTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    checktreeaccessible::announceChecks(*this, topLeft, bottomRight, roles);
    for (QModelIndex parent = topLeft.parent(); parent.isValid(); parent = parent.parent()) {
        if (!isExpanded(parent))
            return;
    }
    QTreeView::dataChanged(topLeft, bottomRight, roles);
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
    std::vector<int> changed;
    changed.swap(m_userChecked);
    const quint64 generation = m_generation;
    for (int node : changed) {
        // A handler of an earlier node may have emptied the tree.
        if (m_generation != generation)
            break;
        emit nodeCheck(node);
    }
}

void CheckTreeView::mousePressEvent(QMouseEvent* event) {
    userInput([&] { QTreeView::mousePressEvent(event); });
}

void CheckTreeView::mouseReleaseEvent(QMouseEvent* event) {
    userInput([&] { QTreeView::mouseReleaseEvent(event); });
}

void CheckTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    userInput([&] { QTreeView::mouseDoubleClickEvent(event); });
}

// While the find bar is open, Esc closes it, wherever in the tree or the bar the focus is; the
// window's own Esc (the wizard's Plugin) comes only after that. The bar's buttons take no focus
// on a click, so the focus is often in the tree while the bar is in use.
bool CheckTreeView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && m_findBar && m_findBar->isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QTreeView::event(event);
}

void CheckTreeView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Find)) {
        openFindBar();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_findBar &&
        m_findBar->isVisible()) {
        closeFindBar();
        return;
    }
    userInput([&] { QTreeView::keyPressEvent(event); });
}

bool CheckTreeView::eventFilter(QObject* watched, QEvent* event) {
    if (m_findBar && watched == verticalScrollBar()->parentWidget() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Resize))
        placeFindBar();
    return QTreeView::eventFilter(watched, event);
}

void CheckTreeView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    placeFindBar();
}

// ---- find ------------------------------------------------------------------------------------

void CheckTreeView::openFindBar() {
    if (!m_findBar) {
        m_findBar = new TreeFindBar(this);
        // The vertical scroll bar comes and goes with the rows; the bar ends where it begins.
        verticalScrollBar()->parentWidget()->installEventFilter(this);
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
    const QWidget* scrollBar = verticalScrollBar()->parentWidget();
    const int width = inside.width() - (scrollBar->isVisibleTo(this) ? scrollBar->width() : 0);
    m_findBar->setGeometry(inside.left(), inside.bottom() + 1 - height, width, height);
    setViewportMargins(0, 0, 0, height);
}

void CheckTreeView::dropMatches() {
    m_finder.clear();
    m_matches.clear();
    m_isMatch.clear();
    m_currentMatch = -1;
    m_searched = false;
    // The bar must not go on showing "2 of 243840" with "Tick all matches" enabled for matches of
    // nodes that are gone: it shows no count until the next search.
    if (m_findBar)
        m_findBar->showCount(m_currentMatch, 0, m_searched);
}

bool CheckTreeView::isMatch(int node) const {
    return node > 0 && size_t(node) <= m_isMatch.size() && m_isMatch[size_t(node - 1)];
}

void CheckTreeView::find(const QString& text) {
    const NodeStore& nodes = store();
    if (!m_finder.isIndexed()) {
        m_finder.index(
            nodes.count(), [&nodes](qsizetype i) { return nodes.text(i); },
            [&nodes](qsizetype i) { return isSearchable(nodes.key(i)); });
    }
    m_finder.find(text, [&nodes](qsizetype i) { return nodes.fullPath(i); }, m_matches);
    m_isMatch.assign(size_t(nodes.count()), false);
    for (int& node : m_matches) {
        m_isMatch[size_t(node)] = true;
        ++node; // numbered from 1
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
    // A new tree dropped the matches: the text still in the field is looked for in it.
    if (!m_searched && m_findBar && !m_findBar->textField()->text().isEmpty()) {
        find(m_findBar->textField()->text());
        return;
    }
    if (m_matches.empty())
        return;
    const auto count = qsizetype(m_matches.size());
    m_currentMatch = (m_currentMatch + (forward ? 1 : count - 1)) % count;
    showCurrentMatch();
    if (m_findBar)
        m_findBar->showCount(m_currentMatch, count, m_searched);
}

void CheckTreeView::showCurrentMatch() {
    const int node = m_matches[size_t(m_currentMatch)];
    revealNode(node);
    setCurrentNode(node);
}

void CheckTreeView::tickAllMatches() {
    if (m_tickingMatches)
        return;
    // The handlers, or what runs between the slices, may empty the tree (a new opening); what is
    // left then is not ticked.
    const std::vector<int> ticked = m_matches;
    const quint64 generation = m_generation;
    const QPointer<CheckTreeView> alive(this);
    m_tickingMatches = true;
    // The button stays down while the ticks run, so the press is seen to have been taken.
    if (m_findBar)
        m_findBar->showTicking(true);
    {
        services::SlicedWork work(
            [this](int percent) {
                viewport()->update();
                emit nodeChecksProgress(percent);
            },
            selection::sliceMilliseconds(), services::setBusyPointer);
        const CheckBatch quiet(*this);
        emit nodeChecksStarting();
        const auto total = qint64(ticked.size());
        for (qint64 i = 0; i < total; ++i) {
            if (!alive || m_generation != generation)
                break;
            const int node = ticked[size_t(i)];
            setChecked(node, true);
            emit nodeCheck(node);
            if (!alive)
                break;
            work.step(i + 1, total);
        }
        if (alive)
            emit nodeChecksFinished();
    }
    if (!alive)
        return;
    m_tickingMatches = false;
    if (m_findBar)
        m_findBar->showTicking(false);
}

CheckTreeView::CheckBatch::CheckBatch(CheckTreeView& view)
    : m_view(&view)
    , m_model(view.m_model) {
    m_model->beginQuietChecks();
}

CheckTreeView::CheckBatch::~CheckBatch() {
    // The model goes with a new set of nodes; its successor was never quiet.
    if (m_model)
        m_model->endQuietChecks();
    if (m_view)
        m_view->viewport()->update();
}
