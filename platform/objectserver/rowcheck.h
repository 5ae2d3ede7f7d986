#pragma once
// What every reader of a network's rows holds them to: the tree a window or sketra-page opens,
// export, and push. An import writes nothing else; a file written by another program, or a
// server's table changed by hand, may hold a subsystem that is its own parent, text or a number
// past 32 bits where an integer belongs, a name with a line end. Shown, such rows make a tree that
// is not the network (paths missing, split over lines, numbers that are not the device's), so
// all three refuse them alike, naming the database and the row.
//
// Each check works on a value the reader holds anyway, and the tree's order is checked by ids:
// rows come in id order and a parent must come before its child, which also rules out every cycle.

#include "description.h"

#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace objectserver::detail {

class RowCheck {
public:
    // The file by its path; the server as its store names it.
    static RowCheck forFile(const QString& path);
    static RowCheck forServer(const QString& shownName);

    // "The network database '/path/network.db'": what starts every message about it.
    const QString& subject() const { return m_subject; }

    [[noreturn]] void inconsistent(const char* table, qint64 row) const;
    // The depth of a subsystem whose parent is at parentDepth (0: a top-level one).
    int depth(int parentDepth) const;

    // How a store handed a column over: NULL, an integer (with its value), anything else.
    enum class Held { Null, Integer, Other };
    // An integer column that may be NULL: a 32-bit integer or nothing.
    std::optional<qint32> optionalInt(Held held, qint64 value, const char* table, qint64 row) const;
    qint32 requiredInt(Held held, qint64 value, const char* table, qint64 row) const;
    // A column that refers to another row by its id (64 bits wide).
    qint64 reference(Held held, qint64 value, const char* table, qint64 row) const;
    // Names are never empty; labels (program IDs, format types) may be. Neither holds a control
    // character, and a column that holds no text is neither.
    void name(bool isText, QStringView text, const char* table, qint64 row) const;
    void label(bool isText, QStringView text, const char* table, qint64 row) const;
    // Free text (a component application's): any text without U+0000.
    void text(bool isText, QStringView text, const char* table, qint64 row) const;
    // A flag column that is not NULL: the JSON text of a boolean, a string or a number, decoded.
    QJsonValue flag(bool isText, QStringView text, const char* table, qint64 row) const;

    // The same for a value as the Qt driver or a PgQuery hands it over.
    static Held heldOf(const QVariant& value);
    static bool isText(const QVariant& value);
    std::optional<qint32> optionalInt(const QVariant& value, const char* table, qint64 row) const {
        return optionalInt(heldOf(value), value.toLongLong(), table, row);
    }
    qint32 requiredInt(const QVariant& value, const char* table, qint64 row) const {
        return requiredInt(heldOf(value), value.toLongLong(), table, row);
    }
    qint64 reference(const QVariant& value, const char* table, qint64 row) const {
        return reference(heldOf(value), value.toLongLong(), table, row);
    }
    QString name(const QVariant& value, const char* table, qint64 row) const;
    QString label(const QVariant& value, const char* table, qint64 row) const;
    QString text(const QVariant& value, const char* table, qint64 row) const;

private:
    explicit RowCheck(QString subject)
        : m_subject(std::move(subject)) {}
    QString m_subject;
};

} // namespace objectserver::detail
