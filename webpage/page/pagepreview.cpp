/*
 * Simulates a device serving a page: SimulatedValues::fromJson builds the configured values,
 * renderPage puts a value in place of each readable web tag, and parseForm with applyForm takes a
 * posted form back in. A value written by applyForm is kept per symbol and wins over configured
 * values in every later render. renderPage turns a text-field tag into an INPUT element and any
 * other tag into its value alone, both escaped for HTML.
 */
#include "pagepreview.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace webpage {
namespace {

// A number becomes text with up to 15 significant digits, so 3 gives "3" and 0.5 gives "0.5"; true
// and false become "1" and "0". Null, arrays and objects give nothing, which fromJson reports as
// an error.
std::optional<QString> jsonText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return std::nullopt;
}

} // namespace

// error is written on every failure, so it must not be null then. The first bad key ends the parse
// and no values are kept.
std::optional<SimulatedValues> SimulatedValues::fromJson(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QCoreApplication::translate("webpage", "not JSON: %1 at offset %2")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = QCoreApplication::translate("webpage",
                                             "must be a JSON object of NV names or symbols and their values");
        return std::nullopt;
    }
    SimulatedValues values;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QStringList list;
        if (it->isArray()) {
            for (const QJsonValue& item : it->toArray()) {
                const auto text = jsonText(item);
                if (!text) {
                    *error = QCoreApplication::translate("webpage",
                                                         "\"%1\": the list may hold only texts and numbers")
                                 .arg(it.key());
                    return std::nullopt;
                }
                list.append(*text);
            }
            // An empty list is refused because value() picks an entry by taking a count modulo the
            // list's size.
            if (list.isEmpty()) {
                *error = QCoreApplication::translate("webpage", "\"%1\": the list is empty").arg(it.key());
                return std::nullopt;
            }
        } else if (const auto text = jsonText(*it)) {
            list.append(*text);
        } else {
            *error =
                QCoreApplication::translate("webpage", "\"%1\": must be a text, a number or a list of them")
                    .arg(it.key());
            return std::nullopt;
        }
        values.m_configured.insert(it.key(), list);
    }
    return values;
}

QString SimulatedValues::value(const ParsedTag& tag, const QString& nameBeside) const {
    // A value posted through applyForm overrides anything configured for the symbol.
    if (const auto written = m_written.constFind(tag.symbol); written != m_written.constEnd())
        return *written;
    // In the order the keys are tried: the symbol, the name beside, its NV name, a Tavik NV's name.
    auto configured = [&](QStringView key) -> const QStringList* {
        const auto list = m_configured.constFind(key.toString());
        return list == m_configured.constEnd() ? nullptr : &*list;
    };
    const QStringList* list = nullptr;
    if (!m_configured.isEmpty()) {
        list = configured(tag.symbol);
        if (!list && !nameBeside.isEmpty()) {
            list = configured(nameBeside);
            if (!list)
                list = configured(QStringView(nameBeside).mid(nameBeside.lastIndexOf(u'\\') + 1));
        }
        // The tag's own NV name is used only for a tag that is not elsewhere.
        if (!list && !tag.elsewhere)
            list = configured(tag.fields.nvName);
    }
    // With a list of three entries and m_requests at 4, entry 1 is shown. Without any configured
    // list, zeroValue decides.
    return list ? list->at(qsizetype(m_requests % list->size())) : zeroValue(tag);
}

void SimulatedValues::write(const QString& symbol, const QString& value) {
    m_written.insert(symbol, value);
}

QString zeroValue(const ParsedTag& tag) {
    bool numeric = false;
    const int length = tag.fields.nvLength.toInt(&numeric);
    // An elsewhere tag whose length reads as a number above 4 shows nothing: length "8" gives "",
    // while "2" or a non-numeric length gives "0".
    if (tag.elsewhere && numeric && length > 4)
        return {};
    return QStringLiteral("0");
}

QString escapeHtml(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += u"&amp;";
            break;
        case u'<':
            escaped += u"&lt;";
            break;
        case u'>':
            escaped += u"&gt;";
            break;
        case u'"':
            escaped += u"&quot;";
            break;
        case u'\'':
            escaped += u"&#39;";
            break;
        default:
            // Characters above 0xFF become numeric references, so U+20AC gives "&#8364;". So do
            // control characters other than tab, LF and CR, while the rest of ISO-8859-1 passes
            // through.
            if (c.unicode() > 0xFF || (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'))
                escaped += QStringLiteral("&#%1;").arg(c.unicode());
            else
                escaped += c;
        }
    }
    return escaped;
}

QString renderPage(const QString& page, const SimulatedValues& values) {
    QString rendered;
    rendered.reserve(page.size());
    qsizetype copied = 0;
    // The names beside the tags matter only to values configured by name.
    std::optional<NamesBeside> names;
    // The names beside the tags are looked up only when values are configured by name.
    if (values.byName())
        names.emplace(page);
    for (const PageTag& tag : findWebTags(page)) {
        // A tag that cannot be read is left for the browser to ignore, as it is on a device.
        if (!tag.parse.tag)
            continue;
        const ParsedTag& parsed = *tag.parse.tag;
        const auto beside = names ? names->of(tag) : std::nullopt;
        const QString value = escapeHtml(values.value(parsed, beside ? beside->text : QString()));
        // The page text from the end of the previous tag up to this one is copied as it stands.
        rendered += QStringView(page).mid(copied, tag.offset - copied);
        if (parsed.textField) {
            rendered += QStringLiteral("<INPUT TYPE=\"text\" NAME=\"%1\" VALUE=\"%2\">")
                            .arg(escapeHtml(parsed.symbol), value);
        } else {
            rendered += value;
        }
        copied = tag.offset + tag.length;
    }
    rendered += QStringView(page).mid(copied);
    return rendered;
}

std::optional<FormFields> parseForm(const QByteArray& encoded, int maxFields) {
    FormFields fields;
    if (encoded.isEmpty())
        return fields;
    const QList<QByteArray> pairs = encoded.split('&');
    // The limit counts the raw pieces, empty ones included: "a=1&&b=2" is three.
    if (pairs.size() > maxFields)
        return std::nullopt;
    for (const QByteArray& pair : pairs) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        // '+' becomes a space before the percent decoding, so "%2B" still gives a plus. The
        // decoded bytes are read as ISO-8859-1.
        auto decode = [](QByteArray part) {
            part.replace('+', ' ');
            return QString::fromLatin1(QByteArray::fromPercentEncoding(part));
        };
        // A pair without '=' gives its name with an empty value: "x" gives ("x", "").
        fields.append({decode(pair.left(equals < 0 ? pair.size() : equals)),
                       equals < 0 ? QString() : decode(pair.mid(equals + 1))});
    }
    return fields;
}

int applyForm(const QString& page, const FormFields& fields, SimulatedValues& values) {
    QSet<QString> writable;
    // Only symbols of text-field tags on this page may be written, and other names are ignored. A
    // name posted twice counts twice, and its last value stays.
    for (const PageTag& tag : findWebTags(page)) {
        if (tag.parse.tag && tag.parse.tag->textField)
            writable.insert(tag.parse.tag->symbol);
    }
    int written = 0;
    for (const auto& [name, value] : fields) {
        if (writable.contains(name)) {
            values.write(name, value);
            ++written;
        }
    }
    return written;
}

} // namespace webpage
