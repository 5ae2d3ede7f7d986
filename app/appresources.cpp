#include "appresources.h"

#include <QFont>
#include <QStringList>
#include <QtGlobal>

void loadAppResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(sketra);
        return true;
    }();
    Q_UNUSED(loaded);
}

QFont compactFont() {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans")});
    // Ten pixels at the usual 96 dots per inch, in points so that it grows with the desktop's
    // font resolution (its large-text setting) as the windows' twips do.
    font.setPointSizeF(7.5);
    return font;
}
