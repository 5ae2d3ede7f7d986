#pragma once
// A page made from a template: every NV looked up once and kept compactly, then the template
// rendered straight into the page's bytes (ISO-8859-1, CR LF), a per-NV section once per NV.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "pagegenerator.h"
#include "pagetemplate.h"
#include "textblocks.h"

namespace webpage {

// The NVs of a template page with what the template is given of each.
class TemplateNvs {
public:
    // Looks every path up once, in list order; any exception of lookup passes through. step (may
    // be empty) is called once per NV.
    static TemplateNvs lookUp(std::shared_ptr<const NvPaths> paths, bool elsewhere, const NvLookup& lookup,
                              const WorkStep& step = {});

    bool elsewhere() const { return m_elsewhere; }
    qsizetype size() const { return qsizetype(m_starts.size()); }
    QString path(qsizetype nv) const { return m_paths->at(nv); }
    NvTagInfo info(qsizetype nv) const;
    // Whether the NV is in the page's input section (a ShowValue tag) rather than its output one.
    bool isInput(qsizetype nv) const { return m_input[size_t(nv)]; }
    qsizetype inputCount() const { return m_inputCount; }

private:
    friend class TemplateRenderer;
    std::shared_ptr<const NvPaths> m_paths;
    bool m_elsewhere = true;
    TextBlocks<char> m_texts; // each NV's texts as UTF-8, each after its length
    std::vector<quint64> m_starts;
    std::vector<bool> m_input;
    qsizetype m_inputCount = 0;
};

struct TemplatePageData {
    QString network;
    bool elsewhere = true;
    QString date; // ISO 8601
};

// The date of a page made now: SOURCE_DATE_EPOCH when it is set (reproducible pages), else the
// clock; in UTC, as 2026-12-13T19:12:25Z.
QString templatePageDate();

// Renders the page into write, in pieces of about 1 MiB. Nothing when the whole page was handed
// over; else the reason: the page passed limit bytes (the message names the template's place
// whose rendering passed it), or write refused a piece (an empty message: the writer has told).
std::optional<TemplateError> renderTemplatePage(const PageTemplate& pageTemplate, const TemplatePageData& data,
                                                const TemplateNvs& nvs, const PageWrite& write,
                                                qint64 limit = renderedPageLimit);

// A page made from a template, kept as what it is made from rather than as its bytes: a window
// shows, copies and saves it by rendering again the parts it needs, so that a page of a whole
// domain costs its NVs' records and a few bytes for each NV and line, never the page whole.
class TemplatePage {
public:
    // Renders the page once to find where its parts and its lines begin; the reason as
    // renderTemplatePage gives it when the page passed limit.
    static std::variant<TemplatePage, TemplateError> make(std::shared_ptr<const PageTemplate> pageTemplate,
                                                          TemplatePageData data,
                                                          std::shared_ptr<const TemplateNvs> nvs,
                                                          qint64 limit = renderedPageLimit);

    qint64 size() const { return m_size; } // in bytes, which are its characters
    qsizetype lineCount() const;
    QString line(qsizetype index) const; // without its line end
    QString text() const;
    // The page's bytes again, in pieces of about 1 MiB, as renderTemplatePage hands them over;
    // progress (may be empty) hears the bytes handed over so far. False when write refused a piece.
    bool writeBytes(const PageWrite& write, const std::function<void(qint64 done)>& progress = {}) const;

private:
    TemplatePage() = default;
    QByteArray bytes(qint64 from, qint64 to) const;

    // A segment of the page's own, or a list's body for one NV: where its bytes begin.
    struct Part {
        quint64 start;
        quint32 segment;
        quint32 nv;
    };
    std::shared_ptr<const PageTemplate> m_template;
    TemplatePageData m_data;
    std::shared_ptr<const TemplateNvs> m_nvs;
    std::vector<Part> m_parts;
    std::vector<quint64> m_lineStarts; // of line n at n, then where a line after the last would begin
    qint64 m_size = 0;
};

} // namespace webpage
