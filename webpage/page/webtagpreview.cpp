/*
 * Looks up the NV with getNvInfo, then builds its tag, with the function chosen from elsewhere and
 * the NV's isOutput.
 */
#include "webtag.h"

namespace webpage {

QString previewTag(objectserver::ObjectServer& server, const QString& networkName, bool elsewhere,
                   const QString& nvPath) {
    const NvTagInfo info = getNvInfo(server, networkName, elsewhere, nvPath);
    return buildWebTag(info, usesTextField(elsewhere, info.isOutput), elsewhere);
}

} // namespace webpage
