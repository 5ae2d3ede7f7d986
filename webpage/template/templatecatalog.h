#pragma once
// Where templates come from: the ones shipped with the programs (share/orvane-sketra/templates
// beside their bin/, so the build folder works as an installation does) and the user's own
// ($XDG_DATA_HOME/orvane-sketra/templates). A template is NAME.html there; its partials are
// NAME.mustache beside it.

#include <QString>

#include <optional>
#include <vector>

namespace webpage {

struct TemplateEntry {
    QString name;
    QString path;
    QString description; // the comment at the top of the file, on one line
    bool user = false;   // the user's own, else shipped
};

QString shippedTemplateFolder();
QString userTemplateFolder();

// Every template of both folders, the user's first, each by name.
std::vector<TemplateEntry> listTemplates();

// The one-line description of a template: the text of a {{! ... }} comment that opens the file.
QString templateDescription(const QString& path);

// What --template names: a file when the word holds a "/" or ends in ".html", else a template by
// name (the user's before a shipped one of the same name). Nothing for an unknown name.
std::optional<QString> findTemplate(const QString& fileOrName);

} // namespace webpage
