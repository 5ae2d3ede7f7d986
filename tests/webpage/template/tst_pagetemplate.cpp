// Page templates: the mistakes a user makes, each told with its file, line and column before
// anything is rendered, and the bytes a template renders into (ISO-8859-1, CR LF, the tags as the
// built-in page writes them).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "pagetemplate.h"
#include "tagparser.h"
#include "templatepage.h"
#include "webtag.h"

using namespace webpage;

namespace {

// Two NVs elsewhere on the network, one each way, and one whose names need escaping and a
// character beyond ISO-8859-1.
NvTagInfo infoOf(const QString& path) {
    NvTagInfo info;
    // The path is split on backslashes into subsystem, device, object and NV name, and value()
    // leaves a missing part empty; "Hall\\Boiler\\Obj\\nviTemp" gives Hall, Boiler, Obj and
    // nviTemp.
    const QStringList parts = path.split(u'\\');
    info.subsystemName = parts.value(0);
    info.deviceName = parts.value(1);
    info.corlexObjectName = parts.value(2);
    info.nvName = parts.value(3);
    info.isElsewhere = true;
    // Only the "nvo" prefix makes an output, so nvoMode is one and both nvi paths are not. Every
    // other field has the same value for each NV, so the rendered rows differ only in their names.
    info.isOutput = info.nvName.startsWith(u"nvo");
    info.formatType = QStringLiteral("temp_p");
    info.subnetId = QStringLiteral("1");
    info.nodeId = QStringLiteral("12");
    info.service = QStringLiteral("UR");
    info.priorityBit = QStringLiteral("0");
    info.authenticationBit = QStringLiteral("1");
    info.syncBit = QStringLiteral("0");
    info.nvIndex = QStringLiteral("4");
    info.nvSelector = QStringLiteral("FFFF");
    info.ryValue = QStringLiteral("3");
    info.txValue = QStringLiteral("300");
    info.snvtId = QStringLiteral("105");
    info.nvLength = QStringLiteral("2");
    return info;
}

// The third path holds <, & and > for escaping, é, which is written as the single byte 0xE9, and
// Ω, which lies beyond ISO-8859-1 and is written as &#937;.
const QStringList paths{QStringLiteral("Hall\\Boiler\\Obj\\nviTemp"), QStringLiteral("Hall\\Boiler\\Obj\\nvoMode"),
                        QString::fromUtf8("Hall\\K\u00e9ssel \u03a9\\Obj\\nvi<R&D>")};

// Every piece the renderer hands over is appended, and the sink returns true so rendering goes on.
// With failure given, the error is handed back; without it, any error ends the test through
// qFatal. pieces counts how often the sink was called.
QByteArray render(const PageTemplate& pageTemplate, const TemplateNvs& nvs, qint64 limit,
                  std::optional<TemplateError>* failure = nullptr, int* pieces = nullptr) {
    QByteArray page;
    // The network data is the same as in keptPageGivesTheRenderedLinesAndBytes, so both tests
    // render the same bytes. An empty result means success.
    const auto result = renderTemplatePage(
        pageTemplate, {QStringLiteral("Net & Co"), true, QStringLiteral("2026-01-02T03:04:05Z")}, nvs,
        [&](QByteArrayView piece) {
            page += piece;
            if (pieces)
                ++*pieces;
            return true;
        },
        limit);
    if (failure)
        *failure = result;
    else if (result)
        qFatal("render failed: %s", qPrintable(result->text()));
    return page;
}

} // namespace

class TestPageTemplate : public QObject {
    Q_OBJECT
private slots:
    void brokenTemplatesAreTold_data();
    void brokenTemplatesAreTold();
    void rendersTheNamesIntoLatin1WithCrLf();
    void pageOverTheLimitIsRefused();
    void eachTagCarriesItsNvNameForTheCheck();
    void keptPageGivesTheRenderedLinesAndBytes_data();
    void keptPageGivesTheRenderedLinesAndBytes();

private:
    QTemporaryDir m_dir;
};

void TestPageTemplate::brokenTemplatesAreTold_data() {
    // Names and contents alternate, so an odd number of entries would leave the last name without
    // content.
    QTest::addColumn<QByteArrayList>("files"); // name, content, name, content...; the first is the template
    QTest::addColumn<QString>("message");      // with the folder left out

    const QByteArray nvRow = "{{#inputs}}\n<p>{{name}}</p>\n{{/inputs}}\n";
    // Positions count from 1 and point at the opening "{{": two spaces before "{{#inputs}}" give
    // column 3.
    QTest::newRow("unclosed section") << QByteArrayList{"t.html", "<p>\n  {{#inputs}}\n{{name}}\n"}
                                      << "t.html:2:3: the section \"inputs\" is not closed: no {{/inputs}} after it";
    // "{{#nvs}}{{#tag}}x" is 17 characters, so "{{/nvs}}" starts at column 18, and "{{#tag}}" was
    // opened at column 9.
    QTest::newRow("unclosed inner section")
        << QByteArrayList{"t.html", "{{#nvs}}{{#tag}}x{{/nvs}}"}
        << "t.html:1:18: \"{{/nvs}}\" does not close the section \"tag\" opened at line 1, column 9";
    QTest::newRow("close without open") << QByteArrayList{"t.html", "a\nb {{/inputs}}"}
                                        << "t.html:2:3: \"{{/inputs}}\" closes no section";
    QTest::newRow("unclosed tag") << QByteArrayList{"t.html", "ok {{name\n"}
                                  << "t.html:1:4: the tag is not closed: no \"}}\" after it";
    // "  <p>" is five characters before the tag, hence column 6.
    QTest::newRow("typo of an NV name") << QByteArrayList{"t.html", "{{#inputs}}\n  <p>{{nmae}}</p>\n{{/inputs}}"}
                                        << "t.html:2:6: unknown name \"nmae\" (did you mean \"name\"?)";
    QTest::newRow("unknown name, nothing near")
        << QByteArrayList{"t.html", "{{{colourScheme}}}"} << "t.html:1:1: unknown name \"colourScheme\"";
    QTest::newRow("dotted name") << QByteArrayList{"t.html", "{{#nvs}}{{name.first}}{{/nvs}}"}
                                 << "t.html:1:9: unknown name \"name.first\"";
    QTest::newRow("NV name outside a list") << QByteArrayList{"t.html", "<title>{{name}}</title>"}
                                            << "t.html:1:8: \"name\" is a name of an NV, known only inside "
                                               "{{#inputs}}, {{#outputs}} or {{#nvs}}";
    QTest::newRow("list as a value") << QByteArrayList{"t.html", "{{inputs}}"}
                                     << "t.html:1:1: \"inputs\" is a list: repeat a part of the page for each NV "
                                        "with {{#inputs}}...{{/inputs}}";
    QTest::newRow("list inside a section")
        << QByteArrayList{"t.html", "{{#network}}\n{{#inputs}}{{/inputs}}{{/network}}"}
        << "t.html:2:1: the list \"inputs\" stands inside the section \"network\" opened at line 1, column 1: a "
           "list section stands at the top of the template";
    QTest::newRow("missing partial") << QByteArrayList{"t.html", "x\n {{> header }}"}
                                     << "t.html:2:2: the partial \"header\" was not found: it is read from "
                                        "\"DIR/header.mustache\"";
    QTest::newRow("partial that includes itself")
        << QByteArrayList{"t.html", "{{>a}}", "a.mustache", "{{>b}}", "b.mustache", "\n{{>a}}"}
        << "DIR/b.mustache:2:1: the partial \"a\" includes itself";
    QTest::newRow("partial outside the folder")
        << QByteArrayList{"t.html", "{{>../secret}}"}
        << "t.html:1:1: the partial \"../secret\" is no plain name: a partial is named by letters, digits, - and _ "
           "only, and read from the template's own folder";
    // "@" makes the partial a symlink to a file outside the folder, and it is reported as not
    // found, like a partial that is missing.
    QTest::newRow("partial linked outside the folder")
        << QByteArrayList{"t.html", "{{>passwd}}", "@passwd.mustache", "/etc/passwd"}
        << "t.html:1:1: the partial \"passwd\" was not found: it is read from \"DIR/passwd.mustache\"";
    QTest::newRow("mistake inside a partial")
        << QByteArrayList{"t.html", "{{#inputs}}{{>row}}{{/inputs}}", "row.mustache", "<p>{{tga}}</p>"}
        << "DIR/row.mustache:1:4: unknown name \"tga\" (did you mean \"tag\"?)";
    // Columns count characters, not bytes: the valid pair 0xC3 0xA9 is column 1, "t" is column 2,
    // and the lone 0xE9 is column 3.
    QTest::newRow("not UTF-8") << QByteArrayList{"t.html", "line one\n\xc3\xa9t\xe9"}
                               << "t.html:2:3: the template is not UTF-8: the byte 0xE9 begins no UTF-8 character";
    // 1048576 bytes fit, and the line end after them, at column 1048577, is the first byte past
    // the limit.
    QTest::newRow("over 1 MiB") << QByteArrayList{"t.html", QByteArray(1 << 20, 'x') + "\n"}
                                << "t.html:1:1048577: the template with its partials is larger than 1 MiB, the most read";
    // The template's 18 bytes and two whole copies of the partial make 819218 bytes; 1048576 -
    // 819218 = 229358 more fit, so column 229359 of the third copy is the first byte past the
    // limit.
    QTest::newRow("partials over 1 MiB together")
        << QByteArrayList{"t.html", "{{>a}}{{>a}}{{>a}}", "a.mustache", QByteArray(400 * 1024, 'x')}
        << "DIR/a.mustache:1:229359: the template with its partials is larger than 1 MiB, the most read";
    // The column points at the value: "<head><meta charset=\"" is 21 characters, so "utf-8" begins
    // at 22.
    QTest::newRow("another charset declared")
        << QByteArrayList{"t.html", "<html>\n<head><meta charset=\"utf-8\">"}
        << "t.html:2:22: the template declares the character set \"utf-8\", but the page is written in ISO-8859-1 "
           "(characters outside it as numeric references): declare charset=iso-8859-1";
    // Here too the column is that of the value, UTF-8, right after "charset=".
    QTest::newRow("another charset in http-equiv")
        << QByteArrayList{"t.html", "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"}
        << "t.html:1:61: the template declares the character set \"UTF-8\", but the page is written in ISO-8859-1 "
           "(characters outside it as numeric references): declare charset=iso-8859-1";
    QTest::newRow("changed delimiters") << QByteArrayList{"t.html", nvRow + "{{=<% %>=}}"}
                                        << "t.html:4:1: changing the delimiters ({{=...=}}) is not supported: the "
                                           "tags are {{ and }}";
}

// Each row's files are written into a fresh folder, and an "@" name becomes a symlink whose target
// is the row's content. The first file is then loaded and must fail.
void TestPageTemplate::brokenTemplatesAreTold() {
    QFETCH(QByteArrayList, files);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (qsizetype i = 0; i < files.size(); i += 2) {
        QString name = QString::fromUtf8(files.at(i));
        if (name.startsWith(u'@')) { // a link to the content
            name.remove(0, 1);
            // The content is passed as the link's target path, not written into a file.
            QVERIFY(::symlink(files.at(i + 1).constData(), QFile::encodeName(dir.filePath(name)).constData()) == 0);
            continue;
        }
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(files.at(i + 1));
    }
    const QString path = dir.filePath(QString::fromUtf8(files.at(0)));
    const auto loaded = PageTemplate::load(path);
    QVERIFY(std::holds_alternative<TemplateError>(loaded));
    QString text = std::get<TemplateError>(loaded).text();
    // The full path is replaced before the folder. Replacing the folder first would turn an error
    // in the template into "DIR/t.html" and it would no longer match.
    text.replace(path, QString::fromUtf8(files.at(0)));
    text.replace(dir.path(), QStringLiteral("DIR"));
    QCOMPARE(text, message);
}

void TestPageTemplate::rendersTheNamesIntoLatin1WithCrLf() {
    // Every name, a template with Windows line ends, standalone section lines, a partial.
    QTemporaryDir dir;
    QFile part(dir.filePath(QStringLiteral("cells.mustache")));
    QVERIFY(part.open(QIODevice::WriteOnly));
    // The partial ends in a bare LF, and the expected page shows it written as CR LF.
    part.write("{{path}}|{{subsystem}}|{{device}}|{{object}}|{{name}}|{{formatType}}|{{direction}}\n");
    part.close();
    // The comment line and the standalone section lines leave nothing in the page, and € comes out
    // as &#8364;. {{^outputs}} renders nothing because there are outputs, and {{#network}} renders
    // once with the network's name.
    const QByteArray text =
        "{{! the description }}\r\n"
        "<h1>{{network}} {{location}} {{date}} \xe2\x82\xac</h1>\r\n"
        "{{#inputs}}\r\n"
        "  {{>cells}}\r\n"
        "<i>{{tag}}</i>\r\n"
        "{{/inputs}}\r\n"
        "{{#outputs}}\r\n"
        "{{subnet}}.{{node}}.{{index}}.{{selector}}.{{serviceType}}.{{flags}}.{{type}}.{{length}} "
        "{{nameComment}}{{{tag}}} {{network}} {{path}}\r\n"
        "{{/outputs}}\r\n"
        "{{#nvs}}{{name}},{{/nvs}}\r\n"
        "{{^outputs}}none{{/outputs}}{{#network}}[{{network}}]{{/network}}\r\n";
    const auto loaded = PageTemplate::fromText(text, QStringLiteral("t.html"), dir.path());
    if (const auto* error = std::get_if<TemplateError>(&loaded))
        QFAIL(qPrintable(error->text()));
    // The three paths become NVs through infoOf.
    const TemplateNvs nvs = TemplateNvs::lookUp(std::make_shared<ListedPaths>(paths), true, infoOf);
    const QByteArray page = render(std::get<PageTemplate>(loaded), nvs, renderedPageLimit);

    // Elsewhere on the network an output NV is shown (ShowValue) and an input one written (TextField).
    // The tag alone is exactly the formatted page's; the comment naming the NV comes only where the
    // template asks for it, and neither is escaped again.
    const auto tag = [](int nv) {
        // The second argument is true for the nvi paths, which the expected page shows written as
        // TextField.
        return buildWebTag(infoOf(paths.at(nv)), paths.at(nv).contains(u"nvi"), true).toLatin1();
    };
    // As the expected page shows, {{#inputs}} repeats only for nvoMode (direction "input") and
    // {{#outputs}} for the two nvi NVs. & becomes &amp; in every name, {{tag}} and {{{tag}}} give
    // the same bytes, and nameComment leaves out the object.
    QCOMPARE(page,
             "<h1>Net &amp; Co elsewhere 2026-01-02T03:04:05Z &#8364;</h1>\r\n"
             "Hall\\Boiler\\Obj\\nvoMode|Hall|Boiler|Obj|nvoMode|temp_p|input\r\n"
             "<i>" +
                 tag(1) +
                 "</i>\r\n"
                 "1.12.4.FFFF.UR.PR:0.AU:1.SY:0.105.2 <!--NV:Hall\\Boiler\\nviTemp-->" +
                 tag(0) +
                 " Net &amp; Co Hall\\Boiler\\Obj\\nviTemp\r\n"
                 "1.12.4.FFFF.UR.PR:0.AU:1.SY:0.105.2 <!--NV:Hall\\K\xe9ssel &#937;\\nvi&lt;R&amp;D&gt;-->" +
                 tag(2) +
                 " Net &amp; Co Hall\\K\xe9ssel &#937;\\Obj\\nvi&lt;R&amp;D&gt;\r\n"
                 "nviTemp,nvoMode,nvi&lt;R&amp;D&gt;,\r\n"
                 "[Net &amp; Co]\r\n");
    // tag() builds both sides of the comparison above, so this fixes the tag's real form from
    // outside it.
    QVERIFY(tag(0).startsWith("<OrvaneWeb FUNC=TextField TYPE=text SYMBOL=NVE_AS:SN.DM:0.SU:1.NO:12.ST:UR.PR:0.AU:1."));
}

// A page is written in pieces as it is made; the one that passes the limit is never handed over,
// and the message names the part of the template being rendered.
void TestPageTemplate::pageOverTheLimitIsRefused() {
    // With no folder given, the template uses no partials.
    const auto loaded =
        PageTemplate::fromText("<h1>{{network}}</h1>\n\n  {{#nvs}}\n<p>{{path}}</p>\n{{/nvs}}\n", QStringLiteral("t.html"), {});
    const PageTemplate& pageTemplate = std::get<PageTemplate>(loaded);
    const TemplateNvs nvs = TemplateNvs::lookUp(std::make_shared<ListedPaths>(paths), true, infoOf);
    const QByteArray whole = render(pageTemplate, nvs, renderedPageLimit);
    // A limit equal to the page's size is still accepted.
    QCOMPARE(render(pageTemplate, nvs, whole.size()), whole); // exactly at the limit
    std::optional<TemplateError> failure;
    int pieces = 0;
    // One byte short, the sink is never called at all: the page stays empty and pieces stays 0.
    QCOMPARE(render(pageTemplate, nvs, whole.size() - 1, &failure, &pieces), QByteArray());
    QCOMPARE(pieces, 0);
    QVERIFY(failure);
    QCOMPARE(failure->text(), QStringLiteral("t.html:4:4: the page grows past %1 bytes here, the most written for a page")
                                  .arg(whole.size() - 1));
}

// The comment before each tag names the NV as the check looks it up (subsystem, device, NV), read
// back whatever the names hold: characters that would end the comment early, references of their
// own, characters beyond ISO-8859-1; also with every tag on one line.
void TestPageTemplate::eachTagCarriesItsNvNameForTheCheck() {
    // The names carry "--" and "-->", which could end a comment, the text "&amp;" and "&#45;",
    // which must read back as written and not be decoded, and é and Ω beyond ISO-8859-1.
    const QStringList named{QStringLiteral("Hall\\A--B-\\Obj\\nvi-->x-"),
                            QStringLiteral("Sub &amp;\\Dev\\Obj\\nvo&#45;"),
                            QString::fromUtf8("Hall\\K\u00e9ssel \u03a9\\Obj\\nvi<R&D>-")};
    const TemplateNvs nvs = TemplateNvs::lookUp(std::make_shared<ListedPaths>(named), true, infoOf);
    // The first template puts each tag on a line of its own with the comment escaped. The second
    // puts them all on one line with triple braces, and the "-" after each tag touches the next
    // comment.
    for (const QByteArray& text : {QByteArray("{{#nvs}}\n<p>{{nameComment}}{{tag}}</p>\n{{/nvs}}"),
                                   QByteArray("{{#nvs}}{{{nameComment}}}{{{tag}}}-{{/nvs}}")}) {
        const auto loaded = PageTemplate::fromText(text, QStringLiteral("t.html"), {});
        const QString page =
            QString::fromLatin1(render(std::get<PageTemplate>(loaded), nvs, renderedPageLimit));
        NamesBeside names(page);
        QStringList read;
        forEachWebTag(page, [&](PageTag&& tag) {
            // The name is read back the way the check finds it: from the comment beside each tag
            // in the page.
            const auto name = names.of(tag);
            QVERIFY(name && name->fullPath);
            read << name->text;
            // read.size() - 1 indexes named, so the tags must come out in the listed order.
            const NvTagInfo info = infoOf(named.at(read.size() - 1));
            QCOMPARE(tag.text, buildWebTag(info, !info.isOutput, true));
        });
        QCOMPARE(read, QStringList({QStringLiteral("Hall\\A--B-\\nvi-->x-"),
                                    QStringLiteral("Sub &amp;\\Dev\\nvo&#45;"),
                                    QString::fromUtf8("Hall\\K\u00e9ssel \u03a9\\nvi<R&D>-")}));
        // Nothing inside a comment could end it or be read as its end by an older reader.
        QVERIFY2(page.count(u"--") == 2 * 3, qPrintable(page));
    }
}

void TestPageTemplate::keptPageGivesTheRenderedLinesAndBytes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("a row per line") << QByteArray(
        "<h1>{{network}}</h1>\n{{#nvs}}\n<p>{{name}}</p>\n{{/nvs}}\n");
    QTest::newRow("every NV on one line, no line end at the end")
        << QByteArray("<p>{{network}}: {{#nvs}}{{name}}, {{/nvs}}{{#outputs}}{{tag}}{{/outputs}}.");
    // Rows stretch over lines, the outputs section and the blank line render nothing, and the
    // template ends in two line ends.
    QTest::newRow("rows over lines, and NVs that render nothing") << QByteArray(
        "a\n{{#inputs}}[{{name}}\n{{/inputs}}\n{{#outputs}}{{/outputs}}\n\n{{#nvs}}{{path}}]\n{{/nvs}}z\n\n");
    // An empty template renders an empty page.
    QTest::newRow("nothing") << QByteArray();
}

// A page kept as its NVs' records gives each line, the text and the bytes again exactly as the
// page was rendered, wherever its lines begin and end among the NVs' parts.
void TestPageTemplate::keptPageGivesTheRenderedLinesAndBytes() {
    QFETCH(QByteArray, text);
    auto loaded = PageTemplate::fromText(text, QStringLiteral("t.html"), {});
    const auto pageTemplate = std::make_shared<const PageTemplate>(std::move(std::get<PageTemplate>(loaded)));
    const auto nvs = std::make_shared<const TemplateNvs>(
        TemplateNvs::lookUp(std::make_shared<ListedPaths>(paths), true, infoOf));
    const QByteArray rendered = render(*pageTemplate, *nvs, renderedPageLimit);
    const TemplatePageData data{QStringLiteral("Net & Co"), true, QStringLiteral("2026-01-02T03:04:05Z")};
    auto made = TemplatePage::make(pageTemplate, data, nvs);
    const TemplatePage& page = std::get<TemplatePage>(made);

    QCOMPARE(page.size(), rendered.size());
    QCOMPARE(page.text(), QString::fromLatin1(rendered));
    QStringList lines = QString::fromLatin1(rendered).split(QStringLiteral("\r\n"));
    // A last CR LF leaves an empty last piece, which is dropped: "a\r\n" gives one line, and an
    // empty page gives none.
    if (lines.constLast().isEmpty())
        lines.removeLast();
    QStringList kept;
    for (qsizetype line = 0; line < page.lineCount(); ++line)
        kept << page.line(line);
    QCOMPARE(kept, lines);
    QByteArray again;
    qint64 heard = 0;
    // writeBytes gets a sink and a progress callback, and the last progress reported must equal
    // the total size.
    QVERIFY(page.writeBytes(
        [&](QByteArrayView piece) {
            again += piece;
            return true;
        },
        [&](qint64 done) { heard = done; }));
    QCOMPARE(again, rendered);
    QCOMPARE(heard, rendered.size());
    // A sink that refuses makes writeBytes fail. Only an empty page succeeds, because then the
    // sink is never called.
    QVERIFY(!page.writeBytes([](QByteArrayView) { return false; }) || rendered.isEmpty());

    // A page past the limit is refused as when it is written.
    if (!rendered.isEmpty()) {
        // One byte under the page's size fails while the page is made, before anything is written.
        auto over = TemplatePage::make(pageTemplate, data, nvs, rendered.size() - 1);
        QVERIFY(std::holds_alternative<TemplateError>(over));
        QVERIFY(std::get<TemplateError>(over).message.startsWith(u"the page grows past"));
    }
}

QTEST_GUILESS_MAIN(TestPageTemplate)
#include "tst_pagetemplate.moc"
