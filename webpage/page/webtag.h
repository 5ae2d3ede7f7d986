#pragma once
// The tag the device's web server replaces with an NV's live value (ShowValue) or with an input
// field that writes the NV (TextField).

#include <QString>

#include "nvtaginfo.h"

namespace objectserver {
class ObjectServer;
}

namespace webpage {

// The function rule: ShowValue (and the page's input section) for an input NV on the Tavik block
// or an output NV elsewhere on the network; TextField (the output section) otherwise.
bool usesTextField(bool elsewhere, bool isOutput);

// The tag text, one line. textField picks the function part; elsewhere picks the symbol tail.
QString buildWebTag(const NvTagInfo& info, bool textField, bool elsewhere);

// The preview shown for a click in the verified list: a fresh lookup (preview form), the
// function rule, the tag. Nothing is cached and nothing is reported.
QString previewTag(objectserver::ObjectServer& server, const QString& networkName, bool elsewhere,
                   const QString& nvPath);

} // namespace webpage
