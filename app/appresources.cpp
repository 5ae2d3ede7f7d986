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
    font.setPixelSize(10);
    return font;
}
