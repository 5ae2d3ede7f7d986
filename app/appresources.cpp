#include "appresources.h"

#include <QtGlobal>

void loadAppResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(sketra);
        return true;
    }();
    Q_UNUSED(loaded);
}
