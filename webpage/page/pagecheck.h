#pragma once
// A saved page against the network as it is now: every tag is found again in the network (by the
// name the page shows beside it first, then by its address) and compared with the tag the
// generator would write today.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "nvtaginfo.h"
#include "tagparser.h"

namespace objectserver {
class ObjectServer;
}

namespace webpage {

// One NV of the network: its first path in tree order and its record as the lookup for the
// "Elsewhere on the network" location fills it (the Tavik location's record is a part of it).
struct NetworkNv {
    QString path;
    NvTagInfo info;
    bool onTavikDevice = false;
};

// The NVs of the open network, one entry per NV however many tree paths lead to it.
// elsewherePaths is the tree of the "Elsewhere on the network" location, which lists every device.
std::vector<NetworkNv> indexNetwork(objectserver::ObjectServer& server, const QString& networkName,
                                    const QStringList& elsewherePaths);

enum class TagStatus { Ok, Changed, Missing, Ambiguous, Unreadable };
QString statusName(TagStatus status);

struct FieldChange {
    QString field; // FUNC, TYPE, SYMBOL for a Tavik name, or one of the twelve keys (SU, NO, ...)
    QString page;
    QString network;
};

struct TagCheck {
    PageTag tag; // its place and text; what was read from it is not kept once it is checked
    TagStatus status = TagStatus::Missing;
    QString nameBeside; // the name the page shows beside the tag, if any
    QString foundBy;    // "name", "address" or "symbol" (a Tavik tag's NV name)
    QString path;       // the NV found
    QString renamedFrom; // found by its address under another name: the name the page shows
    std::vector<FieldChange> changes;
    QString todayTag;       // the tag the generator would write today (ok and changed)
    QStringList candidates; // ambiguous: every match; missing: the nearest names, if any
    QString reason;         // why a tag is missing or unreadable
};

// An input field the page holds twice: a browser sends both and the device keeps the last, so
// what is typed into the first is lost.
struct RepeatedField {
    int line = 0;      // the later tag's
    int firstLine = 0; // the first tag's of that name
    QString symbol;
};

struct CheckReport {
    std::vector<TagCheck> tags; // in page order
    std::vector<RepeatedField> repeatedFields;
    int count(TagStatus status) const;
    bool allOk() const { return count(TagStatus::Ok) == int(tags.size()); }
};

CheckReport checkPage(const QString& page, const std::vector<NetworkNv>& network);

// The report for people: one entry per tag in page order, then the summary line.
QString reportText(const CheckReport& report, const QString& pageName);
QByteArray reportJson(const CheckReport& report, const QString& pageName);

// The page with every changed tag replaced by today's tag; nothing else changes.
QString updatedPage(const QString& page, const CheckReport& report);

} // namespace webpage
