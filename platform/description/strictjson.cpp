/*
 * Runs a description's bytes through nlohmann's SAX parser with a reader that builds no values and
 * only tracks where it is. A stack of frames, one per open object or array, follows the parse.
 * Each frame holds the keys seen so far to catch duplicates, the member being read, and an array's
 * element count. The first refusal or parse error is kept as a DescriptionError that carries the
 * path, and the line and column where the parser reports them. checkStrictJson throws that error.
 */
#include "strictjson.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace objectserver::detail {

QString lineAndColumn(const QByteArray& json, qsizetype offset) {
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < offset && i < json.size(); ++i) {
        if (json.at(i) == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

namespace {

// The reader's own wording names the rule; ours says it in the user's terms.
QString problemOf(const std::string& message) {
    // Known parser messages are matched by their wording. Any other message keeps only the text
    // after its last " - ", which drops the parser's prefix.
    if (message.find("control character") != std::string::npos)
        return QStringLiteral("a text holds a raw control character; JSON allows them only as escapes");
    if (message.find("surrogate") != std::string::npos)
        return QStringLiteral("a text holds a lone surrogate (a \\ud800 to \\udfff escape without its pair), "
                              "which is no character");
    if (message.find("UTF-8") != std::string::npos)
        return QStringLiteral("the text is not valid UTF-8");
    const std::size_t dash = message.rfind(" - ");
    return QString::fromStdString(dash == std::string::npos ? message : message.substr(dash + 3));
}

class StrictReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit StrictReader(const QByteArray& json)
        : m_json(json) {}

    // Every scalar counts as one element of an enclosing array, so the path can name its index.
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }

    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    // Keys are compared as the parser's decoded UTF-8 strings, per object frame, so the same key
    // in two different objects is allowed.
    bool key(string_t& key) override {
        Frame& frame = m_frames.back();
        frame.key = key;
        if (!frame.keys.insert(key).second)
            return refuse(QStringLiteral("the field \"%1\" appears twice in one object")
                              .arg(QString::fromStdString(key)));
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        // The offset is moved one back from the parser's count of bytes read, onto the byte that
        // failed. A position of 0 stays at 0.
        const QString where = lineAndColumn(m_json, qsizetype(position == 0 ? 0 : position - 1));
        const QString path = this->path();
        m_error = DescriptionError{path.isEmpty() ? where : path + QStringLiteral(" (") + where + u')',
                                   problemOf(e.what())};
        return false;
    }

    const std::optional<DescriptionError>& error() const { return m_error; }

private:
    struct Frame {
        bool array = false;
        qint64 count = 0; // elements begun so far (arrays)
        std::string key;  // the member being read (objects)
        std::set<std::string> keys;
    };

    // Only an array frame counts elements. An object frame names its member by key instead.
    bool value() {
        if (!m_frames.empty() && m_frames.back().array)
            ++m_frames.back().count;
        return true;
    }
    bool open(bool array) {
        // The container itself is counted as an element of its parent array before its own frame
        // is pushed. Without this, "networks[0]" would read as no index at all.
        value();
        // With 256 frames already open, a 257th level is refused.
        if (m_frames.size() >= size_t(MaxJsonNesting))
            return refuse(QStringLiteral("nested more than %1 levels deep").arg(MaxJsonNesting));
        m_frames.push_back(Frame{array, 0, {}, {}});
        return true;
    }
    bool close() {
        m_frames.pop_back();
        return true;
    }
    bool refuse(const QString& problem) {
        m_error = DescriptionError{path(), problem};
        return false;
    }
    // An array adds the index of the element being read (count - 1). It adds nothing before its
    // first element. An object adds its current key, so the frames [object key "networks"], [array
    // count 1], [object key "name"] give "networks[0].name".
    QString path() const {
        QString text;
        for (const Frame& frame : m_frames) {
            if (frame.array) {
                if (frame.count > 0)
                    text += QStringLiteral("[%1]").arg(frame.count - 1);
            } else if (!frame.key.empty()) {
                if (!text.isEmpty())
                    text += u'.';
                text += QString::fromStdString(frame.key);
            }
        }
        return text;
    }

    // Held by reference, so the byte array must outlive the reader, as it does within
    // checkStrictJson.
    const QByteArray& m_json;
    std::vector<Frame> m_frames;
    std::optional<DescriptionError> m_error;
};

} // namespace

void checkStrictJson(const QByteArray& json) {
    StrictReader reader(json);
    // Parses from the raw bytes. The reader's callbacks return false on the first problem, and
    // that stops the parse.
    const bool ok = nlohmann::json::sax_parse(json.cbegin(), json.cend(), &reader);
    if (!ok && reader.error())
        throw *reader.error();
    // A failed parse with no recorded error still refuses, using a generic message.
    if (!ok)
        throw DescriptionError{{}, QStringLiteral("the description is not valid JSON")};
}

} // namespace objectserver::detail
