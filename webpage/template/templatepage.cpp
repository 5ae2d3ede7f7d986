#include "templatepage.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cstring>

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
    NFormatType, NDirection, NTag, NSubnet, NNode, NIndex, NSelector, NServiceType, NFlags, NType, NLength
};

NameId idOf(const std::string& name) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const QStringList* list : {&templatePageNames(), &templateListNames(), &templateNvNames()})
            for (const QString& name : *list)
                all.push_back(name.toStdString());
        return all;
    }();
    return NameId(std::find(names.begin(), names.end(), name) - names.begin());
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
        const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
        const size_t n = utf8.size();
        for (size_t i = 0; i < n;) {
            const unsigned c = b[i];
            if (c < 0x80) {
                if (c == '\n')
                    m_buffer += '\r';
                m_buffer += char(c);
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
                m_buffer += char(code);
            } else {
                m_buffer += "&#";
                m_buffer += QByteArray::number(quint32(code));
                m_buffer += ';';
            }
        }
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

class TemplateRenderer {
public:
    TemplateRenderer(const TemplatePageData& data, const TemplateNvs& nvs)
        : m_nvs(nvs) {
        m_page.set("network", utf8(data.network));
        m_page.set("location", data.elsewhere ? "elsewhere" : "tavik");
        m_page.set("date", utf8(data.date));
        const auto flag = [](bool on) {
            return kainjow::mustache::data(on ? kainjow::mustache::data::type::bool_true
                                              : kainjow::mustache::data::type::bool_false);
        };
        m_page.set("inputs", flag(nvs.inputCount() > 0));
        m_page.set("outputs", flag(nvs.size() > nvs.inputCount()));
        m_page.set("nvs", flag(nvs.size() > 0));
    }

    const kainjow::mustache::data& page() const { return m_page; }

    // The data of one NV: only the names the section uses, and the page's beside them.
    kainjow::mustache::data nvData(qsizetype nv, const std::vector<NameId>& names) const {
        kainjow::mustache::data data;
        const TextsView texts = takeTexts(m_nvs.m_texts.at(m_nvs.m_starts[size_t(nv)]));
        const bool input = m_nvs.isInput(nv);
        const auto field = [&](Field f) { return std::string(texts.fields[f]); };
        for (const NameId id : names) {
            switch (id) {
            case NNetwork: data.set("network", *m_page.get("network")); break;
            case NLocation: data.set("location", *m_page.get("location")); break;
            case NDate: data.set("date", *m_page.get("date")); break;
            case NInputs: data.set("inputs", *m_page.get("inputs")); break;
            case NOutputs: data.set("outputs", *m_page.get("outputs")); break;
            case NNvs: data.set("nvs", *m_page.get("nvs")); break;
            case NPath: data.set("path", utf8(m_nvs.path(nv))); break;
            case NSubsystem: data.set("subsystem", field(Subsystem)); break;
            case NDevice: data.set("device", field(Device)); break;
            case NObject: data.set("object", field(Object)); break;
            case NName: data.set("name", field(Name)); break;
            case NFormatType: data.set("formatType", field(FormatType)); break;
            case NDirection: data.set("direction", input ? "input" : "output"); break;
            case NTag: data.set("tag", utf8(buildWebTag(m_nvs.info(nv), !input, m_nvs.elsewhere()))); break;
            case NSubnet: data.set("subnet", field(Subnet)); break;
            case NNode: data.set("node", field(Node)); break;
            case NIndex: data.set("index", field(Index)); break;
            case NSelector: data.set("selector", field(Selector)); break;
            case NServiceType: data.set("serviceType", field(Service)); break;
            case NFlags:
                data.set("flags", "PR:" + field(Priority) + ".AU:" + field(Authentication) + ".SY:" + field(Sync));
                break;
            case NType: data.set("type", field(Type)); break;
            case NLength: data.set("length", field(Length)); break;
            }
        }
        return data;
    }

private:
    const TemplateNvs& m_nvs;
    kainjow::mustache::data m_page;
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
    const kainjow::mustache::mustache::render_handler handler = [&out](const std::string& text) { out.put(text); };
    for (const auto& segment : pageTemplate.segments()) {
        const auto failed = [&]() -> std::optional<TemplateError> {
            if (out.over())
                return TemplateError{segment->file, segment->line, segment->column,
                                     QStringLiteral("the page grows past %1 here, the most written for a page")
                                         .arg(limit % (1 << 20) == 0 ? QString(QString::number(limit >> 20) + u" MiB")
                                                                     : QString(QString::number(limit) + u" bytes"))};
            return TemplateError{};
        };
        if (segment->part == PageTemplate::Part::Page) {
            segment->compiled.render(renderer.page(), handler);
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
            segment->compiled.render(renderer.nvData(nv, names), handler);
            if (!out.ok())
                return failed();
        }
    }
    if (!out.flush())
        return TemplateError{};
    return std::nullopt;
}

} // namespace webpage
