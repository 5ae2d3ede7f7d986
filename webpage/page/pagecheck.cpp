/*
 * Checks a saved page against the network as it is now. indexNetwork walks the "Elsewhere on the
 * network" paths once, keeping one NetworkNv per subsystem\device\NV identity and noting which
 * devices are Tavik devices. checkPage then takes the page's tags in page order and hands each to
 * resolve. resolve finds the tag's NV through a NetworkIndex built lazily for that one call: first
 * by the name beside the tag, then by address or NV name. compare sets the tag the generator would
 * write today against the parsed one. The resulting CheckReport feeds reportText, reportJson and
 * updatedPage, which replaces only Changed tags at their recorded offsets.
 */
#include "pagecheck.h"

#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <objectserver.h>

#include <algorithm>
#include <span>

#include "webtag.h"

namespace webpage {
namespace {

// The backslash-joined key, e.g. "Sub\Dev\nvoTemp", in the same form as a full-path name beside a
// tag, so such a name can be looked up directly in the Identity hash.
QString identity(const NvTagInfo& info) {
    return info.subsystemName + u'\\' + info.deviceName + u'\\' + info.nvName;
}

// Ties a field's short key, used in FieldChange.field, to the NvTagInfo member it compares.
struct KeyField {
    const char* name;
    QString NvTagInfo::*field;
};
// The twelve address fields compared for an elsewhere tag; their order here is the order in which
// their changes are reported.
const KeyField keyFields[] = {
    {"SU", &NvTagInfo::subnetId},
    {"NO", &NvTagInfo::nodeId},
    {"ST", &NvTagInfo::service},
    {"PR", &NvTagInfo::priorityBit},
    {"AU", &NvTagInfo::authenticationBit},
    {"SY", &NvTagInfo::syncBit},
    {"NI", &NvTagInfo::nvIndex},
    {"NS", &NvTagInfo::nvSelector},
    {"RY", &NvTagInfo::ryValue},
    {"TX", &NvTagInfo::txValue},
    {"TY", &NvTagInfo::snvtId},
    {"SZ", &NvTagInfo::nvLength},
};

// The function names a FUNC change reports for the page's and today's choice.
QString functionName(bool textField) {
    return textField ? QStringLiteral("TextField") : QStringLiteral("ShowValue");
}

// Case-insensitive Levenshtein distance kept in one row of |b|+1 cells: before the update, row[j]
// holds the distance from the first i-1 chars of a to the first j of b, and diagonal holds the old
// row[j-1]. Example: "Temp" against "temp1" folds to equal letters plus one insertion, giving 1.
int editDistance(const QString& a, const QString& b) {
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            const bool same = a.at(i - 1).toCaseFolded() == b.at(j - 1).toCaseFolded();
            // Deletion, insertion, or substitution (free when the folded characters match).
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// Up to five NVs whose names are close to the one the page expects, nearest first.
QStringList nearestByName(const std::vector<const NetworkNv*>& pool, const QString& wanted) {
    if (wanted.isEmpty())
        return {};
    // Allows a third of the wanted name's length, never less than 2: "nvoTemperature" (14 chars)
    // allows 4, "nvo" allows 2.
    const int limit = std::max<int>(2, int(wanted.size()) / 3);
    std::vector<std::pair<int, QString>> near;
    for (const NetworkNv* nv : pool) {
        const int distance = editDistance(nv->info.nvName, wanted);
        if (distance <= limit)
            near.emplace_back(distance, nv->path);
    }
    // Stable, so NVs at equal distance stay in network order.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList paths;
    for (const auto& [distance, path] : near) {
        if (paths.size() == 5)
            break;
        paths.append(path);
    }
    return paths;
}

QStringList pathsOf(std::span<const NetworkNv* const> nvs) {
    QStringList paths;
    for (const NetworkNv* nv : nvs)
        paths.append(nv->path);
    return paths;
}

// The input fields the page gives so far, as today's tags name them: a later row for the same field
// shows the value instead, as the generator writes it.
using FieldsGiven = QSet<QString>;

// given is shared by every tag of one checkPage call, so the first text-field tag for a field
// claims it and later ones are expected as display tags; tag order therefore changes the outcome.
// Status is Ok only when no FUNC, TYPE, key, SYMBOL or text change was found.
void compare(const ParsedTag& parsed, const QString& tagText, const NetworkNv& nv, TagCheck& check,
             FieldsGiven& given) {
    bool textField = usesTextField(parsed.elsewhere, nv.info.isOutput);
    check.todayTag = buildWebTag(nv.info, textField, parsed.elsewhere);
    if (textField) {
        if (given.contains(check.todayTag)) {
            textField = false;
            check.todayTag = buildWebTag(nv.info, false, parsed.elsewhere);
        } else {
            given.insert(check.todayTag);
        }
    }
    if (parsed.textField != textField)
        check.changes.push_back(
            {QStringLiteral("FUNC"), functionName(parsed.textField), functionName(textField)});
    // A text field is expected to carry TYPE "text"; a display tag carries no TYPE.
    const QString type = textField ? QStringLiteral("text") : QString();
    if (parsed.type != type)
        check.changes.push_back({QStringLiteral("TYPE"), parsed.type, type});
    if (parsed.elsewhere) {
        for (const KeyField& key : keyFields) {
            if (parsed.fields.*key.field != nv.info.*key.field)
                check.changes.push_back(
                    {QLatin1String(key.name), parsed.fields.*key.field, nv.info.*key.field});
        }
    } else if (parsed.fields.nvName != nv.info.nvName) {
        // The network side is given as "NVL_" followed by the NV's name, the form set against the
        // page's symbol.
        check.changes.push_back({QStringLiteral("SYMBOL"), parsed.symbol, u"NVL_" + nv.info.nvName});
    }
    // A tag written differently (letter case, spacing) but meaning the same is still replaced.
    if (check.changes.empty() && tagText != check.todayTag)
        check.changes.push_back({QStringLiteral("text"), tagText, check.todayTag});
    check.status = check.changes.empty() ? TagStatus::Ok : TagStatus::Changed;
}

// The network's NVs by everything a tag is looked up by, each list in network order, so that a
// page's tags cost one look each rather than a pass over the network. Each list is made when a
// tag first needs it: a page seldom needs more than one or two of them.
class NetworkIndex {
public:
    // Each key has its own hash per location, so at most six hashes are built.
    enum Key { Identity, NvName, Address };

    explicit NetworkIndex(const std::vector<NetworkNv>& network)
        : m_network(network) {}

    // The NVs a tag may name: every NV for an elsewhere tag, those of the Tavik devices for a tag
    // for the Tavik block.
    const std::vector<const NetworkNv*>& all(bool elsewhere) {
        // Slot 1 holds every NV for elsewhere tags, slot 0 only the Tavik devices' NVs; each is
        // filled once on first use.
        std::optional<std::vector<const NetworkNv*>>& all = m_all[elsewhere];
        if (!all) {
            all.emplace();
            for (const NetworkNv& nv : m_network) {
                if (elsewhere || nv.onTavikDevice)
                    all->push_back(&nv);
            }
        }
        return *all;
    }

    // Returns a view into a hash entry; each hash is built whole once and never changed
    // afterwards, so the view stays valid while the index lives. No match gives an empty span.
    std::span<const NetworkNv* const> find(bool elsewhere, Key key, const QString& value) {
        std::optional<QHash<QString, std::vector<const NetworkNv*>>>& hash = m_hashes[elsewhere][key];
        if (!hash) {
            hash.emplace();
            for (const NetworkNv* nv : all(elsewhere))
                (*hash)[keyOf(key, nv->info)].push_back(nv);
        }
        const auto found = hash->constFind(value);
        if (found == hash->constEnd())
            return {};
        return *found;
    }

    // Used both to build the hashes and to form the query, so keys always agree. Address joins
    // subnet, node and index with dots, e.g. "1.5.12".
    static QString keyOf(Key key, const NvTagInfo& info) {
        switch (key) {
        case Identity:
            return identity(info);
        case NvName:
            return info.nvName;
        case Address:
            return info.subnetId + u'.' + info.nodeId + u'.' + info.nvIndex;
        }
        return {};
    }

private:
    // Holds pointers into this vector, so the network must outlive the index and stay unchanged
    // during checkPage.
    const std::vector<NetworkNv>& m_network;
    std::optional<std::vector<const NetworkNv*>> m_all[2];
    std::optional<QHash<QString, std::vector<const NetworkNv*>>> m_hashes[2][3];
};

// A match is accepted only when it is unique: a unique name beside the tag wins first. Otherwise
// the address (elsewhere tags) or NV name (Tavik tags) is tried. Failing both, several matches
// make the tag Ambiguous and none make it Missing, with the nearest names as candidates.
void resolve(NamesBeside& names, NetworkIndex& network, TagCheck& check, FieldsGiven& given) {
    const ParsedTag& parsed = *check.tag.parse.tag;
    const bool elsewhere = parsed.elsewhere;

    // Views of the index's lists: most tags match exactly one NV, and nothing need be copied.
    std::span<const NetworkNv* const> byName;
    // An elsewhere tag carries no name of its own, so without a name beside it no nearest names
    // can be offered.
    QString wantedName = parsed.elsewhere ? QString() : parsed.fields.nvName;
    const auto beside = names.of(check.tag);
    if (beside) {
        check.nameBeside = beside->text;
        if (beside->fullPath) {
            byName = network.find(elsewhere, NetworkIndex::Identity, beside->text);
            // The last section, e.g. "nvoTemp" from "Sub\Dev\nvoTemp".
            wantedName = beside->text.section(u'\\', -1);
        } else {
            byName = network.find(elsewhere, NetworkIndex::NvName, beside->text);
            wantedName = beside->text;
        }
        // Several matches by name fall through to the second lookup; byName is kept for the
        // Ambiguous report.
        if (byName.size() == 1) {
            check.foundBy = QStringLiteral("name");
            check.path = byName.front()->path;
            compare(parsed, check.tag.text, *byName.front(), check, given);
            return;
        }
    }

    std::span<const NetworkNv* const> byAddress;
    if (parsed.elsewhere) {
        const NvTagInfo& f = parsed.fields;
        // With any of subnet, node or index empty, no address lookup is made and byAddress stays
        // empty.
        if (!f.subnetId.isEmpty() && !f.nodeId.isEmpty() && !f.nvIndex.isEmpty())
            byAddress = network.find(elsewhere, NetworkIndex::Address, NetworkIndex::keyOf(NetworkIndex::Address, f));
        // Set before knowing whether the lookup succeeds; cleared below when it does not.
        check.foundBy = QStringLiteral("address");
    } else {
        byAddress = network.find(elsewhere, NetworkIndex::NvName, parsed.fields.nvName);
        check.foundBy = QStringLiteral("symbol");
    }
    if (byAddress.size() == 1) {
        const NetworkNv& found = *byAddress.front();
        check.path = found.path;
        // The page still shows the name the NV had when the page was made.
        if (beside && parsed.elsewhere &&
            beside->text != (beside->fullPath ? identity(found.info) : found.info.nvName))
            check.renamedFrom = beside->text;
        compare(parsed, check.tag.text, found, check, given);
        return;
    }
    check.foundBy.clear();
    // byName can only be larger than one here, since a unique name match has already returned;
    // address ambiguity is preferred for the candidates.
    if (byAddress.size() > 1 || byName.size() > 1) {
        check.status = TagStatus::Ambiguous;
        check.candidates = pathsOf(byAddress.size() > 1 ? byAddress : byName);
        check.reason = byAddress.size() > 1 ? QStringLiteral("more than one NV has this address")
                                            : QStringLiteral("more than one NV has this name");
        // For a Tavik tag the second lookup is by NV name among Tavik devices, so several hits
        // mean several such devices share the name.
        if (!parsed.elsewhere && byAddress.size() > 1)
            check.reason = QStringLiteral("more than one Tavik device has an NV of this name");
        return;
    }
    check.status = TagStatus::Missing;
    if (parsed.elsewhere) {
        const NvTagInfo& f = parsed.fields;
        check.reason =
            QStringLiteral("no NV with subnet %1, node %2, index %3").arg(f.subnetId, f.nodeId, f.nvIndex);
    } else {
        check.reason = QStringLiteral("no Tavik device has an NV named \"%1\"").arg(parsed.fields.nvName);
    }
    // nameBeside is set only when the page shows a name beside the tag.
    if (!check.nameBeside.isEmpty())
        check.reason += QStringLiteral(", and none is named \"%1\"").arg(check.nameBeside);
    // Candidates come from the NVs the tag's location allows, compared by NV name only.
    check.candidates = nearestByName(network.all(elsewhere), wantedName);
}

} // namespace

// Each path goes through the guarded lookup, which never throws, so an unreachable NV still yields
// an entry with whatever fields were filled.
std::vector<NetworkNv> indexNetwork(objectserver::ObjectServer& server, const QString& networkName,
                                    const QStringList& elsewherePaths) {
    std::vector<NetworkNv> nvs;
    QHash<QString, bool> seen;
    QHash<QString, bool> tavikDevices;
    for (const QString& path : elsewherePaths) {
        NvTagInfo info = getNvInfo(server, networkName, true, path);
        const QString key = identity(info);
        // Another tree path to the same NV: the first path in list order is the one kept.
        if (seen.contains(key))
            continue;
        seen.insert(key, true);
        const QString deviceKey = info.subsystemName + u'\\' + info.deviceName;
        if (!tavikDevices.contains(deviceKey)) {
            bool tavik = false;
            try {
                // Reads the device's program id and compares it with TavikProgramId; any
                // object-server error along the walk leaves the device counted as not Tavik.
                tavik = server.networks()
                            .item(networkName)
                            .systems()
                            .item(1)
                            .subsystems()
                            .item(QStringLiteral("ALL"))
                            .subsystems()
                            .item(info.subsystemName)
                            .appDevices()
                            .item(info.deviceName)
                            .programId() == QLatin1String(objectserver::TavikProgramId);
            } catch (const objectserver::Error&) {
            }
            // Cached whatever the outcome, so each device is walked at most once, including one
            // that failed.
            tavikDevices.insert(deviceKey, tavik);
        }
        nvs.push_back({path, std::move(info), tavikDevices.value(deviceKey)});
    }
    return nvs;
}

// These names are used in both reports and as the JSON summary's keys.
QString statusName(TagStatus status) {
    switch (status) {
    case TagStatus::Ok:
        return QStringLiteral("ok");
    case TagStatus::Changed:
        return QStringLiteral("changed");
    case TagStatus::Missing:
        return QStringLiteral("missing");
    case TagStatus::Ambiguous:
        return QStringLiteral("ambiguous");
    case TagStatus::Unreadable:
        return QStringLiteral("unreadable");
    }
    return {};
}

int CheckReport::count(TagStatus status) const {
    return int(
        std::count_if(tags.begin(), tags.end(), [&](const TagCheck& t) { return t.status == status; }));
}

// All lookup state (index, given fields, field lines) lives for this call alone.
CheckReport checkPage(const QString& page, const std::vector<NetworkNv>& network) {
    CheckReport report;
    NetworkIndex index(network);
    NamesBeside names(page);
    FieldsGiven given;
    // Keyed by the page's own symbol, unlike given, which is keyed by today's tag; both are filled
    // only by readable text-field tags.
    QHash<QString, int> fieldLines; // the line of each input field the page holds, by its name
    forEachWebTag(page, [&](PageTag&& tag) {
        TagCheck check;
        check.tag = std::move(tag);
        // An unreadable tag keeps the parser's error as its reason and is never resolved.
        if (!check.tag.parse.tag) {
            check.status = TagStatus::Unreadable;
            check.reason = check.tag.parse.error;
        } else {
            if (const ParsedTag& parsed = *check.tag.parse.tag; parsed.textField) {
                // Each later repeat is reported against the first line only, which stays recorded.
                const auto first = fieldLines.constFind(parsed.symbol);
                if (first != fieldLines.constEnd())
                    report.repeatedFields.push_back({check.tag.line, *first, parsed.symbol});
                else
                    fieldLines.insert(parsed.symbol, check.tag.line);
            }
            resolve(names, index, check, given);
            // What was read from it is in the outcome now; a page of a whole domain has many tags.
            check.tag.parse.tag.reset();
        }
        report.tags.push_back(std::move(check));
    });
    return report;
}

// Ok lines show the path; Changed lines add how it was found, each change and today's tag; the
// other statuses show the reason, the tag text and any candidates.
QString reportText(const CheckReport& report, const QString& pageName) {
    QString text;
    for (const TagCheck& t : report.tags) {
        text += QStringLiteral("line %1: %2").arg(t.tag.line).arg(statusName(t.status));
        switch (t.status) {
        case TagStatus::Ok:
            text += u' ' + t.path;
            if (!t.renamedFrom.isEmpty())
                text += QStringLiteral(", renamed from \"%1\"").arg(t.renamedFrom);
            text += u'\n';
            break;
        case TagStatus::Changed:
            text += u' ' + t.path + QStringLiteral(" (found by %1").arg(t.foundBy);
            if (!t.renamedFrom.isEmpty())
                text += QStringLiteral(", renamed from \"%1\"").arg(t.renamedFrom);
            text += QStringLiteral(")\n");
            for (const FieldChange& c : t.changes)
                text +=
                    QStringLiteral("    %1: page \"%2\", network \"%3\"\n").arg(c.field, c.page, c.network);
            text += QStringLiteral("    today: ") + t.todayTag + u'\n';
            break;
        case TagStatus::Missing:
        case TagStatus::Ambiguous:
        case TagStatus::Unreadable:
            text += QStringLiteral(": ") + t.reason + u'\n';
            text += QStringLiteral("    tag: ") + t.tag.text + u'\n';
            if (!t.candidates.isEmpty()) {
                text += t.status == TagStatus::Missing ? QStringLiteral("    nearest by name: ")
                                                       : QStringLiteral("    matches: ");
                text += t.candidates.join(QStringLiteral("; ")) + u'\n';
            }
            break;
        }
    }
    // Every value at once: a page's name may hold "%1" itself.
    const auto number = [](qsizetype n) { return QString::number(n); };
    // E.g. "a.htm: 3 tags: 2 ok, 1 changed, 0 missing, 0 ambiguous"; unreadable tags are appended
    // only when there are some.
    text += QStringLiteral("%1: %2 %3: %4 ok, %5 changed, %6 missing, %7 ambiguous")
                .arg(pageName, number(qsizetype(report.tags.size())),
                     report.tags.size() == 1 ? QStringLiteral("tag") : QStringLiteral("tags"),
                     number(report.count(TagStatus::Ok)), number(report.count(TagStatus::Changed)),
                     number(report.count(TagStatus::Missing)), number(report.count(TagStatus::Ambiguous)));
    if (const int unreadable = report.count(TagStatus::Unreadable))
        text += QStringLiteral(", %1 unreadable").arg(unreadable);
    text += u'\n';
    return text;
}

// Optional members appear only when non-empty, except candidates, which Missing and Ambiguous tags
// always carry, possibly as an empty array; the summary lists every status, zero counts included.
QByteArray reportJson(const CheckReport& report, const QString& pageName) {
    QJsonArray tags;
    for (const TagCheck& t : report.tags) {
        QJsonObject o{{QStringLiteral("line"), t.tag.line},
                      {QStringLiteral("tag"), t.tag.text},
                      {QStringLiteral("status"), statusName(t.status)}};
        if (!t.nameBeside.isEmpty())
            o.insert(QStringLiteral("name"), t.nameBeside);
        if (!t.path.isEmpty()) {
            o.insert(QStringLiteral("path"), t.path);
            o.insert(QStringLiteral("foundBy"), t.foundBy);
        }
        if (!t.renamedFrom.isEmpty())
            o.insert(QStringLiteral("renamedFrom"), t.renamedFrom);
        if (t.status == TagStatus::Changed) {
            QJsonArray changes;
            for (const FieldChange& c : t.changes)
                changes.append(QJsonObject{{QStringLiteral("field"), c.field},
                                           {QStringLiteral("page"), c.page},
                                           {QStringLiteral("network"), c.network}});
            o.insert(QStringLiteral("changes"), changes);
        }
        if (!t.todayTag.isEmpty())
            o.insert(QStringLiteral("today"), t.todayTag);
        if (!t.reason.isEmpty())
            o.insert(QStringLiteral("reason"), t.reason);
        if (t.status == TagStatus::Missing || t.status == TagStatus::Ambiguous)
            o.insert(QStringLiteral("candidates"), QJsonArray::fromStringList(t.candidates));
        tags.append(o);
    }
    QJsonObject summary{{QStringLiteral("tags"), int(report.tags.size())}};
    for (TagStatus s :
         {TagStatus::Ok, TagStatus::Changed, TagStatus::Missing, TagStatus::Ambiguous, TagStatus::Unreadable})
        summary.insert(statusName(s), report.count(s));
    const QJsonObject root{{QStringLiteral("page"), pageName},
                           {QStringLiteral("tags"), tags},
                           {QStringLiteral("summary"), summary}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The offsets are those checkPage recorded for this same page text in ascending page order, so the
// report must come from this page. Missing, Ambiguous and Unreadable tags are left as they are.
QString updatedPage(const QString& page, const CheckReport& report) {
    QString updated = page;
    // From the end, so that the offsets of the tags before stay valid.
    for (auto t = report.tags.rbegin(); t != report.tags.rend(); ++t) {
        if (t->status == TagStatus::Changed)
            updated.replace(t->tag.offset, t->tag.length, t->todayTag);
    }
    return updated;
}

} // namespace webpage
