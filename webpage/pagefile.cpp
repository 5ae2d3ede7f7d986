#include "pagefile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace webpage {
namespace {

// The first character ISO-8859-1 cannot carry, or -1.
qsizetype firstUnencodable(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() > 0xFF)
            return i;
    }
    return -1;
}

QString describeCharacter(const QString& text, qsizetype at) {
    const char32_t code = QStringView(text).mid(at).toUcs4().value(0);
    const qsizetype width = QChar::requiresSurrogates(code) ? 2 : 1;
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(text.mid(at, width), QString::number(quint32(code), 16).toUpper().rightJustified(4, u'0'));
}

} // namespace

QString savedPageText(const QString& pageText, const QString& fileTitle) {
    QString text = pageText;
    text.replace(QLatin1String(formTarget), fileTitle);
    text += u"\r\n";
    return text;
}

std::optional<QString> unencodableReason(const GeneratedPage& page, const QString& savedText,
                                         const QString& fileTitle) {
    if (firstUnencodable(savedText) < 0)
        return std::nullopt;
    const QString tail = QStringLiteral(", which the page's character set (ISO-8859-1) cannot hold. "
                                        "Nothing was written.");
    for (size_t i = 0; i < page.records.size(); ++i) {
        const NvTagInfo& info = page.records[i];
        for (const QString* name : {&info.nvName, &info.subsystemName, &info.deviceName, &info.formatType}) {
            const qsizetype at = firstUnencodable(*name);
            if (at >= 0) {
                return QStringLiteral("The NV \"%1\" holds the character %2")
                           .arg(page.nvPaths.value(qsizetype(i), info.nvName), describeCharacter(*name, at)) +
                       tail;
            }
        }
    }
    const qsizetype at = firstUnencodable(fileTitle);
    const QString& where = at >= 0 ? fileTitle : savedText;
    const QString what =
        at >= 0 ? QStringLiteral("The file name \"%1\"").arg(fileTitle) : QStringLiteral("The page");
    return what + QStringLiteral(" holds the character ") +
           describeCharacter(where, at >= 0 ? at : firstUnencodable(savedText)) + tail;
}

SaveOutcome savePage(const GeneratedPage& page, const QString& path) {
    const QString fileTitle = QFileInfo(path).fileName();
    const QString text = savedPageText(page.pageText, fileTitle);
    if (const auto reason = unencodableReason(page, text, fileTitle))
        return {false, QStringLiteral("The page was not saved to \"%1\".\n\n").arg(path) + *reason};

    auto failed = [&](const QString& reason) {
        return SaveOutcome{false, QStringLiteral("The page could not be saved to \"%1\":\n%2\n\n"
                                                 "Any earlier file of that name is unchanged.")
                                      .arg(path, reason)};
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    const QByteArray bytes = text.toLatin1();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(reason);
    }
    if (!file.commit())
        return failed(file.errorString());
    return {true, {}};
}

} // namespace webpage
