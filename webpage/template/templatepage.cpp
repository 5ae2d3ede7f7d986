#include "templatepage.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "tagparser.h"
#include "templatesegment.h"
#include "webtag.h"

namespace webpage {
namespace {

// The texts kept of each NV, in this order.
enum Field {
    Subsystem, Device, Object, Name, FormatType, Subnet, Node, Service, Priority, Authentication, Sync, Index,
    Selector, Ry, Tx, Type, Length, FieldCount
};

std::array<const QString*, FieldCount> fieldsOf(const NvTagInfo& info) {
    return {&info.subsystemName, &info.deviceName, &info.corlexObjectName, &info.nvName, &info.formatType,
            &info.subnetId, &info.nodeId, &info.service, &info.priorityBit, &info.authenticationBit,
            &info.syncBit, &info.nvIndex, &info.nvSelector, &info.ryValue, &info.txValue, &info.snvtId,
            &info.nvLength};
}

// A length below 255 is one byte; a longer one is 255 and then four bytes.
qsizetype lengthBytes(qsizetype length) {
    return length < 255 ? 1 : 5;
}

struct TextsView {
    std::array<std::string_view, FieldCount> fields;
    bool isOutput = false;
    bool isElsewhere = false;
};

TextsView takeTexts(const char* at) {
    TextsView view;
    const auto flags = quint8(*at++);
    view.isOutput = flags & 1;
    view.isElsewhere = flags & 2;
    for (auto& field : view.fields) {
        quint32 length = quint8(*at++);
        if (length == 255) {
            std::memcpy(&length, at, 4);
            at += 4;
        }
        field = std::string_view(at, length);
        at += length;
    }
    return view;
}

// The names a template may use, as numbers.
enum NameId {
    NNetwork,
    NLocation,
    NDate,
    NInputs,
    NOutputs,
    NNvs,
    NPath,
    NSubsystem,
    NDevice,
    NObject,
    NName,
    NFormatType,
    NDirection,
    NTag,
    NSubnet,
    NNode,
    NIndex,
    NSelector,
    NServiceType,
    NFlags,
    NType,
    NLength,
    NNameComment,
    NameCount
};

NameId idOf(const std::string& name) {
    static const std::unordered_map<std::string, NameId> ids = [] {
        std::unordered_map<std::string, NameId> all;
        for (const QStringList* list : {&templatePageNames(), &templateListNames(), &templateNvNames()})
            for (const QString& known : *list)
                all.emplace(known.toStdString(), NameId(all.size()));
        return all;
    }();
    const auto found = ids.find(name);
    return found == ids.end() ? NameCount : found->second;
}

// The page's bytes: UTF-8 in, ISO-8859-1 out with a numeric character reference for anything
// beyond it, every line end CR LF.
class Latin1Out {
public:
    Latin1Out(const PageWrite& write, qint64 limit)
        : m_write(write)
        , m_limit(limit) {
        m_buffer.reserve(pieceSize + 4096);
    }

    void put(const std::string& utf8) {
        if (!ok())
            return;
        // Written through a pointer into room made once: a line end doubles, and a reference is
        // at most four times the UTF-8 bytes it stands for.
        const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
        const size_t n = utf8.size();
        const qsizetype held = m_buffer.size();
        m_buffer.resize(held + qsizetype(n) * 4 + 16);
        char* out = m_buffer.data() + held;
        for (size_t i = 0; i < n;) {
            const unsigned c = b[i];
            if (c < 0x80) {
                if (c == '\n')
                    *out++ = '\r';
                *out++ = char(c);
                ++i;
                continue;
            }
            char32_t code;
            int more;
            if ((c & 0xE0) == 0xC0)
                code = c & 0x1F, more = 1;
            else if ((c & 0xF0) == 0xE0)
                code = c & 0x0F, more = 2;
            else
                code = c & 0x07, more = 3;
            for (int k = 1; k <= more && i + size_t(k) < n; ++k)
                code = (code << 6) | (b[i + size_t(k)] & 0x3F);
            i += size_t(more) + 1;
            if (code <= 0xFF) {
                *out++ = char(code);
            } else {
                char digits[8];
                int count = 0;
                for (char32_t rest = code; rest; rest /= 10)
                    digits[count++] = char('0' + rest % 10);
                *out++ = '&';
                *out++ = '#';
                while (count)
                    *out++ = digits[--count];
                *out++ = ';';
            }
        }
        m_buffer.resize(out - m_buffer.constData());
        if (m_written + m_buffer.size() > m_limit)
            m_over = true;
        else if (m_buffer.size() >= pieceSize)
            flush();
    }

    bool flush() {
        if (!ok() || m_buffer.isEmpty())
            return ok();
        if (!m_write(m_buffer))
            m_refused = true;
        m_written += m_buffer.size();
        m_buffer.clear();
        return ok();
    }
    bool ok() const { return !m_over && !m_refused; }
    // The bytes put so far, handed over or not.
    qint64 position() const { return m_written + m_buffer.size(); }
    bool over() const { return m_over; }

private:
    static constexpr qsizetype pieceSize = 1 << 20;
    const PageWrite& m_write;
    qint64 m_limit;
    QByteArray m_buffer;
    qint64 m_written = 0;
    bool m_over = false;
    bool m_refused = false;
};

std::string utf8(const QString& text) {
    return text.toStdString();
}

bool isAscii(const QString& text) {
    const QChar* c = text.constData();
    const QChar* end = c + text.size();
    char16_t any = 0;
    for (; c != end; ++c)
        any |= c->unicode();
    return any < 0x80;
}

// A name in the comment before a tag, as the page check reads it back: "&", "<" and ">" as
// references, and a "-" that would end the comment or make "--" as one.
void appendCommentName(std::string& out, std::string_view name, bool last) {
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        switch (c) {
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        case '-':
            if ((i + 1 == name.size() && last) || (i + 1 < name.size() && name[i + 1] == '-'))
                out.append("&#45;");
            else
                out.push_back(c);
            break;
        default:
            out.push_back(c);
            break;
        }
    }
}

// The comment the page check reads a tag's NV from when it stands just before the tag: a page
// from a template has no row with the name beside the tag.
void makeNameComment(std::string& out, const TextsView& t) {
    out.assign(nameCommentOpen);
    appendCommentName(out, t.fields[Subsystem], false);
    out.push_back('\\');
    appendCommentName(out, t.fields[Device], false);
    out.push_back('\\');
    appendCommentName(out, t.fields[Name], true);
    out.append(nameCommentClose);
}

// The tag as buildWebTag writes it, made from the kept UTF-8 texts with no conversion.
void makeTag(std::string& out, const TextsView& t, bool textField, bool elsewhere) {
    out.assign(textField ? "<OrvaneWeb FUNC=TextField TYPE=text SYMBOL=NV"
                         : "<OrvaneWeb FUNC=ShowValue SYMBOL=NV");
    if (elsewhere) {
        out.append("E_AS:SN.DM:0.SU:").append(t.fields[Subnet]);
        out.append(".NO:").append(t.fields[Node]);
        out.append(".ST:").append(t.fields[Service]);
        out.append(".PR:").append(t.fields[Priority]);
        out.append(".AU:").append(t.fields[Authentication]);
        out.append(".SY:").append(t.fields[Sync]);
        out.append(".NI:").append(t.fields[Index]);
        out.append(".NS:").append(t.fields[Selector]);
        out.append(".RY:").append(t.fields[Ry]);
        out.append(".TX:").append(t.fields[Tx]);
        out.append(".TY:").append(t.fields[Type]);
        out.append(".SZ:").append(t.fields[Length]);
    } else {
        out.append("L_").append(t.fields[Name]);
    }
    out.append("></OrvaneWeb>");
}

} // namespace

TemplateNvs TemplateNvs::lookUp(std::shared_ptr<const NvPaths> paths, bool elsewhere, const NvLookup& lookup,
                                const WorkStep& step) {
    TemplateNvs nvs;
    nvs.m_elsewhere = elsewhere;
    const qsizetype n = paths->size();
    nvs.m_starts.reserve(size_t(n));
    nvs.m_input.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        if (step)
            step();
        const NvTagInfo info = lookup(paths->at(i));
        // Nearly every text is ASCII, which is its own UTF-8: only the others are converted.
        std::array<QByteArray, FieldCount> converted;
        std::array<bool, FieldCount> ascii;
        qsizetype bytes = 1;
        const auto fields = fieldsOf(info);
        for (size_t f = 0; f < FieldCount; ++f) {
            ascii[f] = isAscii(*fields[f]);
            if (!ascii[f])
                converted[f] = fields[f]->toUtf8();
            const qsizetype size = ascii[f] ? fields[f]->size() : converted[f].size();
            bytes += lengthBytes(size) + size;
        }
        const quint64 start = nvs.m_texts.reserve(bytes);
        char* out = nvs.m_texts.at(start);
        *out++ = char((info.isOutput ? 1 : 0) | (info.isElsewhere ? 2 : 0));
        for (size_t f = 0; f < FieldCount; ++f) {
            const qsizetype size = ascii[f] ? fields[f]->size() : converted[f].size();
            if (size < 255) {
                *out++ = char(size);
            } else {
                *out++ = char(255);
                const quint32 length = quint32(size);
                std::memcpy(out, &length, 4);
                out += 4;
            }
            if (ascii[f]) {
                const QChar* from = fields[f]->constData();
                for (qsizetype k = 0; k < size; ++k)
                    out[k] = char(from[k].unicode());
            } else {
                std::memcpy(out, converted[f].constData(), size_t(size));
            }
            out += size;
        }
        nvs.m_starts.push_back(start);
        const bool input = !usesTextField(elsewhere, info.isOutput);
        nvs.m_input.push_back(input);
        nvs.m_inputCount += input ? 1 : 0;
    }
    nvs.m_paths = std::move(paths);
    return nvs;
}

NvTagInfo TemplateNvs::info(qsizetype nv) const {
    const TextsView view = takeTexts(m_texts.at(m_starts[size_t(nv)]));
    NvTagInfo info;
    info.isOutput = view.isOutput;
    info.isElsewhere = view.isElsewhere;
    const auto fields = fieldsOf(info);
    for (size_t f = 0; f < FieldCount; ++f)
        *const_cast<QString*>(fields[f]) = QString::fromUtf8(view.fields[f].data(), qsizetype(view.fields[f].size()));
    return info;
}

// The engine's view of the names: the page's, and the current NV's once one is set. Each name has
// a slot of its own whose text is written over for every NV, so that rendering an NV costs no
// data of the engine's to be made; sections inside a row push onto the stack as the engine's own
// context does.
class TemplateRenderer : public kainjow::mustache::basic_context<std::string> {
public:
    using Data = kainjow::mustache::data;

    TemplateRenderer(const TemplatePageData& data, const TemplateNvs& nvs)
        : m_nvs(nvs) {
        for (auto& slot : m_slots)
            slot = Data(std::string());
        text(NNetwork) = utf8(data.network);
        text(NLocation) = data.elsewhere ? "elsewhere" : "tavik";
        text(NDate) = utf8(data.date);
        const auto flag = [](bool on) { return Data(on ? Data::type::bool_true : Data::type::bool_false); };
        m_slots[NInputs] = flag(nvs.inputCount() > 0);
        m_slots[NOutputs] = flag(nvs.size() > nvs.inputCount());
        m_slots[NNvs] = flag(nvs.size() > 0);
    }

    // Fills the names of one NV that ids lists.
    void setNv(qsizetype nv, const std::vector<NameId>& ids) {
        const TextsView texts = takeTexts(m_nvs.m_texts.at(m_nvs.m_starts[size_t(nv)]));
        const bool input = m_nvs.isInput(nv);
        for (const NameId id : ids) {
            std::string& value = text(id);
            const auto field = [&](Field f) { value.assign(texts.fields[f]); };
            switch (id) {
            case NPath: value = utf8(m_nvs.path(nv)); break;
            case NSubsystem: field(Subsystem); break;
            case NDevice: field(Device); break;
            case NObject: field(Object); break;
            case NName: field(Name); break;
            case NFormatType: field(FormatType); break;
            case NDirection: value = input ? "input" : "output"; break;
            case NTag:
                makeTag(value, texts, !input, m_nvs.elsewhere());
                break;
            case NSubnet: field(Subnet); break;
            case NNode: field(Node); break;
            case NIndex: field(Index); break;
            case NSelector: field(Selector); break;
            case NServiceType: field(Service); break;
            case NFlags:
                value.assign("PR:").append(texts.fields[Priority]).append(".AU:").append(texts.fields[Authentication])
                    .append(".SY:").append(texts.fields[Sync]);
                break;
            case NType: field(Type); break;
            case NLength: field(Length); break;
            case NNameComment:
                makeNameComment(value, texts);
                break;
            default: break;
            }
        }
    }

    void push(const Data* data) override { m_stack.push_back(data); }
    void pop() override { m_stack.pop_back(); }
    const Data* get(const std::string& name) const override {
        // Inside a section the pushed value comes first, as the engine's own context has it.
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
            if (const Data* found = (*it)->is_object() ? (*it)->get(name) : nullptr)
                return found;
        }
        // The engine asks by the name strings of its compiled tags, which stay where they are
        // while it renders: each is hashed once, not once for every NV.
        auto known = m_ids.find(&name);
        if (known == m_ids.end())
            known = m_ids.emplace(&name, idOf(name)).first;
        const NameId id = known->second;
        return id < NameCount ? &m_slots[id] : nullptr;
    }
    const Data* get_partial(const std::string&) const override { return nullptr; }

private:
    // The slot's text, written in place (the slot owns it; the engine only reads it).
    std::string& text(NameId id) { return const_cast<std::string&>(m_slots[id].string_value()); }

    const TemplateNvs& m_nvs;
    std::array<Data, NameCount> m_slots;
    std::vector<const Data*> m_stack;
    mutable std::unordered_map<const std::string*, NameId> m_ids;
};

// The engine's output, straight into the page's bytes.
struct PageStream {
    Latin1Out& out;
    PageStream& operator<<(const std::string& text) {
        out.put(text);
        return *this;
    }
};

QString templatePageDate() {
    bool isNumber = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&isNumber);
    const QDateTime when =
        isNumber ? QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC) : QDateTime::currentDateTimeUtc();
    return when.toString(Qt::ISODate);
}

namespace {

// The names each segment of a template uses, as numbers, found once for a page.
std::vector<std::vector<NameId>> namesOf(const PageTemplate& pageTemplate) {
    std::vector<std::vector<NameId>> all;
    for (const auto& segment : pageTemplate.segments()) {
        std::vector<NameId>& names = all.emplace_back();
        for (const std::string& name : segment->names)
            names.push_back(idOf(name));
    }
    return all;
}

bool belongsTo(PageTemplate::Part part, const TemplateNvs& nvs, qsizetype nv) {
    return part == PageTemplate::Part::Nvs || (part == PageTemplate::Part::Inputs) == nvs.isInput(nv);
}

// One part of the page: a segment of the page's own, or a list's body for one NV. Rendering a part
// depends on nothing rendered before it, so any part may be rendered again alone.
void renderPart(PageTemplate::Segment& segment, const std::vector<NameId>& names, qsizetype nv,
                TemplateRenderer& renderer, Latin1Out& out) {
    if (segment.part != PageTemplate::Part::Page)
        renderer.setNv(nv, names);
    PageStream stream{out};
    segment.compiled.render(renderer, stream);
}

TemplateError overLimit(const PageTemplate::Segment& segment, qint64 limit) {
    return TemplateError{segment.file, segment.line, segment.column,
                         QCoreApplication::translate(
                             "pagetemplate", "the page grows past %1 here, the most written for a page")
                             .arg(limit % (1 << 20) == 0
                                      ? QCoreApplication::translate("pagetemplate", "%1 MiB").arg(limit >> 20)
                                      : QCoreApplication::translate("pagetemplate", "%1 bytes").arg(limit))};
}

// Renders every part in page order into write; before(position, segment, nv) hears where each
// part begins in the page's bytes.
template <class Before>
std::optional<TemplateError> renderParts(const PageTemplate& pageTemplate, const TemplatePageData& data,
                                         const TemplateNvs& nvs, const PageWrite& write, qint64 limit,
                                         Before&& before) {
    TemplateRenderer renderer(data, nvs);
    Latin1Out out(write, limit);
    const auto names = namesOf(pageTemplate);
    const auto& segments = pageTemplate.segments();
    for (size_t s = 0; s < segments.size(); ++s) {
        PageTemplate::Segment& segment = *segments[s];
        const bool list = segment.part != PageTemplate::Part::Page;
        for (qsizetype nv = 0; nv < (list ? nvs.size() : 1); ++nv) {
            if (list && !belongsTo(segment.part, nvs, nv))
                continue;
            before(out.position(), s, nv);
            renderPart(segment, names[s], nv, renderer, out);
            if (!out.ok())
                return out.over() ? overLimit(segment, limit) : TemplateError{};
        }
    }
    if (!out.flush())
        return TemplateError{};
    return std::nullopt;
}

} // namespace

std::optional<TemplateError> renderTemplatePage(const PageTemplate& pageTemplate,
                                                const TemplatePageData& data, const TemplateNvs& nvs,
                                                const PageWrite& write, qint64 limit) {
    return renderParts(pageTemplate, data, nvs, write, limit, [](qint64, size_t, qsizetype) {});
}

std::variant<TemplatePage, TemplateError> TemplatePage::make(std::shared_ptr<const PageTemplate> pageTemplate,
                                                             TemplatePageData data,
                                                             std::shared_ptr<const TemplateNvs> nvs,
                                                             qint64 limit) {
    TemplatePage page;
    page.m_lineStarts.push_back(0);
    const auto measure = [&page](QByteArrayView piece) {
        const char* from = piece.data();
        const char* end = from + piece.size();
        while (const char* found = static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)))) {
            page.m_lineStarts.push_back(quint64(page.m_size + (found + 1 - piece.data())));
            from = found + 1;
        }
        page.m_size += piece.size();
        return true;
    };
    const auto before = [&page](qint64 position, size_t segment, qsizetype nv) {
        page.m_parts.push_back({quint64(position), quint32(segment), quint32(nv)});
    };
    if (auto failure = renderParts(*pageTemplate, data, *nvs, measure, limit, before))
        return *std::move(failure);
    page.m_parts.shrink_to_fit();
    page.m_lineStarts.shrink_to_fit();
    page.m_template = std::move(pageTemplate);
    page.m_data = std::move(data);
    page.m_nvs = std::move(nvs);
    return page;
}

qsizetype TemplatePage::lineCount() const {
    // A page that ends in a line end has no line after it.
    return qsizetype(m_lineStarts.size()) - (m_lineStarts.back() == quint64(m_size) ? 1 : 0);
}

QByteArray TemplatePage::bytes(qint64 from, qint64 to) const {
    if (from >= to || m_parts.empty())
        return {};
    // The last part that begins at or before from, then on to the one that ends at or after to.
    auto part = std::upper_bound(m_parts.begin(), m_parts.end(), quint64(from),
                                 [](quint64 at, const Part& p) { return at < p.start; });
    --part;
    QByteArray made;
    const PageWrite collect = [&made](QByteArrayView piece) {
        made += piece;
        return true;
    };
    TemplateRenderer renderer(m_data, *m_nvs);
    Latin1Out out(collect, std::numeric_limits<qint64>::max());
    const auto names = namesOf(*m_template);
    const qint64 first = qint64(part->start);
    for (; part != m_parts.end() && qint64(part->start) < to; ++part)
        renderPart(*m_template->segments()[part->segment], names[part->segment], part->nv, renderer, out);
    out.flush();
    return made.mid(from - first, to - from);
}

QString TemplatePage::line(qsizetype index) const {
    const qint64 start = qint64(m_lineStarts[size_t(index)]);
    const qint64 end =
        size_t(index) + 1 < m_lineStarts.size() ? qint64(m_lineStarts[size_t(index) + 1]) - 1 : m_size;
    QByteArray text = bytes(start, end);
    if (text.endsWith('\r'))
        text.chop(1);
    return QString::fromLatin1(text);
}

QString TemplatePage::text() const {
    return QString::fromLatin1(bytes(0, m_size));
}

bool TemplatePage::writeBytes(const PageWrite& write,
                              const std::function<void(qint64 done)>& progress) const {
    qint64 done = 0;
    const PageWrite counted = [&](QByteArrayView piece) {
        if (!write(piece))
            return false;
        done += piece.size();
        if (progress)
            progress(done);
        return true;
    };
    return !renderParts(*m_template, m_data, *m_nvs, counted, std::numeric_limits<qint64>::max(),
                        [](qint64, size_t, qsizetype) {});
}

} // namespace webpage
