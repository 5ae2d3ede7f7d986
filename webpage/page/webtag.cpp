/*
 * Builds the one-line tag text: the function part chosen by textField, then "SYMBOL=NV" finished
 * either with "L_" and the NV name or with "E_AS:SN.DM:0" and twelve dot-keyed fields, then the
 * closing. usesTextField gives TextField only when elsewhere and isOutput differ.
 */
#include "webtag.h"

namespace webpage {

bool usesTextField(bool elsewhere, bool isOutput) {
    return elsewhere != isOutput;
}

QString buildWebTag(const NvTagInfo& info, bool textField, bool elsewhere) {
    QString tag = textField ? QStringLiteral("<OrvaneWeb FUNC=TextField TYPE=text SYMBOL=NV")
                            : QStringLiteral("<OrvaneWeb FUNC=ShowValue SYMBOL=NV");
    // The keys must stay in this order: the parser expects them so and ends each value at the next
    // key's text.
    if (elsewhere) {
        tag += u"E_AS:SN.DM:0"
               u".SU:" +
               info.subnetId + u".NO:" + info.nodeId + u".ST:" + info.service + u".PR:" + info.priorityBit +
               u".AU:" + info.authenticationBit + u".SY:" + info.syncBit + u".NI:" + info.nvIndex + u".NS:" +
               info.nvSelector + u".RY:" + info.ryValue + u".TX:" + info.txValue + u".TY:" + info.snvtId +
               u".SZ:" + info.nvLength;
    } else {
        tag += u"L_" + info.nvName;
    }
    tag += u"></OrvaneWeb>";
    return tag;
}

} // namespace webpage
