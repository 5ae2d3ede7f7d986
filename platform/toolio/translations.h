#pragma once

// The programs' texts in the user's language.
//
// The language follows the locale as gettext's programs do: LC_ALL, then LC_MESSAGES, then LANG
// name the locale, and LANGUAGE may list languages to try first. A locale that is unset, C or POSIX
// shows the program's own texts whatever LANGUAGE says, and so does English, the language the texts
// are written in: nothing is loaded, so English output is the texts as compiled.
//
// Catalogs are looked up beside the programs' other shared files (<datadir>/orvane-sketra/
// translations, or the build folder's share/ beside bin/). The catalog name "qtbase" stands for Qt's
// own translations (standard dialog buttons and the like), found where Qt keeps them.

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace toolio {

inline QString translationsFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" SKETRA_TRANSLATIONS_FROM_BIN);
}

// The languages to try, best first; empty when the program's own texts are wanted.
inline QStringList wantedLanguages() {
    QByteArray messages = qgetenv("LC_ALL");
    if (messages.isEmpty())
        messages = qgetenv("LC_MESSAGES");
    if (messages.isEmpty())
        messages = qgetenv("LANG");
    if (messages.isEmpty() || messages == "C" || messages.startsWith("C.") || messages.startsWith("C@") ||
        messages == "POSIX")
        return {};
    QStringList languages;
    // uiLanguages() puts LANGUAGE's list ahead of the messages locale.
    for (const QString& name : QLocale::system().uiLanguages()) {
        const QLocale locale(name);
        if (locale.language() == QLocale::C)
            continue;
        if (locale.language() == QLocale::English)
            break;
        const QString code = QLocale::languageToCode(locale.language());
        if (!languages.contains(code))
            languages.append(code);
    }
    return languages;
}

// Right after the Q*Application is made. Installs the catalogs of the first wanted language that
// has the first catalog; returns that language's code ("de"), or an empty string when none is
// loaded.
inline QString loadTranslations(const QStringList& catalogs) {
    if (catalogs.isEmpty() || !QCoreApplication::instance())
        return {};
    const QString ours = translationsFolder();
    const QString qts = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& language : wantedLanguages()) {
        QList<QTranslator*> loaded;
        for (const QString& catalog : catalogs) {
            auto* translator = new QTranslator(QCoreApplication::instance());
            const bool qt = catalog == QLatin1String("qtbase");
            if (translator->load(catalog + QLatin1Char('_') + language, qt ? qts : ours))
                loaded.append(translator);
            else
                delete translator;
            // Another language with the program's own catalog is better than a mix.
            if (loaded.isEmpty())
                break;
        }
        if (loaded.isEmpty())
            continue;
        for (QTranslator* translator : std::as_const(loaded))
            QCoreApplication::installTranslator(translator);
        return language;
    }
    return {};
}

} // namespace toolio
