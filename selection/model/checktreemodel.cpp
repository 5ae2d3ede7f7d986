/*
 * TreeNodes wraps the shared node store, turns the store's refusals into TreeKeyError and signals
 * once per burst of additions; CheckTreeModel serves one view over that store with its own check
 * bytes. A model shows only the first m_published nodes, and publish() moves that mark up: an
 * empty model is reset, and later growth is one row insertion per parent that was already shown.
 * Node numbers travel as the indexes' internal ids, with -1 for the invisible root. Check changes
 * are announced per row, or gathered into runs between beginQuietChecks and endQuietChecks.
 */
#include "checktreemodel.h"

#include <QTimer>

#include <algorithm>

qsizetype TreeNodes::addNode(const QString& relativeKey, const QString& key, const QString& text) {
    try {
        m_store.addNode(relativeKey, key, text);
    } catch (const std::invalid_argument& refused) {
        // The store's refusal reaches callers as TreeKeyError.
        throw TreeKeyError(refused.what());
    }
    // m_pending is shared by all models and reset by whichever publishes first, so only the first
    // node of a burst emits nodesPending.
    if (!m_pending) {
        m_pending = true;
        emit nodesPending();
    }
    return m_store.count() - 1;
}

void TreeNodes::clear() {
    // aboutToClear comes before the store empties, so each model begins its reset while the old
    // rows can still be read.
    emit aboutToClear();
    m_store.clear();
    m_pending = false;
    emit cleared();
}

CheckTreeModel::CheckTreeModel(TreeNodes& nodes, QObject* parent)
    : QAbstractItemModel(parent)
    , m_nodes(&nodes) {
    connect(&nodes, &TreeNodes::aboutToClear, this, [this] { beginResetModel(); });
    connect(&nodes, &TreeNodes::cleared, this, [this] {
        m_published = 0;
        m_announcing.clear();
        m_quietRows.clear();
        std::vector<quint8>().swap(m_checks);
        endResetModel();
    });
    // One queued publish per burst of nodes: a scan lets events run every few milliseconds, and
    // each run shows what was added since, in one announcement per parent.
    connect(&nodes, &TreeNodes::nodesPending, this, [this] {
        if (m_publishQueued)
            return;
        m_publishQueued = true;
        // m_publishQueued keeps one queued publish per model, however many bursts arrive before
        // the event loop runs.
        QTimer::singleShot(0, this, [this] {
            m_publishQueued = false;
            publish();
        });
    });
    // A model made after nodes were added shows them at once: m_pending may already be set, so no
    // nodesPending would come for them.
    if (nodes.store().count() > 0)
        publish();
}

void CheckTreeModel::ensureChecks() {
    // Grows only; the new nodes start unchecked.
    if (m_checks.size() < size_t(store().count()))
        m_checks.resize(size_t(store().count()), 0);
}

void CheckTreeModel::publish() {
    const NodeStore& s = store();
    const qsizetype count = s.count();
    m_nodes->m_pending = false;
    if (count == m_published)
        return;
    ensureChecks();
    // From an empty model, one reset announces any number of nodes.
    if (m_published == 0) {
        beginResetModel();
        m_published = count;
        endResetModel();
        return;
    }
    // Nodes already shown that gained children, in the order they gained them; new nodes below
    // new nodes come with their new ancestor.
    const qsizetype old = m_published;
    std::vector<qint32> grown;
    for (qsizetype node = old; node < count; ++node) {
        const qsizetype parent = s.parent(node);
        if (parent >= old)
            continue;
        const auto key = qint32(parent);
        if (!m_announcing.contains(key)) {
            // An old parent's first new child sits just past its old children, so its row is the
            // old count: a parent with rows 0..2 that gains two children records 3 and is
            // announced as rows 3..4.
            m_announcing.insert(key, qint32(s.row(node)));
            grown.push_back(key);
        }
    }
    // The mark moves up before any announcement. While each beginInsertRows runs, rowCount still
    // gives the old counts from m_announcing. A parent switches to its new count when its entry is
    // removed, just before endInsertRows.
    m_published = count;
    for (qint32 parent : grown) {
        const int first = m_announcing.value(parent);
        const int last = int(s.childCount(parent)) - 1;
        beginInsertRows(parent < 0 ? QModelIndex() : indexOf(parent), first, last);
        m_announcing.remove(parent);
        endInsertRows();
    }
}

QModelIndex CheckTreeModel::indexOf(qsizetype node) const {
    if (node < 0 || node >= store().count())
        return {};
    // A node not yet shown is published first, so the index names a row the view was told of.
    if (node >= m_published)
        const_cast<CheckTreeModel*>(this)->publish();
    return createIndex(int(store().row(node)), 0, quintptr(node));
}

bool CheckTreeModel::setChecked(qsizetype node, bool checked) {
    if (node < 0 || node >= store().count())
        return false;
    ensureChecks();
    if (bool(m_checks[size_t(node)]) == checked)
        return false;
    m_checks[size_t(node)] = checked;
    // While quiet, a change that directly follows the last run under the same parent extends it:
    // rows 4, 5, 6 in turn make one run 4..6, while rows 4, 6, 5 make three runs.
    if (node < m_published && m_quietChecks > 0) {
        const auto parent = qint32(store().parent(node));
        const auto row = qint32(store().row(node));
        if (!m_quietRows.empty() && m_quietRows.back().parent == parent && m_quietRows.back().last + 1 == row)
            m_quietRows.back().last = row;
        else
            m_quietRows.push_back({parent, row, row});
    } else if (node < m_published) {
        const QModelIndex at = createIndex(int(store().row(node)), 0, quintptr(node));
        emit dataChanged(at, at, {Qt::CheckStateRole});
    }
    // A node not yet published sends nothing; its state is read when its row is announced.
    return true;
}

void CheckTreeModel::endQuietChecks() {
    // Only the outermost end of nested pairs announces.
    if (--m_quietChecks > 0)
        return;
    std::vector<Rows> changed;
    // The runs are moved out before emitting, so m_quietRows is empty again whatever the slots do.
    changed.swap(m_quietRows);
    const NodeStore& s = store();
    for (const Rows& rows : changed) {
        const qsizetype first = s.child(rows.parent, rows.first);
        const qsizetype last = s.child(rows.parent, rows.last);
        emit dataChanged(createIndex(rows.first, 0, quintptr(first)), createIndex(rows.last, 0, quintptr(last)),
                         {Qt::CheckStateRole});
    }
}

QModelIndex CheckTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Checking against rowCount keeps unpublished children out of reach.
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    const qsizetype node = store().child(nodeOf(parent), row);
    return createIndex(row, 0, quintptr(node));
}

QModelIndex CheckTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const qsizetype parent = store().parent(nodeOf(child));
    if (parent < 0)
        return {};
    return createIndex(int(store().row(parent)), 0, quintptr(parent));
}

int CheckTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const qsizetype node = nodeOf(parent);
    // During a publish, a parent that is being announced reports its old child count.
    if (const auto announcing = m_announcing.constFind(qint32(node)); announcing != m_announcing.cend())
        return announcing.value();
    const std::vector<qint32>& children = store().children(node);
    // Children are in the order they were added: those not yet published are the tail.
    if (children.empty() || children.back() < m_published)
        return int(children.size());
    // Children {2, 5, 9} with 6 nodes published give 2 rows.
    return int(std::lower_bound(children.begin(), children.end(), qint32(m_published)) - children.begin());
}

int CheckTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool CheckTreeModel::hasChildren(const QModelIndex& parent) const {
    // Going through rowCount keeps unpublished children from giving a node an expander.
    return rowCount(parent) > 0;
}

QVariant CheckTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const qsizetype node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return store().text(node);
    case Qt::CheckStateRole:
        return isChecked(node) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool CheckTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    const qsizetype node = nodeOf(index);
    // Qt::PartiallyChecked counts as unchecked. checkedThroughView is raised only for a real
    // change; setChecked alone never raises it.
    if (setChecked(node, Qt::CheckState(value.toInt()) == Qt::Checked))
        emit checkedThroughView(node);
    // True for any valid check-role call, even when nothing changed.
    return true;
}

Qt::ItemFlags CheckTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}
