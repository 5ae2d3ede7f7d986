#pragma once
// The nodes of the wizard's NV trees, held once, and a check-box model over them per tree view.
// TreeNodes owns the node store both trees show; each CheckTreeModel keeps its own check states,
// so ticking in the floating tree does not tick the main one until the checks are copied.
//
// New nodes reach a model when it publishes them: at the latest when the event loop runs, or
// earlier when its view is asked for a node's place. Until then the model shows the nodes it has
// published, so a view is never told of rows the store has and the model has not announced.

#include <QAbstractItemModel>
#include <QHash>
#include <QObject>

#include <stdexcept>
#include <vector>

#include "nodestore.h"

class TreeKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TreeNodes : public QObject {
    Q_OBJECT
public:
    // Throws TreeKeyError when key is not empty and already taken, or relativeKey names no node.
    // Returns the new node (0-based).
    qsizetype addNode(const QString& relativeKey, const QString& key, const QString& text);
    void clear();
    const NodeStore& store() const { return m_store; }

signals:
    void aboutToClear();
    void cleared();
    // Emitted for the first node added after the last publish, so each model queues one publish.
    void nodesPending();

private:
    NodeStore m_store;
    bool m_pending = false;
    friend class CheckTreeModel;
};

class CheckTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CheckTreeModel(TreeNodes& nodes, QObject* parent = nullptr);

    TreeNodes& nodes() const { return *m_nodes; }
    const NodeStore& store() const { return m_nodes->store(); }

    // Announces the nodes added since the last publish to the views.
    void publish();
    qsizetype publishedCount() const { return m_published; }

    QModelIndex indexOf(qsizetype node) const; // publishes first; invalid for -1
    static qsizetype nodeOf(const QModelIndex& index) { return index.isValid() ? qsizetype(index.internalId()) : -1; }

    bool isChecked(qsizetype node) const { return size_t(node) < m_checks.size() && m_checks[size_t(node)]; }
    // The program's change: the view does not take it for the user's. False when nothing changed.
    bool setChecked(qsizetype node, bool checked);
    // Between these (nested pairs count), setChecked gathers the rows it changes and the end
    // announces them, neighbours in one go: a tick that sets a hundred thousand nodes would
    // otherwise have the view place each one.
    void beginQuietChecks() { ++m_quietChecks; }
    void endQuietChecks();
    // Raised for a check state changed through setData, that is by a view's delegate.
    Q_SIGNAL void checkedThroughView(qsizetype node);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void ensureChecks();

    TreeNodes* m_nodes;
    qsizetype m_published = 0;
    // While a publish announces the rows of nodes that were already shown: their old child counts.
    QHash<qint32, qint32> m_announcing;
    std::vector<quint8> m_checks; // per node; grows with the store
    bool m_publishQueued = false;
    int m_quietChecks = 0;
    struct Rows {
        qint32 parent;
        qint32 first;
        qint32 last;
    };
    std::vector<Rows> m_quietRows; // changed while quiet, in the order they changed
};
