// The template side of sketra-page: the list of templates and a page made through one.

#include <QCoreApplication>
#include <QTextStream>

#include "outputwindowhost.h"
#include "pagecommands.h"
#include "pagefile.h"
#include "templatecatalog.h"
#include "templatepage.h"

// Serves the template side of sketra-page: the templates command prints the catalog,
// loadNamedTemplate turns a --template value into a loaded template or prints why not, and
// writeTemplatePage renders that template for the requested NV paths. Every NV is looked up
// through the host before any rendering, so a failed lookup returns 1 with nothing written. A file
// output goes through writePageFile, which is handed the render as a callback that receives the
// writer to use. Standard output is rendered twice: first into a writer that discards the bytes,
// then for real. Statuses are 0 for success, 1 for failure and 2 for a wrong command line.
int runTemplatesCommand(const QStringList& arguments) {
    if (!arguments.isEmpty()) {
        printPageError(
            QCoreApplication::translate("sketra-page", "\"templates\" takes no arguments (see --help)"));
        return 2;
    }
    const std::vector<webpage::TemplateEntry> entries = webpage::listTemplates();
    // The widest name sets the column. Each name is padded to that width plus two spaces, so names
    // of 3 and 8 characters are both padded to 10 before the user/shipped column.
    qsizetype width = 0;
    for (const webpage::TemplateEntry& entry : entries)
        width = std::max(width, entry.name.size());
    QTextStream out(stdout);
    for (const webpage::TemplateEntry& entry : entries) {
        out << entry.name.leftJustified(width + 2) << (entry.user ? "user     " : "shipped  ") << entry.description
            << '\n';
    }
    out.flush();
    return 0;
}

std::optional<webpage::PageTemplate> loadNamedTemplate(const QString& fileOrName) {
    // An empty result means the value matched neither a template file nor a catalog name.
    const std::optional<QString> path = webpage::findTemplate(fileOrName);
    if (!path) {
        printPageError(QCoreApplication::translate(
                           "sketra-page",
                           "no template is named \"%1\" (sketra-page templates lists them; a file is "
                           "given with a \"/\" or as NAME.html)")
                           .arg(fileOrName));
        return std::nullopt;
    }
    auto loaded = webpage::PageTemplate::load(*path);
    // load gives either a template or a TemplateError, and the error's own text is printed as it
    // is.
    if (const auto* error = std::get_if<webpage::TemplateError>(&loaded)) {
        printPageError(error->text());
        return std::nullopt;
    }
    return std::get<webpage::PageTemplate>(std::move(loaded));
}

int writeTemplatePage(const webpage::PageTemplate& pageTemplate, OutputWindowHost& host,
                      std::shared_ptr<const webpage::NvPaths> paths, const QString& outputFile,
                      const webpage::PageWrite& writeStandardOutput) {
    const bool elsewhere = host.elsewhereSelected();
    webpage::TemplateNvs nvs;
    // Every NV is looked up before a byte is written, so that a failure still writes nothing.
    try {
        nvs = webpage::TemplateNvs::lookUp(std::move(paths), elsewhere, webpage::generationLookup(host));
    } catch (const webpage::GenerationFailure& failure) {
        printPageError(failure.message);
        return 1;
    }
    // The page data, its date included, is made once, so the measuring render and the writing
    // render below see the same values.
    const webpage::TemplatePageData data{host.currentNetworkName(), elsewhere, webpage::templatePageDate()};
    if (!outputFile.isEmpty()) {
        std::optional<webpage::TemplateError> failure;
        const webpage::SaveOutcome saved = webpage::writePageFile(
            [&](const webpage::PageWrite& write) {
                failure = webpage::renderTemplatePage(pageTemplate, data, nvs, write);
                return !failure;
            },
            outputFile);
        // Only a failure that names a file is reported as the template's own error. A failure
        // without a file is left to the save outcome's message.
        if (failure && !failure->file.isEmpty()) {
            printPageError(
                QCoreApplication::translate("sketra-page", "%1 (nothing was written)").arg(failure->text()));
            return 1;
        }
        if (!saved.ok) {
            printPageError(saved.message);
            return 1;
        }
        return 0;
    }
    // Standard output cannot take back what it was given: the page is rendered once to be measured
    // (a page over the limit writes nothing), then again to be written.
    if (const auto failure =
            webpage::renderTemplatePage(pageTemplate, data, nvs, [](QByteArrayView) { return true; })) {
        printPageError(
            QCoreApplication::translate("sketra-page", "%1 (nothing was written)").arg(failure->text()));
        return 1;
    }
    // A returned failure maps to status 1, and nothing more is printed here.
    return webpage::renderTemplatePage(pageTemplate, data, nvs, writeStandardOutput) ? 1 : 0;
}
