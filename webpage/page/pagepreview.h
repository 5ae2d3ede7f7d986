#pragma once
// What the device's web server does to a page, without a device: every tag is replaced by the
// simulated value of its NV (ShowValue) or by an input field that writes it (TextField), and a
// submitted form writes the simulated NVs. No network and no HTTP here; see pageserver.h.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

#include "tagparser.h"

namespace webpage {

// The simulated NVs, keyed by the tag's symbol, so that every tag of the same NV shows the same
// value. They live in memory only.
class SimulatedValues {
public:
    // A JSON object: each key a symbol ("NVE_AS:..." or "NVL_name"), the name a page shows beside
    // the tag ("Sub\Device\nvoTemp"), or an NV name; each value a text or number, or an array of
    // them that the NV steps through, one per page request.
    static std::optional<SimulatedValues> fromJson(const QByteArray& json, QString* error);

    // The NV's value now: the last one written, else the configured one, else a zero of its type.
    QString value(const ParsedTag& tag, const QString& nameBeside) const;
    void write(const QString& symbol, const QString& value);
    // Whether any value is configured, so that a tag's name beside it may pick one.
    bool byName() const { return !m_configured.isEmpty(); }
    // A page was answered: configured lists move on to their next value.
    void step() { ++m_requests; }

private:
    QHash<QString, QStringList> m_configured;
    QHash<QString, QString> m_written;
    qint64 m_requests = 0;
};

// The value an NV starts with when nothing is configured: empty text for a type longer than four
// bytes (texts and structures), "0" for the numeric ones and for Tavik tags, which carry no type.
QString zeroValue(const ParsedTag& tag);

// Text made safe for HTML text and attribute values. Characters ISO-8859-1 cannot carry become
// character references, since the page is sent in that charset.
QString escapeHtml(const QString& text);

// The page as the device serves it, with the values as they are now.
QString renderPage(const QString& page, const SimulatedValues& values);

// The fields of an application/x-www-form-urlencoded text (a query or a POST body), decoded as
// ISO-8859-1, the charset the page is sent in. Nothing when there are more than maxFields.
using FormFields = QList<QPair<QString, QString>>;
std::optional<FormFields> parseForm(const QByteArray& encoded, int maxFields);

// Writes each field named by the symbol of a TextField tag of the page into its NV; other fields
// are ignored. Returns how many were written.
int applyForm(const QString& page, const FormFields& fields, SimulatedValues& values);

} // namespace webpage
