#include "templatepage.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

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
    NNetwork, NLocation, NDate, NInputs, NOutputs, NNvs, NPath, NSubsystem, NDevice, NObject, NName,
    NFormatType, NDirection, NTag, NSubnet, NNode, NIndex, NSelector, NServiceType, NFlags, NType, NLength,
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
        std::array<QByteArray, FieldCount> texts;
        qsizetype bytes = 1;
        const auto fields = fieldsOf(info);
        for (size_t f = 0; f < FieldCount; ++f) {
            texts[f] = fields[f]->toUtf8();
            bytes += lengthBytes(texts[f].size()) + texts[f].size();
        }
        const quint64 start = nvs.m_texts.reserve(bytes);
        char* out = nvs.m_texts.at(start);
        *out++ = char((info.isOutput ? 1 : 0) | (info.isElsewhere ? 2 : 0));
        for (const QByteArray& text : texts) {
            if (text.size() < 255) {
                *out++ = char(text.size());
            } else {
                *out++ = char(255);
                const quint32 length = quint32(text.size());
                std::memcpy(out, &length, 4);
                out += 4;
            }
            std::memcpy(out, text.constData(), size_t(text.size()));
            out += text.size();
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
            case NTag: {
                // Only what the tag holds is made into text for the builder.
                NvTagInfo info;
                const auto take = [&](QString& to, Field f) {
                    to = QString::fromUtf8(texts.fields[f].data(), qsizetype(texts.fields[f].size()));
                };
                if (m_nvs.elsewhere()) {
                    take(info.subnetId, Subnet), take(info.nodeId, Node), take(info.service, Service);
                    take(info.priorityBit, Priority), take(info.authenticationBit, Authentication);
                    take(info.syncBit, Sync), take(info.nvIndex, Index), take(info.nvSelector, Selector);
                    take(info.ryValue, Ry), take(info.txValue, Tx), take(info.snvtId, Type);
                    take(info.nvLength, Length);
                } else {
                    take(info.nvName, Name);
                }
                value = utf8(buildWebTag(info, !input, m_nvs.elsewhere()));
                break;
            }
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
        const NameId id = idOf(name);
        return id < NameCount ? &m_slots[id] : nullptr;
    }
    const Data* get_partial(const std::string&) const override { return nullptr; }

private:
    // The slot's text, written in place (the slot owns it; the engine only reads it).
    std::string& text(NameId id) { return const_cast<std::string&>(m_slots[id].string_value()); }

    const TemplateNvs& m_nvs;
    std::array<Data, NameCount> m_slots;
    std::vector<const Data*> m_stack;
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

std::optional<TemplateError> renderTemplatePage(const PageTemplate& pageTemplate, const TemplatePageData& data,
                                                const TemplateNvs& nvs, const PageWrite& write, qint64 limit) {
    TemplateRenderer renderer(data, nvs);
    Latin1Out out(write, limit);
    PageStream stream{out};
    for (const auto& segment : pageTemplate.segments()) {
        const auto failed = [&]() -> std::optional<TemplateError> {
            if (out.over())
                return TemplateError{
                    segment->file, segment->line, segment->column,
                    QCoreApplication::translate("pagetemplate",
                                                "the page grows past %1 here, the most written for a page")
                        .arg(limit % (1 << 20) == 0
                                 ? QCoreApplication::translate("pagetemplate", "%1 MiB").arg(limit >> 20)
                                 : QCoreApplication::translate("pagetemplate", "%1 bytes").arg(limit))};
            return TemplateError{};
        };
        if (segment->part == PageTemplate::Part::Page) {
            segment->compiled.render(renderer, stream);
            if (!out.ok())
                return failed();
            continue;
        }
        std::vector<NameId> names;
        for (const std::string& name : segment->names)
            names.push_back(idOf(name));
        for (qsizetype nv = 0; nv < nvs.size(); ++nv) {
            if ((segment->part == PageTemplate::Part::Inputs && !nvs.isInput(nv)) ||
                (segment->part == PageTemplate::Part::Outputs && nvs.isInput(nv)))
                continue;
            renderer.setNv(nv, names);
            segment->compiled.render(renderer, stream);
            if (!out.ok())
                return failed();
        }
    }
    if (!out.flush())
        return TemplateError{};
    return std::nullopt;
}

} // namespace webpage
