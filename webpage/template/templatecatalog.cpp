/*
 * Finds page templates in two folders, the user's data folder and one reached from the program's
 * own folder, and turns a --template word into a file path. listTemplates lists the user's folder
 * first, sorted by name, then the shipped one, so findTemplate's first match prefers the user's
 * template. templateDescription reads each file's opening comment.
 */
#include "templatecatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace webpage {

QString shippedTemplateFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/" SKETRA_DATA_FROM_BIN "/templates"));
}

QString userTemplateFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/orvane-sketra/templates");
}

QString templateDescription(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first 4096 bytes are read, and leading blanks are trimmed; a comment closing past
    // them gives no description.
    const QString head = QString::fromUtf8(file.read(4096)).trimmed();
    if (!head.startsWith(QStringLiteral("{{!")))
        return {};
    const qsizetype end = head.indexOf(QStringLiteral("}}"));
    if (end < 0)
        return {};
    // For "{{! Plain list }}", end is 14 and mid(3, 11) gives "Plain list".
    return head.mid(3, end - 3).simplified();
}

std::vector<TemplateEntry> listTemplates() {
    std::vector<TemplateEntry> entries;
    for (const bool user : {true, false}) {
        const QDir folder(user ? userTemplateFolder() : shippedTemplateFolder());
        const QFileInfoList files =
            folder.entryInfoList({QStringLiteral("*.html")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& file : files)
            entries.push_back({file.completeBaseName(), file.filePath(), templateDescription(file.filePath()), user});
    }
    return entries;
}

std::optional<QString> findTemplate(const QString& fileOrName) {
    // Such a word is returned as it stands, whether or not the file exists.
    if (fileOrName.contains(u'/') || fileOrName.endsWith(QStringLiteral(".html")))
        return fileOrName;
    for (const TemplateEntry& entry : listTemplates()) {
        if (entry.name == fileOrName)
            return entry.path;
    }
    return std::nullopt;
}

} // namespace webpage
