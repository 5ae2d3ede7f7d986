/*
 * Carries out the checks RowCheck declares. Each check takes a value as a reader already holds it
 * and either accepts it or throws Error (DatabaseFailure) through inconsistent(), naming the
 * subject chosen by forFile or forServer together with the table and row id. The QVariant
 * overloads first reduce a driver's value to a Held kind or an is-text flag, then reuse the plain
 * checks, so both reading paths refuse exactly the same values.
 */
#include "rowcheck.h"

#include "description.h"
#include "objectserver.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

namespace objectserver::detail {

RowCheck RowCheck::forFile(const QString& path) {
    return RowCheck(QStringLiteral("The network database '%1'").arg(path));
}

RowCheck RowCheck::forServer(const QString& shownName) {
    QString subject = shownName;
    // A shown name starts in lower case ("the server 'db1' on host ..."); capitalizing its first
    // letter lets it open a sentence, while an empty name stays empty.
    if (!subject.isEmpty())
        subject[0] = subject[0].toUpper();
    return RowCheck(subject);
}

void RowCheck::inconsistent(const char* table, qint64 row) const {
    // With subject "The network database '/a/n.db'", table "device" and row 12, the message reads
    // "The network database '/a/n.db' is inconsistent (device row 12)."
    throw Error(errors::DatabaseFailure,
                QStringLiteral("%1 is inconsistent (%2 row %3).").arg(m_subject, QLatin1String(table)).arg(row));
}

int RowCheck::depth(int parentDepth) const {
    // Every walk of the tree further on is recursive; an import refuses deeper nesting as well.
    if (parentDepth >= MaxSubsystemDepth)
        throw Error(errors::DatabaseFailure,
                    QStringLiteral("%1 nests subsystems more than %2 deep.").arg(m_subject).arg(MaxSubsystemDepth));
    // A top-level parent at depth 0 gives 1; the largest depth ever returned is MaxSubsystemDepth,
    // since a parent already at that depth throws.
    return parentDepth + 1;
}

std::optional<qint32> RowCheck::optionalInt(Held held, qint64 value, const char* table, qint64 row) const {
    if (held == Held::Null)
        return std::nullopt;
    return requiredInt(held, value, table, row);
}

qint32 RowCheck::requiredInt(Held held, qint64 value, const char* table, qint64 row) const {
    // Text, a real or a blob has no one reading as a number, and a wider number would be cut.
    if (held != Held::Integer || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max())
        inconsistent(table, row);
    return qint32(value);
}

qint64 RowCheck::reference(Held held, qint64 value, const char* table, qint64 row) const {
    if (held != Held::Integer)
        inconsistent(table, row);
    return value;
}

void RowCheck::label(bool isText, QStringView text, const char* table, qint64 row) const {
    // firstControlCharacter gives a negative value when the text has none; a non-text column fails
    // whatever its converted text looks like.
    if (!isText || firstControlCharacter(text) >= 0)
        inconsistent(table, row);
}

void RowCheck::name(bool isText, QStringView text, const char* table, qint64 row) const {
    // The label check runs first, so a control character, a non-text column and an empty name all
    // fail with the same message.
    label(isText, text, table, row);
    if (text.isEmpty())
        inconsistent(table, row);
}

void RowCheck::text(bool isText, QStringView text, const char* table, qint64 row) const {
    if (!isText || text.contains(QChar(0)))
        inconsistent(table, row);
}

QJsonValue RowCheck::flag(bool isText, QStringView text, const char* table, qint64 row) const {
    if (isText) {
        if (text == u"true")
            return true;
        if (text == u"false")
            return false;
        // Anything other than the two literals is parsed wrapped in brackets, so a bare JSON
        // string or number is accepted: '"x"' gives the string x and '3' the number 3, while
        // 'null', '[1]', '{}' or '1,2' (two elements) fall through and throw.
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray("[" + text.toUtf8() + "]"), &error);
        if (error.error == QJsonParseError::NoError && document.array().size() == 1) {
            const QJsonValue value = document.array().at(0);
            if (value.isString() || value.isDouble())
                return value;
        }
    }
    inconsistent(table, row);
}

RowCheck::Held RowCheck::heldOf(const QVariant& value) {
    if (value.isNull())
        return Held::Null;
    // Only Int and LongLong count as integers; a double, a string or a byte array is Other even
    // when it reads as a number, so requiredInt refuses it.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Held::Integer;
    default:
        return Held::Other;
    }
}

bool RowCheck::isText(const QVariant& value) {
    return !value.isNull() && value.typeId() == QMetaType::QString;
}

QString RowCheck::name(const QVariant& value, const char* table, qint64 row) const {
    // toString runs before the check, so a NULL or numeric value is converted to text, but isText
    // is false for it and the check throws; only a string value is returned.
    QString text = value.toString();
    name(isText(value), text, table, row);
    return text;
}

QString RowCheck::label(const QVariant& value, const char* table, qint64 row) const {
    QString text = value.toString();
    label(isText(value), text, table, row);
    return text;
}

QString RowCheck::text(const QVariant& value, const char* table, qint64 row) const {
    QString text = value.toString();
    this->text(isText(value), text, table, row);
    return text;
}

} // namespace objectserver::detail
