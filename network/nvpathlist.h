#pragma once
// The tree of a scan as the headless page tool needs it: only the NV paths, in tree order. A whole field-bus
// domain is two million nodes; a node without a key (an NV) costs eight bytes here, and each
// distinct text is held, with its UTF-8 form, once.
//
// It takes nodes by the rules of NodeStore: a node keyed like an earlier one, or below a key no
// node has, is refused with std::invalid_argument and nothing is added; every node without a key
// counts as an NV.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

#include "networktreesink.h"

class NvPathList : public NetworkTreeSink {
public:
    // Without the NVs, a node is still refused as above, but NVs are not kept: a page made from
    // paths given apart needs the opening and its checks, not the two million paths of the tree.
    enum class Keep { Everything, KeyedOnly };
    explicit NvPathList(Keep keep = Keep::Everything)
        : m_keep(keep) {}

    void clear() override;
    void addNode(const QString& relativeKey, const QString& key, const QString& text) override;

    qsizetype count() const { return qsizetype(m_nvs.size()); }

    // The longest path a line of a list of NV paths may hold, in UTF-8 bytes without its end: the
    // list is written no longer than a reader of such lists accepts, so the one's output is always
    // the other's input. Names are bounded by nothing else.
    static constexpr qsizetype lineBytesBound = qsizetype(1) << 20;
    // The longest path write() would write, in UTF-8 bytes.
    qsizetype longestPathBytes() const;

    // Calls write(QByteArrayView) with the UTF-8 paths, one a line, in pieces of about a mebibyte;
    // stops at the first write that returns false and returns false then.
    template <class Write> bool write(Write&& write) const;

private:
    struct Keyed {
        qint32 parent; // index into m_keyed, -1 for a root
        qint32 text;   // index into m_texts
    };
    struct Nv {
        qint32 parent; // index into m_keyed, -1 for a root
        qint32 text;
    };

    qint32 textIndex(const QString& text);
    qint32 parentIndex(const QString& relativeKey);
    // The UTF-8 path of a keyed node, "\" between the texts.
    QByteArray keyedPath(qint32 keyed) const;

    std::vector<Keyed> m_keyed;
    std::vector<Nv> m_nvs;
    QHash<QString, qint32> m_byKey;
    QHash<QString, qint32> m_byText;
    std::vector<QByteArray> m_texts; // UTF-8
    QString m_lastKey;               // the last parent asked for, and its index
    qint32 m_lastParent = -1;
    Keep m_keep = Keep::Everything;
};

template <class Write> bool NvPathList::write(Write&& write) const {
    constexpr qsizetype piece = 1 << 20;
    QByteArray buffer;
    buffer.reserve(piece + 4096);
    qint32 prefixOf = -2; // the keyed node whose path is in prefix
    QByteArray prefix;
    for (const Nv& nv : m_nvs) {
        if (nv.parent != prefixOf) {
            prefixOf = nv.parent;
            prefix = nv.parent < 0 ? QByteArray() : keyedPath(nv.parent) + '\\';
        }
        buffer += prefix;
        buffer += m_texts[size_t(nv.text)];
        buffer += '\n';
        if (buffer.size() >= piece) {
            if (!write(QByteArrayView(buffer)))
                return false;
            buffer.clear();
        }
    }
    return write(QByteArrayView(buffer));
}
