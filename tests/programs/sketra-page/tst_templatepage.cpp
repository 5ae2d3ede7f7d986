// sketra-page with templates, run as a separate process: the shipped templates' pages on the
// sample network and on a small one whose names go beyond ISO-8859-1 (golden files, byte for
// byte), finding templates by name, the listing, and the command line's refusals.

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "fixturedatabase.h"

namespace {

// The outcome of one sketra-page process. exitCode is -1 when the process did not exit normally,
// so a crash never matches an expected 0, 1 or 2. out and err are kept as raw bytes for
// byte-for-byte comparison.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Reads a file from the test data's webpage/data directory. These files are the expected pages and
// the network descriptions imported as fixtures.
QByteArray golden(const QString& name) {
    return testData(QStringLiteral("webpage/data/") + name);
}

// Four NVs given as "--nv" and path pairs, so sampleNvs.size() / 2 is the number of NVs, 4. Two
// paths go through a functional block and two through [All Network Variables]. The parts of each
// path are separated by backslashes.
const QStringList sampleNvs{
    "--nv", "Building\\Floor 1\\Room Controller 101\\Thermostat\\nvoSpaceTemp",
    "--nv", "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText",
    "--nv", "Building\\Floor 1\\Room Controller 101\\Thermostat\\nviSetpoint",
    "--nv", "Building\\Lobby Display\\[All Network Variables]\\nvoWelcomeText"};

} // namespace

// Each test starts sketra-page as a separate process through run(). Every run shares the fixture
// databases and the user template directory that initTestCase sets up.
class TestTemplatePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void writesGoldenPages_data();
    void writesGoldenPages();
    void findsTemplatesByNameAndListsThem();
    void tagIsTheFormattedPagesTag_data();
    void tagIsTheFormattedPagesTag();
    void refusals_data();
    void refusals();
    void checkFollowsATemplatePage();
    void checkFindsARenumberedDeviceByTheNameBesideItsTags();

private:
    Run run(const QStringList& arguments, const QString& database = {}) const;

    // Holds the imported databases, the user data home and every saved page for the whole test
    // case.
    QTemporaryDir m_dir;
    QString m_sample;
    QString m_fixture;
    // Passed to each run as XDG_DATA_HOME, so sketra-page finds the user's templates under
    // orvane-sketra/templates in this directory.
    QString m_dataHome;
};

// Must run before every other test: it imports both fixture networks and writes the user templates
// that the listing and the "site" runs rely on.
void TestTemplatePage::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_sample = importFixture(m_dir, testData(QStringLiteral("../data/sample-network.json")), QStringLiteral("sample.db"));
    m_fixture = importFixture(m_dir, golden(QStringLiteral("template-network.json")), QStringLiteral("fixture.db"));
    // A user's own template, which also stands in for a shipped one of the same name.
    m_dataHome = m_dir.filePath(QStringLiteral("data-home"));
    QVERIFY(QDir().mkpath(m_dataHome + QStringLiteral("/orvane-sketra/templates")));
    QFile site(m_dataHome + QStringLiteral("/orvane-sketra/templates/site.html"));
    QVERIFY(site.open(QIODevice::WriteOnly));
    // Opens with a comment over two lines, which the listing shows on one line as "Our site's
    // look: logo and colours". After the heading, each NV's tag goes on a line of its own, and
    // tagIsTheFormattedPagesTag splits the output on those lines. In the output, these newlines
    // come out as "\r\n".
    site.write("{{!  Our site's look:\n   logo and colours }}\n<h1>{{network}}</h1>\n{{#nvs}}{{tag}}\n{{/nvs}}");
    site.close();
    // The same text under the name of a shipped template, so the listing shows a user "minimal"
    // beside the shipped one.
    QFile::copy(site.fileName(), m_dataHome + QStringLiteral("/orvane-sketra/templates/minimal.html"));
}

// Starts sketra-page with the given words. When database is not empty, "--database" and its path
// go in front of them. Runs of the "templates" and "check" commands pass no database here; a check
// gives its own --database after the word "check".
Run TestTemplatePage::run(const QStringList& arguments, const QString& database) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fixed SOURCE_DATE_EPOCH gives every run the same build time, so the pages can match the
    // golden files byte for byte.
    environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1767225600"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome);
    process.setProcessEnvironment(environment);
    QStringList words = arguments;
    if (!database.isEmpty())
        words = QStringList{"--database", database} + words;
    process.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"), words);
    // A run that hangs stops the whole test program instead of going on to compare partial output.
    if (!process.waitForFinished(60000))
        qFatal("sketra-page did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// One row per page. "sample" picks the sample network's database, or, when false, the fixture
// whose names go beyond ISO-8859-1. Each page is compared against its golden file.
void TestTemplatePage::writesGoldenPages_data() {
    QTest::addColumn<bool>("sample");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("golden");
    // The source tree's own templates directory. Giving a path instead of a name loads that file,
    // whatever templates the user has.
    const QString shipped = QStringLiteral(SKETRA_SOURCE_DIR "/data/templates/");
    QTest::newRow("responsive, sample") << true
                                        << (QStringList{"--network", "Harbour Office", "--template", "responsive"} + sampleNvs)
                                        << "sample-responsive.html";
    // The shipped one as a file: the user's template named minimal does not stand in for it.
    QTest::newRow("minimal, sample") << true
                                     << (QStringList{"--network", "Harbour Office", "--template", shipped + "minimal.html"} +
                                         sampleNvs)
                                     << "sample-minimal.html";
    // These NV names hold ü, Ω and "&", so the golden file pins how characters outside ISO-8859-1
    // and markup characters are written.
    const QStringList fixtureNvs{"--nv", "Hall\\Kessel Süd Ω\\nviTemp", "--nv",
                                 "Hall\\Kessel Süd Ω\\nvoMode&Level"};
    QTest::newRow("responsive, beyond ISO-8859-1")
        << false << (QStringList{"--network", "Site Ω", "--template", "responsive"} + fixtureNvs)
        << "fixture-responsive.html";
    // The same fixture NVs with "--location tavik", checked against a golden file of its own.
    QTest::newRow("minimal, at the Tavik block")
        << false
        << (QStringList{"--network", "Site Ω", "--location", "tavik", "--template", shipped + "minimal.html"} +
            fixtureNvs)
        << "fixture-tavik-minimal.html";
}

// Checks a page written to standard output against its golden file. The same arguments are then
// run with --output, and the saved file must hold exactly the bytes that went to standard output.
void TestTemplatePage::writesGoldenPages() {
    QFETCH(bool, sample);
    QFETCH(QStringList, arguments);
    QFETCH(QString, golden);
    const Run r = run(arguments, sample ? m_sample : m_fixture);
    // Standard error is compared first, so on failure the test log shows the tool's message
    // instead of only a wrong exit code.
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    // The "::" reaches the namespace function, since the fetched QString golden hides its name.
    QCOMPARE(r.out, ::golden(golden));
    // Saved to a file, the page is the same bytes.
    const QString saved = m_dir.filePath(golden);
    const Run s = run(arguments + QStringList{"--output", saved}, sample ? m_sample : m_fixture);
    QCOMPARE(s.exitCode, 0);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), r.out);
}

// The listing gives each template's name, where it comes from and the description from its opening
// comment. Here the user's templates come before the shipped ones, and the user's "minimal" does
// not hide the shipped "minimal".
void TestTemplatePage::findsTemplatesByNameAndListsThem() {
    const Run listed = run({"templates"});
    QCOMPARE(listed.err, QByteArray());
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.out, "minimal     user     Our site's look: logo and colours\n"
                         "site        user     Our site's look: logo and colours\n"
                         "minimal     shipped  A minimal example to copy: a list of the values and a form for the outputs\n"
                         "responsive  shipped  A page for phones and desktops: reflowing rows, light and dark themes, "
                         "labelled inputs\n");
    // "site" is found by name among the user's templates, in the directory that XDG_DATA_HOME
    // points to.
    const Run page = run({"--network", "Harbour Office", "--template", "site", "--nv",
                          "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText"},
                         m_sample);
    QCOMPARE(page.err, QByteArray());
    // The template's "\n" is written as "\r\n", and {{tag}} gives the whole OrvaneWeb element for
    // the NV.
    QCOMPARE(page.out, "<h1>Harbour Office</h1>\r\n<OrvaneWeb FUNC=TextField TYPE=text SYMBOL=NVE_AS:SN.DM:0.SU:1.NO:2.ST:AK."
                       "PR:0.AU:0.SY:0.NI:2.NS:3FDD.RY:3.TX:300.TY:36.SZ:31></OrvaneWeb>\r\n");
}

// The same comparison is made once with the Tavik location and once with another location.
void TestTemplatePage::tagIsTheFormattedPagesTag_data() {
    QTest::addColumn<QString>("location");
    QTest::newRow("elsewhere") << "elsewhere";
    QTest::newRow("at the Tavik block") << "tavik";
}

// {{tag}} alone is the tag and nothing else, byte for byte the one the formatted page writes for
// the same NV, so that a template or a script may build on it.
void TestTemplatePage::tagIsTheFormattedPagesTag() {
    QFETCH(QString, location);
    const QStringList page = QStringList{"--network", "Harbour Office", "--location", location} + sampleNvs;
    const Run formatted = run(page + QStringList{"--kind", "formatted"}, m_sample);
    QCOMPARE(formatted.exitCode, 0);
    const Run templated = run(page + QStringList{"--template", "site"}, m_sample);
    QCOMPARE(templated.err, QByteArray());
    QCOMPARE(templated.exitCode, 0);
    // For the 4 sample NVs, the split gives 6 pieces: the heading, 4 tags that each end in '\r',
    // and an empty piece after the last newline.
    QByteArrayList tags = templated.out.split('\n');
    QCOMPARE(tags.takeFirst(), "<h1>Harbour Office</h1>\r");
    QCOMPARE(tags.takeLast(), QByteArray());
    QCOMPARE(tags.size(), sampleNvs.size() / 2);
    for (QByteArray tag : tags) {
        // Drops the '\r' that was left by splitting on '\n'.
        tag.chop(1);
        // Exactly two '<' means the opening and closing tag and nothing around them.
        QVERIFY2(tag.startsWith("<OrvaneWeb ") && tag.endsWith("></OrvaneWeb>") && tag.count('<') == 2,
                 tag.constData());
        // With '>' and '<' on either side, the tag must stand alone between other markup on the
        // formatted page, not appear as part of a longer tag.
        QVERIFY2(formatted.out.contains(QByteArray('>' + tag + '<')), tag.constData());
    }
}

// Exit code 2 marks a command line that is refused before any work is done. Exit code 1 marks a
// template that cannot be found, read or parsed. "DIR" stands for the row's temporary directory,
// in both the arguments and the message.
void TestTemplatePage::refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QStringList nv{"--network", "Harbour Office", "--nv", "Building\\Web Gateway\\[All Network Variables]\\nviAlarmText"};
    QTest::newRow("both kinds") << (nv + QStringList{"--kind", "raw", "--template", "responsive"}) << 2
                                << "sketra-page: --kind and --template name two kinds of page; give one of them\nTry 'sketra-page --help' for more information.\n";
    QTest::newRow("listing") << QStringList{"--network", "Harbour Office", "--list-paths", "--template", "minimal"} << 2
                             << "sketra-page: --list-paths takes no --template\nTry 'sketra-page --help' for more information.\n";
    QTest::newRow("unknown name") << (nv + QStringList{"--template", "responsiv"}) << 1
                                  << "sketra-page: no template is named \"responsiv\" (sketra-page templates lists them; a "
                                     "file is given with a \"/\" or as NAME.html)\n";
    QTest::newRow("missing file") << (nv + QStringList{"--template", "DIR/none.html"}) << 1
                                  << "sketra-page: DIR/none.html:1:1: the template cannot be read: No such file or directory\n";
    QTest::newRow("broken template") << (nv + QStringList{"--template", "DIR/broken.html"}) << 1
                                     << "sketra-page: DIR/broken.html:2:5: unknown name \"nmae\" (did you mean \"name\"?)\n";
    QTest::newRow("templates takes no words") << QStringList{"templates", "x"} << 2
                                              << "sketra-page: \"templates\" takes no arguments (see --help)\n";
}

// Nothing is written, to standard output or to the file asked for.
void TestTemplatePage::refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // A fresh directory for each row, so a page.html written by an earlier row cannot hide one
    // written by this row.
    QTemporaryDir dir;
    QFile broken(dir.filePath(QStringLiteral("broken.html")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{{#inputs}}\n<p> {{nmae}}\n{{/inputs}}\n");
    broken.close();
    arguments.replaceInStrings(QStringLiteral("DIR"), dir.path());
    // The "templates" command takes no other words, so only page runs get an --output file to look
    // for afterwards.
    if (arguments.first() != u"templates")
        arguments += QStringList{"--output", dir.filePath(QStringLiteral("page.html"))};
    // Runs of "templates" are given no database, so the "takes no arguments" message comes from
    // "x" alone.
    const Run r = run(arguments, arguments.first() == u"templates" ? QString() : m_sample);
    // The directory path is put into the fetched message, so a row can name the temporary files.
    QCOMPARE(QString::fromUtf8(r.err), message.replace(QStringLiteral("DIR"), dir.path()));
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, QByteArray());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("page.html"))));
}

// A template page holds its tags wherever the template put them: the tags are found all the same,
// an NV renamed since is followed by its address, one retyped by the name in the comment before
// its tag, and --update replaces the changed tags only.
void TestTemplatePage::checkFollowsATemplatePage() {
    // Two versions of the same "Plant" network: the page is made from "before" and then checked
    // against "after".
    const QString before = importFixture(m_dir, golden(QStringLiteral("check-network.json")), QStringLiteral("before.db"));
    const QString after =
        importFixture(m_dir, golden(QStringLiteral("check-network-changed.json")), QStringLiteral("after.db"));
    const Run paths = run({"--network", "Plant", "--list-paths"}, before);
    QCOMPARE(paths.exitCode, 0);
    QStringList arguments{"--network", "Plant", "--template", "responsive"};
    int tags = 0;
    // Uses every path from --list-paths except the empty piece after the last newline and the [All
    // Network Variables] entries. "tags" counts the NVs put on the page.
    for (const QByteArray& path : paths.out.split('\n')) {
        if (!path.isEmpty() && !path.contains("[All Network Variables]")) {
            arguments << QStringLiteral("--nv") << QString::fromUtf8(path);
            ++tags;
        }
    }
    const QString original = m_dir.filePath(QStringLiteral("plant.html"));
    QCOMPARE(run(arguments + QStringList{"--output", original}, before).exitCode, 0);

    const Run same = run({"check", "--database", before, "--network", "Plant", original});
    QCOMPARE(same.err, QByteArray());
    QCOMPARE(same.exitCode, 0);
    // With the database the page was made from, every tag must be ok. The count of tags appears
    // twice in the summary, since %1 is used twice.
    QVERIFY2(same.out.endsWith(QStringLiteral("plant.html: %1 tags: %1 ok, 0 changed, 0 missing, 0 ambiguous\n")
                                   .arg(tags)
                                   .toUtf8()),
             same.out.constData());

    const Run changed = run({"check", "--database", after, "--network", "Plant", "--json", original});
    // Exit code 1 marks a check that found something changed, missing or ambiguous.
    QCOMPARE(changed.exitCode, 1);
    QHash<QString, QJsonObject> byNv; // by the NV found, its path's last name
    int toReplace = 0;
    QString expected;
    QFile file(original);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The page is read as Latin-1 and written back with toLatin1, which gives back each byte
    // unchanged. The expected update is built on this text.
    expected = QString::fromLatin1(file.readAll());
    for (const QJsonValue& tag : QJsonDocument::fromJson(changed.out)[u"tags"].toArray()) {
        // Keyed by the last part of the path: "...\\nvoPower" is stored under "nvoPower".
        byNv.insert(tag[u"path"].toString().section(u'\\', -1), tag.toObject());
        if (tag[u"status"].toString() == u"changed") {
            // Each changed tag's old text on the page is replaced by the tag for today's database.
            // The result must match what --update writes.
            expected.replace(tag[u"tag"].toString(), tag[u"today"].toString());
            ++toReplace;
        }
    }
    QCOMPARE(byNv.value("nvoAlarms")[u"status"].toString(), QStringLiteral("ok"));
    // nvoAlarms is found by its address although it was renamed, so it stays ok.
    QCOMPARE(byNv.value("nvoAlarms")[u"foundBy"].toString(), QStringLiteral("address"));
    QCOMPARE(byNv.value("nvoPower")[u"status"].toString(), QStringLiteral("changed"));
    // nvoPower is found by the name in the comment before its tag and is reported as changed.
    QCOMPARE(byNv.value("nvoPower")[u"foundBy"].toString(), QStringLiteral("name"));
    QCOMPARE(byNv.value("nviMode")[u"status"].toString(), QStringLiteral("ok"));
    // At least one tag must be replaced, or the comparison after --update would only copy the
    // page.
    QVERIFY(toReplace > 0);

    const QString updated = m_dir.filePath(QStringLiteral("plant-today.html"));
    const Run update = run({"check", "--database", after, "--network", "Plant", "--update", updated, original});
    // --update writes the new page but still exits with 1, since the check found changes.
    QCOMPARE(update.exitCode, 1);
    QFile today(updated);
    QVERIFY(today.open(QIODevice::ReadOnly));
    QCOMPARE(today.readAll(), expected.toLatin1());
}

// The shipped templates write each tag's NV name in a comment before it, as a formatted row has
// it in its name cell: a device with a new subnet and node since is found by that name, its tags
// are changed (not missing), and --update gives the page the template makes today.
void TestTemplatePage::checkFindsARenumberedDeviceByTheNameBesideItsTags() {
    QByteArray json = testData(QStringLiteral("../data/sample-network.json"));
    // Matched with its exact indentation in the sample's text. The QVERIFY below makes sure the
    // replace has something to change.
    const QByteArray device = "\"name\": \"Room Controller 101\",\n"
                              "                  \"programId\": \"9F0A1B2C3D4E5F60\",\n"
                              "                  \"subnetId\": 1,\n"
                              "                  \"nodeId\": 10,";
    QVERIFY(json.contains(device));
    // Room Controller 101 moves from subnet 1, node 10 to subnet 2, node 11, with the same name
    // and program ID.
    json.replace(device, QByteArray(device)
                             .replace("\"subnetId\": 1", "\"subnetId\": 2")
                             .replace("\"nodeId\": 10", "\"nodeId\": 11"));
    const QString renumbered = importFixture(m_dir, json, QStringLiteral("renumbered.db"));
    const QStringList page =
        QStringList{"--network", "Harbour Office", "--template", "responsive"} + sampleNvs;
    const QString original = m_dir.filePath(QStringLiteral("harbour.html"));
    QCOMPARE(run(page + QStringList{"--output", original}, m_sample).exitCode, 0);

    // Turns a JSON check of a page against the renumbered database into lines. The first two are
    // standard error and the exit code. Each tag then gives "name status by foundBy" followed by
    // its changes as field=value, for example "...nvoSpaceTemp changed by name SU=2,NO=11".
    const auto outcome = [&](const QString& file) {
        const Run changed =
            run({"check", "--database", renumbered, "--network", "Harbour Office", "--json", file});
        QStringList told{QString::fromUtf8(changed.err), QString::number(changed.exitCode)};
        for (const QJsonValue& tag : QJsonDocument::fromJson(changed.out)[u"tags"].toArray()) {
            QStringList fields;
            for (const QJsonValue& change : tag[u"changes"].toArray())
                fields << change[u"field"].toString() + u'=' + change[u"network"].toString();
            told << QStringLiteral("%1 %2 by %3 %4")
                        .arg(tag[u"name"].toString(), tag[u"status"].toString(), tag[u"foundBy"].toString(),
                             fields.join(u','));
        }
        return told;
    };
    // The two Room Controller NVs are changed, with SU=2 and NO=11, the new subnet and node. The
    // other two NVs are ok and have no changes, which leaves a trailing space.
    QCOMPARE(outcome(original),
             QStringList({"", "1", "Floor 1\\Room Controller 101\\nvoSpaceTemp changed by name SU=2,NO=11",
                          "Building\\Lobby Display\\nvoWelcomeText ok by name ",
                          "Floor 1\\Room Controller 101\\nviSetpoint changed by name SU=2,NO=11",
                          "Building\\Web Gateway\\nviAlarmText ok by name "}));

    // A template that writes the tags without the comment leaves nothing to find the device by.
    const QString bare = m_dir.filePath(QStringLiteral("harbour-bare.html"));
    QCOMPARE(
        run(QStringList{"--network", "Harbour Office", "--template", "site", "--output", bare} + sampleNvs,
            m_sample)
            .exitCode,
        0);
    const QStringList told = outcome(bare);
    QCOMPARE(told.mid(0, 2), QStringList({"", "1"}));
    // The renumbered device's two tags no longer match any address, while the other two devices'
    // tags still do.
    QCOMPARE(told.filter(QStringLiteral(" missing by ")).size(), 2);
    QCOMPARE(told.filter(QStringLiteral(" ok by address ")).size(), 2);

    const QString updated = m_dir.filePath(QStringLiteral("harbour-today.html"));
    QCOMPARE(
        run({"check", "--database", renumbered, "--network", "Harbour Office", "--update", updated, original})
            .exitCode,
        1);
    // The page made today from the renumbered database: the updated file must match it byte for
    // byte, and checking the updated file must then pass.
    const Run today = run(page, renumbered);
    QCOMPARE(today.exitCode, 0);
    QFile file(updated);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), today.out);
    const Run again = run({"check", "--database", renumbered, "--network", "Harbour Office", updated});
    QCOMPARE(again.exitCode, 0);
}

QTEST_GUILESS_MAIN(TestTemplatePage)
#include "tst_templatepage.moc"
