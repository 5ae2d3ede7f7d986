/*
 * Reads a Mustache page template, with its partials, into a PageTemplate of compiled segments.
 * load reads the file and passes its bytes to fromText, where a Reader checks their size, UTF-8
 * and declared charset, splits the text into tokens and splices in each partial read from the
 * template's folder. fromText then joins neighbouring texts and checks that sections close in
 * order and that each name is known and used where it is allowed. It trims the lines of standalone
 * list tags and cuts the tokens into page pieces and one piece per top-level list section, each
 * compiled with this file's HTML escaping. A failure is thrown as a Failure and returned as the
 * TemplateError it carries.
 */
#include "pagetemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <set>

#include "templatesegment.h"

namespace webpage {

QString TemplateError::text() const {
    // Formats as "file:line:column: message", for example "page.mustache:3:7: unknown name
    // \"nmae\" (did you mean \"name\"?)".
    return QStringLiteral("%1:%2:%3: %4").arg(file).arg(line).arg(column).arg(message);
}

const QStringList& templatePageNames() {
    // Page names may be used anywhere. nearestName searches the three name lists in the order
    // page, list, NV.
    static const QStringList names{QStringLiteral("network"), QStringLiteral("location"), QStringLiteral("date")};
    return names;
}

const QStringList& templateListNames() {
    // These names are allowed only as sections at the top of the template, and each one picks a
    // Part in partOf.
    static const QStringList names{QStringLiteral("inputs"), QStringLiteral("outputs"), QStringLiteral("nvs")};
    return names;
}

const QStringList& templateNvNames() {
    // These names are accepted only while a list section is open.
    static const QStringList names{
        QStringLiteral("path"),        QStringLiteral("subsystem"),  QStringLiteral("device"),
        QStringLiteral("object"),      QStringLiteral("name"),       QStringLiteral("formatType"),
        QStringLiteral("direction"),   QStringLiteral("tag"),        QStringLiteral("subnet"),
        QStringLiteral("node"),        QStringLiteral("index"),      QStringLiteral("selector"),
        QStringLiteral("serviceType"), QStringLiteral("flags"),      QStringLiteral("type"),
        QStringLiteral("length"),      QStringLiteral("nameComment")};
    return names;
}

namespace {

struct Token {
    enum Kind { Text, Variable, Unescaped, Section, Inverted, Close, Comment, Partial };
    Kind kind = Text;
    QString text; // the text, or the tag's name
    // An index into Reader::files, so a token from a partial reports the partial's own path.
    // tokenize gives Text tokens line and column 0; only tags carry a real place.
    int file = 0; // index into the files read
    int line = 1;
    int column = 1;
};

// A failure found while reading: carried up as it stands.
struct Failure {
    // Reader::fail throws this, and fromText catches it and returns the error.
    TemplateError error;
};

// The line and column of offset in text, counting characters, from 1.
std::pair<int, int> placeOf(QStringView text, qsizetype offset) {
    const QStringView before = text.first(offset);
    const qsizetype lineStart = before.lastIndexOf(u'\n') + 1;
    const int line = int(before.count(u'\n')) + 1;
    const int column = int(before.mid(lineStart).toUcs4().size()) + 1;
    return {line, column};
}

// The first byte that is not part of well-formed UTF-8, or -1.
qsizetype firstInvalidUtf8(QByteArrayView bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned c = b[i];
        int more;
        char32_t code;
        char32_t least;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, code = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, code = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, code = c & 0x07, least = 0x10000;
        } else {
            // A lone continuation byte (0x80 to 0xBF) or a lead byte of 0xF8 or above.
            return i;
        }
        // The continuation bytes would run past the end of the input.
        if (i + more >= n)
            return i;
        for (int k = 1; k <= more; ++k) {
            if ((b[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (b[i + k] & 0x3F);
        }
        // This refuses overlong forms (C0 80 decodes to 0, which is below 0x80), code points above
        // 0x10FFFF, and surrogate values. The offset returned is always that of the lead byte.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += more + 1;
    }
    return -1;
}

// The engine's own escaping, with the same references, for the names of every NV of a page: a
// name with nothing to escape (nearly all) is handed back as it is, with no room made for twice
// its length first.
std::string escapeHtml(const std::string& text) {
    size_t at = text.find_first_of("&<>\"'");
    if (at == std::string::npos)
        return text;
    // Copies the untouched prefix at once and leaves 16 spare characters for the references that
    // follow.
    std::string escaped(text, 0, at);
    escaped.reserve(text.size() + 16);
    for (; at < text.size(); ++at) {
        switch (const char c = text[at]) {
        case '&':
            escaped.append("&amp;");
            break;
        case '<':
            escaped.append("&lt;");
            break;
        case '>':
            escaped.append("&gt;");
            break;
        case '"':
            escaped.append("&quot;");
            break;
        case '\'':
            escaped.append("&apos;");
            break;
        default:
            escaped.push_back(c);
            break;
        }
    }
    return escaped;
}

const QRegularExpression& partialName() {
    // No "/" or "." is allowed, so a partial's name cannot hold a path or its own extension.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return re;
}

// A charset named by a <meta> tag: the page is written in ISO-8859-1, so only that may be declared.
const QRegularExpression& charsetDeclaration() {
    // Example: content="text/html; charset=UTF-8" captures "UTF-8". The capture stops at a blank,
    // a quote, ";", ">" or "/".
    static const QRegularExpression re(
        QStringLiteral("<meta\\b[^>]*?\\bcharset\\s*=\\s*[\"']?\\s*([^\\s\"';>/]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool isLatin1Name(const QString& charset) {
    static const QStringList names{QStringLiteral("iso-8859-1"), QStringLiteral("iso8859-1"),
                                   QStringLiteral("iso_8859-1"), QStringLiteral("latin1"),
                                   QStringLiteral("latin-1")};
    // Compared in lower case, so "ISO-8859-1" and "Latin1" are accepted.
    return names.contains(charset.toLower());
}

int editDistance(const QString& a, const QString& b) {
    // Levenshtein distance kept in one row, comparing without case; diagonal holds the previous
    // row's value at j-1. Example: "nmae" against "name" gives 2.
    std::vector<int> row(size_t(b.size()) + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[size_t(j)] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1,
                                       diagonal + (a.at(i - 1).toLower() == b.at(j - 1).toLower() ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}

// The nearest known name, for a typo.
QString nearestName(const QString& name) {
    QString best;
    // Starting at 3 with a strict "<" means only distances of 0 to 2 are suggested, and the first
    // name found wins a tie. "subnett" gives "subnet", while "xyz" gives an empty string and so no
    // suggestion.
    int bestDistance = 3;
    for (const QStringList* names : {&templatePageNames(), &templateListNames(), &templateNvNames()}) {
        for (const QString& known : *names) {
            const int distance = editDistance(name, known);
            if (distance < bestDistance)
                best = known, bestDistance = distance;
        }
    }
    return best;
}

// Whether token i stands alone on its line (only blanks beside it): such a tag takes its line
// with it, as Mustache's standalone tags do.
bool isStandalone(const std::vector<Token>& tokens, size_t i) {
    const auto blank = [](QStringView text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
    };
    if (i > 0) {
        const Token& before = tokens[i - 1];
        if (before.kind != Token::Text)
            return false;
        const qsizetype newline = before.text.lastIndexOf(u'\n');
        // A text before the tag with no newline counts only when it is the first token, meaning
        // the tag sits on the template's first line. The check on the text after the tag mirrors
        // this for the last line.
        if (newline < 0 && i - 1 != 0)
            return false;
        if (!blank(QStringView(before.text).mid(newline + 1)))
            return false;
    }
    if (i + 1 < tokens.size()) {
        const Token& after = tokens[i + 1];
        if (after.kind != Token::Text)
            return false;
        const qsizetype newline = after.text.indexOf(u'\n');
        if (newline < 0 && i + 2 != tokens.size())
            return false;
        if (!blank(QStringView(after.text).first(newline < 0 ? after.text.size() : newline)))
            return false;
    }
    return true;
}

// Trims the line of token i, found standalone before any of its neighbours was trimmed: two such
// tags on neighbouring lines share the text between them.
void trimStandalone(std::vector<Token>& tokens, size_t i) {
    // With no newline in the text before, truncate(0) empties it. Likewise the text after loses
    // everything up to and including its first newline, or all of it.
    if (i > 0) {
        QString& before = tokens[i - 1].text;
        before.truncate(before.lastIndexOf(u'\n') + 1);
    }
    if (i + 1 < tokens.size()) {
        QString& after = tokens[i + 1].text;
        const qsizetype newline = after.indexOf(u'\n');
        after.remove(0, newline < 0 ? after.size() : newline + 1);
    }
}

class Reader {
public:
    explicit Reader(QString folder)
        : m_folder(std::move(folder)) {}

    // The path of every file read, in reading order; Token::file indexes this, and fail names its
    // file from it.
    QStringList files;
    QStringList texts;

    [[noreturn]] void fail(int file, int line, int column, const QString& message) const {
        throw Failure{{files.value(file), line, column, message}};
    }
    [[noreturn]] void fail(const Token& at, const QString& message) const {
        fail(at.file, at.line, at.column, message);
    }

    // The tokens of one file's bytes, its partials read and put in their places. stack holds the
    // partials being read, outermost first.
    std::vector<Token> read(const QByteArray& raw, const QString& fileName, QStringList& stack) {
        // The index is taken before any check, so an error in this very file already names it.
        const int file = int(files.size());
        files.append(fileName);
        m_read += raw.size();
        // The limit covers the template and all its partials together. over is the number of this
        // file's bytes still inside the limit, and the error points there. Example: with 100 bytes
        // read before and a file as large as the limit, it points at this file's byte limit-100.
        if (m_read > templateSizeLimit) {
            const qsizetype over = raw.size() - (m_read - templateSizeLimit);
            const QByteArray head = raw.first(std::max<qsizetype>(over, 0));
            const auto [line, column] = placeOf(QString::fromUtf8(head), QString::fromUtf8(head).size());
            fail(file, line, column,
                 QCoreApplication::translate(
                     "pagetemplate", "the template with its partials is larger than %1 MiB, the most read")
                     .arg(templateSizeLimit >> 20));
        }
        QByteArrayView bytes(raw);
        // A UTF-8 byte order mark is dropped before checking, so it shifts no line or column.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        if (const qsizetype bad = firstInvalidUtf8(bytes); bad >= 0) {
            const QString head = QString::fromUtf8(bytes.first(bad));
            const auto [line, column] = placeOf(head, head.size());
            fail(file, line, column,
                 QCoreApplication::translate(
                     "pagetemplate", "the template is not UTF-8: the byte 0x%1 begins no UTF-8 character")
                     .arg(QString::number(quint8(bytes.at(bad)), 16).toUpper()));
        }
        // The page's line ends are CR LF whatever the template's: they are made when it is written.
        QString text = QString::fromUtf8(bytes);
        // CR LF is replaced before lone CR, so "\r\n" becomes one newline and not two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        texts.append(text);
        checkCharset(file, text);

        std::vector<Token> tokens = tokenize(file, text);
        std::vector<Token> out;
        std::vector<size_t> standalone;
        for (size_t i = 0; i < tokens.size(); ++i) {
            // Only comments and partials are trimmed here. List section tags are trimmed in
            // fromText once all partials are spliced in.
            if ((tokens[i].kind == Token::Comment || tokens[i].kind == Token::Partial) && isStandalone(tokens, i))
                standalone.push_back(i);
        }
        for (const size_t i : standalone)
            trimStandalone(tokens, i);
        for (Token& token : tokens) {
            if (token.kind == Token::Comment)
                continue;
            if (token.kind != Token::Partial) {
                out.push_back(std::move(token));
                continue;
            }
            // A partial's own tokens, already expanded and trimmed, take its place. Comment tokens
            // are dropped.
            const std::vector<Token> inner = partial(token, stack);
            out.insert(out.end(), inner.begin(), inner.end());
        }
        return out;
    }

private:
    // Empty when the template has no folder, and then every partial is refused.
    QString m_folder;
    qint64 m_read = 0;

    void checkCharset(int file, const QString& text) const {
        // Every charset declaration is checked, and the first that does not name ISO-8859-1 fails
        // at the position of its name.
        QRegularExpressionMatchIterator it = charsetDeclaration().globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (isLatin1Name(match.captured(1)))
                continue;
            const auto [line, column] = placeOf(text, match.capturedStart(1));
            fail(file, line, column,
                 QCoreApplication::translate(
                     "pagetemplate",
                     "the template declares the character set \"%1\", but the page is written in "
                     "ISO-8859-1 (characters outside it as numeric references): declare "
                     "charset=iso-8859-1")
                     .arg(match.captured(1)));
        }
    }

    std::vector<Token> partial(const Token& at, QStringList& stack) {
        const QString& name = at.text;
        if (!partialName().match(name).hasMatch())
            fail(at, QCoreApplication::translate(
                         "pagetemplate",
                         "the partial \"%1\" is no plain name: a partial is named by letters, digits, "
                         "- and _ only, and read from the template's own folder")
                         .arg(name));
        if (m_folder.isEmpty())
            fail(at, QCoreApplication::translate(
                         "pagetemplate", "the partial \"%1\" cannot be read: the template has no folder")
                         .arg(name));
        // stack holds every partial being read, so a chain a→b→a fails at the inner "a", not just
        // a partial naming itself.
        if (stack.contains(name))
            fail(at,
                 QCoreApplication::translate("pagetemplate", "the partial \"%1\" includes itself").arg(name));
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".mustache"));
        const QFileInfo info(path);
        // A link out of the folder is refused: a template reads its own folder's partials only.
        const QString folder = QFileInfo(m_folder).canonicalFilePath();
        if (!info.exists() || !info.canonicalFilePath().startsWith(folder + u'/') || !QFileInfo(info.canonicalFilePath()).isFile())
            fail(at, QCoreApplication::translate("pagetemplate",
                                                 "the partial \"%1\" was not found: it is read from \"%2\"")
                         .arg(name, path));
        QFile file(info.canonicalFilePath());
        if (!file.open(QIODevice::ReadOnly))
            fail(at, QCoreApplication::translate("pagetemplate", "the partial \"%1\" cannot be read: %2")
                         .arg(name, file.errorString()));
        // Reads one byte beyond the limit, so the size check in read() can see the overflow.
        const QByteArray bytes = file.read(templateSizeLimit + 1);
        // Pushed before the read and popped after, so sibling partials may each include the same
        // partial.
        stack.append(name);
        std::vector<Token> tokens = read(bytes, path, stack);
        stack.removeLast();
        return tokens;
    }

    std::vector<Token> tokenize(int file, const QString& text) const {
        std::vector<Token> tokens;
        qsizetype pos = 0;
        const qsizetype n = text.size();
        while (pos < n) {
            const qsizetype at = text.indexOf(QStringLiteral("{{"), pos);
            if (at < 0) {
                tokens.push_back({Token::Text, text.mid(pos), file, 0, 0});
                break;
            }
            if (at > pos)
                tokens.push_back({Token::Text, text.mid(pos, at - pos), file, 0, 0});
            const auto [line, column] = placeOf(text, at);
            // "{{{" must be closed by "}}}", so "{{{x}}" fails unless a "}}}" follows later.
            const bool triple = at + 2 < n && text.at(at + 2) == u'{';
            const QString closer = triple ? QStringLiteral("}}}") : QStringLiteral("}}");
            const qsizetype start = at + (triple ? 3 : 2);
            const qsizetype end = text.indexOf(closer, start);
            if (end < 0)
                fail(file, line, column,
                     QCoreApplication::translate("pagetemplate", "the tag is not closed: no \"%1\" after it")
                         .arg(closer));
            QString inner = text.mid(start, end - start);
            Token token{Token::Variable, {}, file, line, column};
            if (triple) {
                token.kind = Token::Unescaped;
            } else if (!inner.isEmpty()) {
                switch (inner.at(0).unicode()) {
                case '#': token.kind = Token::Section; break;
                case '^': token.kind = Token::Inverted; break;
                case '/': token.kind = Token::Close; break;
                case '!': token.kind = Token::Comment; break;
                case '>': token.kind = Token::Partial; break;
                case '&': token.kind = Token::Unescaped; break;
                case '=':
                    fail(file, line, column,
                         QCoreApplication::translate(
                             "pagetemplate",
                             "changing the delimiters ({{=...=}}) is not supported: the tags are {{ and }}"));
                default: break;
                }
                // The sigil is removed, so "{{& x}}" and "{{{x}}}" both become Unescaped tokens
                // named "x".
                if (token.kind != Token::Variable)
                    inner.remove(0, 1);
            }
            // Trimmed, so "{{ name }}" names "name". Only a comment may be empty; any other empty
            // tag fails.
            token.text = inner.trimmed();
            if (token.kind != Token::Comment && token.text.isEmpty())
                fail(file, line, column,
                     QCoreApplication::translate("pagetemplate", "the tag names nothing"));
            tokens.push_back(std::move(token));
            pos = end + closer.size();
        }
        return tokens;
    }
};

bool isListName(const QString& name) {
    return templateListNames().contains(name);
}

PageTemplate::Part partOf(const QString& list) {
    if (list == u"inputs")
        return PageTemplate::Part::Inputs;
    if (list == u"outputs")
        return PageTemplate::Part::Outputs;
    // Any name other than inputs and outputs maps to Nvs; it is called only with list names.
    return PageTemplate::Part::Nvs;
}

QString tagText(const Token& token) {
    // Writes each token back as Mustache for the engine. By this point comments and partials are
    // gone, and Text falls to the default.
    switch (token.kind) {
    case Token::Section: return u"{{#" + token.text + u"}}";
    case Token::Inverted: return u"{{^" + token.text + u"}}";
    case Token::Close: return u"{{/" + token.text + u"}}";
    case Token::Unescaped: return u"{{{" + token.text + u"}}}";
    // The tag and the comment naming its NV go into the page as they are, never escaped: both
    // are markup already, the comment's name escaped as check reads it back.
    case Token::Variable:
        if (token.text == u"tag" || token.text == u"nameComment")
            return u"{{{" + token.text + u"}}}";
        return u"{{" + token.text + u"}}";
    default: return token.text;
    }
}

} // namespace

std::variant<PageTemplate, TemplateError> PageTemplate::load(const QString& path) {
    QFile file(path);
    // A folder is refused before any attempt to open it.
    if (QFileInfo(path).isDir())
        return TemplateError{path, 1, 1,
                             QCoreApplication::translate("pagetemplate", "the template is a folder")};
    if (!file.open(QIODevice::ReadOnly))
        return TemplateError{path, 1, 1,
                             QCoreApplication::translate("pagetemplate", "the template cannot be read: %1")
                                 .arg(file.errorString())};
    const QByteArray bytes = file.read(templateSizeLimit + 1);
    // Catches a failure during the read itself, after a successful open.
    if (file.error() != QFileDevice::NoError)
        return TemplateError{path, 1, 1,
                             QCoreApplication::translate("pagetemplate", "the template cannot be read: %1")
                                 .arg(file.errorString())};
    // Partials are read from the folder that holds the template file.
    return fromText(bytes, path, QFileInfo(path).absolutePath());
}

std::variant<PageTemplate, TemplateError> PageTemplate::fromText(const QByteArray& bytes, const QString& fileName,
                                                                 const QString& folder) {
    Reader reader(folder);
    try {
        QStringList stack;
        std::vector<Token> read = reader.read(bytes, fileName, stack);
        // Neighbouring texts (from a partial and its includer) as one, for the standalone rule.
        std::vector<Token> tokens;
        // A partial spliced between two texts leaves them side by side. They are joined so
        // isStandalone sees the whole line.
        for (Token& token : read) {
            if (token.kind == Token::Text && !tokens.empty() && tokens.back().kind == Token::Text)
                tokens.back().text += token.text;
            else
                tokens.push_back(std::move(token));
        }

        // The sections close in order, the names are known, and the lists stand at the top.
        std::vector<size_t> open;
        // open holds the indices of the open sections. inList is true from a top-level list
        // section until the stack empties again.
        bool inList = false;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            if (token.kind == Token::Text)
                continue;
            const QString& name = token.text;
            // A Close is handled before the name checks, and its name is only compared with the
            // innermost opener's.
            if (token.kind == Token::Close) {
                if (open.empty())
                    reader.fail(token,
                                QCoreApplication::translate("pagetemplate", "\"{{/%1}}\" closes no section")
                                    .arg(name));
                const Token& opener = tokens[open.back()];
                if (opener.text != name)
                    reader.fail(token,
                                QCoreApplication::translate(
                                    "pagetemplate", "\"{{/%1}}\" does not close the section \"%2\" opened at "
                                                    "line %3, column %4")
                                    .arg(name, opener.text)
                                    .arg(opener.line)
                                    .arg(opener.column));
                open.pop_back();
                // The stack empties when any top-level section closes, list or not.
                if (open.empty())
                    inList = false;
                continue;
            }
            if (isListName(name)) {
                if (token.kind == Token::Variable || token.kind == Token::Unescaped)
                    reader.fail(token, QCoreApplication::translate(
                                           "pagetemplate",
                                           "\"%1\" is a list: repeat a part of the page for each NV with "
                                           "{{#%1}}...{{/%1}}")
                                           .arg(name));
                if (token.kind == Token::Section && !open.empty()) {
                    // The outermost open section is the one named in the message.
                    const Token& outer = tokens[open.front()];
                    reader.fail(token, QCoreApplication::translate(
                                           "pagetemplate",
                                           "the list \"%1\" stands inside the section \"%2\" opened at "
                                           "line %3, column %4: a list section stands at the top of "
                                           "the template")
                                           .arg(name, outer.text)
                                           .arg(outer.line)
                                           .arg(outer.column));
                }
                // Only a Section enables NV names. An inverted list such as {{^inputs}} is allowed
                // but does not enable them.
                if (token.kind == Token::Section)
                    inList = true;
            } else if (templateNvNames().contains(name)) {
                if (!inList)
                    reader.fail(token, QCoreApplication::translate(
                                           "pagetemplate",
                                           "\"%1\" is a name of an NV, known only inside {{#inputs}}, "
                                           "{{#outputs}} or {{#nvs}}")
                                           .arg(name));
            } else if (!templatePageNames().contains(name)) {
                const QString nearest = nearestName(name);
                reader.fail(token,
                            nearest.isEmpty()
                                ? QCoreApplication::translate("pagetemplate", "unknown name \"%1\"").arg(name)
                                : QCoreApplication::translate("pagetemplate",
                                                              "unknown name \"%1\" (did you mean \"%2\"?)")
                                      .arg(name, nearest));
            }
            // Both kinds of section must be closed, so both are pushed.
            if (token.kind == Token::Section || token.kind == Token::Inverted)
                open.push_back(i);
        }
        // The innermost section still open is the one reported.
        if (!open.empty()) {
            const Token& opener = tokens[open.back()];
            reader.fail(opener, QCoreApplication::translate(
                                    "pagetemplate", "the section \"%1\" is not closed: no {{/%1}} after it")
                                    .arg(opener.text));
        }

        // The list sections' tags take their lines with them when they stand alone.
        std::vector<size_t> standalone;
        // depth counts every section. A list tag is a top-level list Section, or the Close that
        // brings depth back to 0 with a list name. Inverted list sections are not trimmed.
        for (size_t i = 0, depth = 0; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            bool listTag = false;
            if (token.kind == Token::Section || token.kind == Token::Inverted)
                listTag = depth++ == 0 && token.kind == Token::Section && isListName(token.text);
            else if (token.kind == Token::Close)
                listTag = --depth == 0 && isListName(token.text);
            if (listTag && isStandalone(tokens, i))
                standalone.push_back(i);
        }
        for (const size_t i : standalone)
            trimStandalone(tokens, i);

        PageTemplate page;
        page.m_fileName = fileName;
        std::vector<const Token*> piece;
        Part part = Part::Page;
        const auto finish = [&] {
            if (piece.empty())
                return;
            auto segment = std::make_shared<Segment>();
            segment->part = part;
            QString text;
            std::set<std::string> names;
            for (const Token* token : piece) {
                if (token->kind == Token::Text) {
                    text += token->text;
                } else {
                    text += tagText(*token);
                    names.insert(token->text.toStdString());
                }
            }
            const Token& first = *piece.front();
            const Token* located = &first;
            for (const Token* token : piece) {
                if (token->kind != Token::Text) {
                    located = token;
                    break;
                }
            }
            segment->file = reader.files.value(located->file);
            segment->line = located->line;
            segment->column = located->column;
            segment->names.assign(names.begin(), names.end());
            // Each piece is compiled on its own, so an engine error is reported at that piece's
            // first tag.
            segment->compiled = kainjow::mustache::mustache(text.toStdString());
            segment->compiled.set_custom_escape(escapeHtml);
            if (!segment->compiled.is_valid())
                reader.fail(*located, QString::fromStdString(segment->compiled.error_message()));
            page.m_segments.push_back(std::move(segment));
            piece.clear();
        };
        size_t depth = 0;
        for (const Token& token : tokens) {
            const bool opens = token.kind == Token::Section || token.kind == Token::Inverted;
            // The list section's opening and closing tags go into no piece. The segment holds only
            // what is inside them, and its part tells which list it is.
            if (opens && depth == 0 && token.kind == Token::Section && isListName(token.text)) {
                finish();
                part = partOf(token.text);
                ++depth;
                continue;
            }
            // The check part != Page tells a list's own close from the close of a top-level page
            // section, which also reaches depth 1.
            if (token.kind == Token::Close && depth == 1 && part != Part::Page) {
                finish();
                part = Part::Page;
                --depth;
                continue;
            }
            if (opens)
                ++depth;
            else if (token.kind == Token::Close)
                --depth;
            // Empty texts left by trimming are skipped. piece holds pointers into tokens, which
            // stays unchanged until the last finish.
            if (token.kind != Token::Text || !token.text.isEmpty())
                piece.push_back(&token);
        }
        finish();
        return page;
    } catch (const Failure& failure) {
        return failure.error;
    }
}

} // namespace webpage
