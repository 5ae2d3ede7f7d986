#pragma once
// A page template: the integrator's own HTML with Mustache placeholders, checked whole when it is
// loaded (its sections, its names, its partials, its character set), so that a mistake is told with
// its file, line and column before anything is looked up or written.
//
// The per-NV sections ({{#inputs}}, {{#outputs}}, {{#nvs}}) stand at the top level of the
// template; each is kept as a template of its own and rendered once per NV straight into the
// output, so a page of two million NVs never exists as data or text whole.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace webpage {

// What a template may be at most, before and after rendering.
inline constexpr qint64 templateSizeLimit = qint64(1) << 20;      // the template and its partials, in bytes
inline constexpr qint64 renderedPageLimit = qint64(4) << 30;      // the rendered page, in bytes

struct TemplateError {
    QString file;
    int line = 0;   // from 1
    int column = 0; // from 1, in characters
    QString message;

    // "FILE:LINE:COLUMN: message", as compilers and editors read it.
    QString text() const;
};

// The names a template is given.
const QStringList& templatePageNames(); // network, location, date
const QStringList& templateListNames(); // inputs, outputs, nvs
const QStringList& templateNvNames();   // path, subsystem, ... length, nameComment

class PageTemplate {
public:
    // One piece of the template in page order: the page's own text, or the body of a list section.
    enum class Part { Page, Inputs, Outputs, Nvs };
    struct Segment;

    // Reads the template at path and the partials it names from its own folder.
    static std::variant<PageTemplate, TemplateError> load(const QString& path);
    // The same for a template held as text; partials are read from folder (none when empty).
    static std::variant<PageTemplate, TemplateError> fromText(const QByteArray& bytes, const QString& fileName,
                                                             const QString& folder);

    const QString& fileName() const { return m_fileName; }
    const std::vector<std::shared_ptr<Segment>>& segments() const { return m_segments; }

private:
    QString m_fileName;
    std::vector<std::shared_ptr<Segment>> m_segments;
};

} // namespace webpage
