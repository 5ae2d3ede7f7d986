// sketra-page check, run as its own process: pages generated from a network are checked against
// that network and against the same network after devices and NVs changed, and --update replaces
// exactly the tags that changed.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include "fixturenetwork.h"

namespace {

// Result of one sketra-page run; exitCode stays -1 when the process crashed or was killed, so a
// crash never passes for a real status.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the built binary from SKETRA_BIN_DIR with the given arguments and waits up to 60 seconds;
// a hang aborts the whole test binary through qFatal instead of failing one row.
Run runPage(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(SKETRA_BIN_DIR "/sketra-page"), arguments);
    if (!process.waitForFinished(60000))
        qFatal("sketra-page did not finish");
    // Output is read only after the process has ended, so both streams hold everything it wrote.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Gives an empty array when the file cannot be opened, so a missing page shows up as a content
// mismatch rather than an error.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report's entries by the NV name the page shows beside each tag (its last segment).
QHash<QString, QJsonObject> entriesByName(const QByteArray& json) {
    QHash<QString, QJsonObject> entries;
    const QJsonArray tags = QJsonDocument::fromJson(json).object().value(u"tags").toArray();
    for (const QJsonValue& tag : tags)
        entries.insert(tag[u"name"].toString().section(u'\\', -1), tag.toObject());
    return entries;
}

// Flattens an entry's changes into "FIELD page>network" items joined by ", ", e.g. two changes
// give "TY 27>29, SZ 2>4"; an entry without changes gives an empty string.
QString changesText(const QJsonObject& entry) {
    QStringList changes;
    for (const QJsonValue& c : entry[u"changes"].toArray())
        changes << c[u"field"].toString() + u' ' + c[u"page"].toString() + u'>' + c[u"network"].toString();
    return changes.join(u", ");
}

} // namespace

// QtTest runs initTestCase first and then the slots in declaration order; every later slot relies
// on the pages and databases that initTestCase leaves in m_dir.
class TestPageCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void samePageSameNetwork_data();
    void samePageSameNetwork();
    void changedNetwork_data();
    void changedNetwork();
    void renamedNvSaysSo_data();
    void renamedNvSaysSo();
    void updateReplacesOnlyChangedTags();
    void letterCaseOfTheTagCounts();
    void refusals_data();
    void refusals();
    void closedPipeEndsQuietly();
    void helpNamesTheCommands();

private:
    // Every page, database and scratch file lives in the temporary directory, which is removed
    // when the test object is destroyed.
    QString page(const QString& name) const { return m_dir.filePath(name); }
    // Prefixes "check --database DB --network Plant", so callers pass only the extra options and
    // the page.
    Run check(const QString& database, const QStringList& arguments) const {
        return runPage(QStringList{QStringLiteral("check"), QStringLiteral("--database"), database,
                                   QStringLiteral("--network"), QStringLiteral("Plant")} +
                       arguments);
    }

    QTemporaryDir m_dir;
    QString m_before;
    QString m_after;
};

// m_before and m_after are two imports of the same network, the second with devices and NVs
// changed; pages are always generated from m_before.
void TestPageCheck::initTestCase() {
    m_before = importFixture(m_dir, webpageTestData(QStringLiteral("check-network.json")),
                             QStringLiteral("before.db"));
    m_after = importFixture(m_dir, webpageTestData(QStringLiteral("check-network-changed.json")),
                            QStringLiteral("after.db"));

    // One page of each kind from the network as it was.
    for (const QString& location : {QStringLiteral("elsewhere"), QStringLiteral("tavik")}) {
        // --list-paths prints one NV path per line for the location; exit status 0 is required
        // before those lines are trusted.
        const Run paths =
            runPage({"--database", m_before, "--network", "Plant", "--list-paths", "--location", location});
        QCOMPARE(paths.exitCode, 0);
        QStringList arguments{"--database", m_before, "--network", "Plant", "--location", location};
        for (const QByteArray& path : paths.out.split('\n')) {
            // Skips the empty piece after the trailing newline and the aggregate "[All Network
            // Variables]" entry, so each NV is passed once as its own --nv.
            if (!path.isEmpty() && !path.contains("[All Network Variables]"))
                arguments << QStringLiteral("--nv") << QString::fromUtf8(path);
        }
        // Each location yields a formatted and a raw page named "<location>-<kind>.html", e.g.
        // "tavik-raw.html".
        for (const QString& kind : {QStringLiteral("formatted"), QStringLiteral("raw")}) {
            const Run made = runPage(
                arguments + QStringList{"--kind", kind, "--output", page(location + u'-' + kind + u".html")});
            QVERIFY2(made.exitCode == 0, made.err.constData());
        }
    }
    // The same page as an editor that writes LF line ends leaves it.
    QFile lf(page(QStringLiteral("elsewhere-formatted-lf.html")));
    QVERIFY(lf.open(QIODevice::WriteOnly));
    // Turning every CRLF into LF gives a copy that must check exactly like the original; the file
    // is flushed when lf goes out of scope.
    lf.write(readAll(page(QStringLiteral("elsewhere-formatted.html"))).replace("\r\n", "\n"));
}

void TestPageCheck::samePageSameNetwork_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tags");
    // The tag column is the number of tags generated for that location: 8 for elsewhere, 2 for
    // tavik.
    QTest::newRow("elsewhere formatted") << "elsewhere-formatted.html" << 8;
    QTest::newRow("elsewhere raw") << "elsewhere-raw.html" << 8;
    QTest::newRow("tavik formatted") << "tavik-formatted.html" << 2;
    QTest::newRow("tavik raw") << "tavik-raw.html" << 2;
    QTest::newRow("LF line ends") << "elsewhere-formatted-lf.html" << 8;
}

void TestPageCheck::samePageSameNetwork() {
    QFETCH(QString, file);
    QFETCH(int, tags);
    const Run r = check(m_before, {page(file)});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    // One report line per tag plus one summary line, so 8 tags give 9 lines after trimming the
    // final newline.
    QCOMPARE(lines.size(), tags + 1);
    QCOMPARE(
        lines.last(),
        QStringLiteral("%1: %2 tags: %2 ok, 0 changed, 0 missing, 0 ambiguous").arg(file).arg(tags).toUtf8());
    QVERIFY(lines.first().startsWith("line "));
    // Every tag is found by the name the page shows beside it.
    const QJsonArray entries =
        QJsonDocument::fromJson(check(m_before, {"--json", page(file)}).out)[u"tags"].toArray();
    QCOMPARE(entries.size(), tags);
    for (const QJsonValue& entry : entries) {
        QCOMPARE(entry[u"status"].toString(), QStringLiteral("ok"));
        QCOMPARE(entry[u"foundBy"].toString(), QStringLiteral("name"));
        // For an unchanged network, today's tag text equals the tag on the page.
        QCOMPARE(entry[u"today"].toString(), entry[u"tag"].toString());
    }
}

void TestPageCheck::changedNetwork_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("nv");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("foundBy");
    QTest::addColumn<QString>("changes"); // "FIELD page>network", ...
    QTest::addColumn<QStringList>("candidates");

    for (const QString& kind : {QStringLiteral("formatted"), QStringLiteral("raw")}) {
        const QString file = u"elsewhere-" + kind + u".html";
        // Names the row "<kind> <what>" and streams the file column; returning the QTestData
        // reference lets each call site append the remaining five columns.
        auto row = [&](const char* what) -> QTestData& {
            return QTest::addRow("%s %s", qPrintable(kind), what) << file;
        };
        row("device renumbered") << "nviSetpoint"
                                 << "changed"
                                 << "name"
                                 << "NO 12>14" << QStringList();
        row("device renumbered, output") << "nvoTemp"
                                         << "changed"
                                         << "name"
                                         << "NO 12>14" << QStringList();
        row("NV re-indexed") << "nvoEnergy"
                             << "changed"
                             << "name"
                             << "NI 2>5" << QStringList();
        row("type changed") << "nvoPower"
                            << "changed"
                            << "name"
                            << "TY 27>29, SZ 2>4" << QStringList();
        // A missing tag has no foundBy, no changes and no candidates.
        row("device removed") << "nvoGone"
                              << "missing"
                              << ""
                              << "" << QStringList();
        // Both candidates are listed in the order the report gives them, and the comparison
        // depends on that order.
        row("device renamed, two at its address")
            << "nvoSpeed"
            << "ambiguous"
            << ""
            << "" << QStringList{"Hall\\Pump A\\nvoSpeed", "Hall\\Pump B\\nvoSpeed"};
        // The address still leads to the renamed NV, and an elsewhere tag does not hold the name.
        row("NV renamed") << "nvoAlarm"
                          << "ok"
                          << "address"
                          << "" << QStringList();
        row("unchanged") << "nviMode"
                         << "ok"
                         << "name"
                         << "" << QStringList();
    }
    // On tavik pages the renamed NV is reported missing, with the renamed NV only offered as a
    // candidate, unlike the elsewhere rows where its address still finds it.
    for (const QString& kind : {QStringLiteral("formatted"), QStringLiteral("raw")}) {
        const QString file = u"tavik-" + kind + u".html";
        QTest::addRow("tavik %s NV renamed", qPrintable(kind)) << file << "nvoAlarm"
                                                               << "missing"
                                                               << ""
                                                               << "" << QStringList{"Hall\\Panel\\nvoAlarms"};
        QTest::addRow("tavik %s unchanged", qPrintable(kind)) << file << "nviMode"
                                                              << "ok"
                                                              << "name"
                                                              << "" << QStringList();
    }
}

void TestPageCheck::changedNetwork() {
    QFETCH(QString, file);
    QFETCH(QString, nv);
    QFETCH(QString, status);
    QFETCH(QString, foundBy);
    QFETCH(QString, changes);
    QFETCH(QStringList, candidates);

    const Run r = check(m_after, {"--json", page(file)});
    // Every row expects status 1, because each page as a whole holds changed tags against m_after.
    QCOMPARE(r.exitCode, 1);
    const QHash<QString, QJsonObject> entries = entriesByName(r.out);
    QVERIFY2(entries.contains(nv), r.out.constData());
    const QJsonObject entry = entries.value(nv);
    QCOMPARE(entry[u"status"].toString(), status);
    QCOMPARE(entry[u"foundBy"].toString(), foundBy);
    QCOMPARE(changesText(entry), changes);
    // Candidates are compared only for missing and ambiguous entries; for the others the field is
    // not checked.
    if (status == u"missing" || status == u"ambiguous")
        QCOMPARE(entry[u"candidates"].toVariant().toStringList(), candidates);
    // For a changed tag, a raw page is generated for its path from m_after to show that "today" is
    // the tag the generator writes now.
    if (status == u"changed") {
        // Today's tag is the one the generator writes now for that NV.
        const QString path = entry[u"path"].toString();
        const Run today =
            runPage({"--database", m_after, "--network", "Plant", "--kind", "raw", "--nv", path});
        QVERIFY(today.out.contains(entry[u"today"].toString().toLatin1()));
    }
}

void TestPageCheck::renamedNvSaysSo_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("oldName"); // as the page shows it
    // The formatted page shows the full path beside the tag and the raw page only the NV name, and
    // renamedFrom carries it as shown.
    QTest::newRow("formatted") << "elsewhere-formatted.html" << "Hall\\Panel\\nvoAlarm";
    QTest::newRow("raw") << "elsewhere-raw.html" << "nvoAlarm";
}

void TestPageCheck::renamedNvSaysSo() {
    QFETCH(QString, file);
    QFETCH(QString, oldName);
    // The tag's address leads to the NV, which has a new name since the page was made.
    const QJsonObject entry = entriesByName(check(m_after, {"--json", page(file)}).out).value("nvoAlarm");
    QCOMPARE(entry[u"status"].toString(), QStringLiteral("ok"));
    QCOMPARE(entry[u"renamedFrom"].toString(), oldName);
    const QString path = entry[u"path"].toString();
    QVERIFY(path.endsWith(u"\\nvoAlarms"));
    const Run r = check(m_after, {page(file)});
    // %1 is the entry's line number; .arg(path, oldName) fills %2 with the new path ending in
    // "\\nvoAlarms" and %3 with the old name.
    const QByteArray line = QStringLiteral("line %1: ok %2, renamed from \"%3\"\n")
                                .arg(entry[u"line"].toInt())
                                .arg(path, oldName)
                                .toUtf8();
    QVERIFY2(r.out.contains(line), r.out.constData());
    // A tag found by the name it shows is not renamed.
    for (const QJsonValue& tag : QJsonDocument::fromJson(check(m_before, {"--json", page(file)}).out)[u"tags"].toArray())
        QVERIFY(!tag.toObject().contains(u"renamedFrom"));
}

void TestPageCheck::updateReplacesOnlyChangedTags() {
    const QString original = page(QStringLiteral("elsewhere-formatted.html"));
    const QString updated = page(QStringLiteral("updated.html"));
    // --update writes the replaced copy to updated.html and leaves original as it is; status 1
    // still reports that changes were found.
    const Run r = check(m_after, {"--update", updated, original});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(
        r.out.contains(QByteArray(updated.toUtf8() + ": 4 changed tags replaced; left as they are: line ")),
        r.out.constData());

    // Byte for byte the original, with today's tag in place of each changed one.
    QString expected = QString::fromLatin1(readAll(original));
    const QJsonArray tags =
        QJsonDocument::fromJson(check(m_after, {"--json", original}).out)[u"tags"].toArray();
    int replaced = 0;
    for (const QJsonValue& tag : tags) {
        if (tag[u"status"].toString() == u"changed") {
            // Every occurrence of the old tag text is replaced, just as the expected copy must
            // look after the update.
            expected.replace(tag[u"tag"].toString(), tag[u"today"].toString());
            ++replaced;
        }
    }
    // The four changed tags are those of nviSetpoint, nvoTemp, nvoEnergy and nvoPower, following
    // changedNetwork_data.
    QCOMPARE(replaced, 4);
    QCOMPARE(readAll(updated), expected.toLatin1());

    // Checked again, the replaced tags are ok and the others are as they were.
    const QHash<QString, QJsonObject> after = entriesByName(check(m_after, {"--json", updated}).out);
    // nviMode and nvoAlarm were ok before the update and must stay ok, alongside the four that
    // were replaced.
    for (const QString& nv :
         {QStringLiteral("nviSetpoint"), QStringLiteral("nvoTemp"), QStringLiteral("nvoEnergy"),
          QStringLiteral("nvoPower"), QStringLiteral("nviMode"), QStringLiteral("nvoAlarm")})
        QCOMPARE(after.value(nv)[u"status"].toString(), QStringLiteral("ok"));
    // --update leaves missing and ambiguous tags in place, so they report as before.
    QCOMPARE(after.value(QStringLiteral("nvoGone"))[u"status"].toString(), QStringLiteral("missing"));
    QCOMPARE(after.value(QStringLiteral("nvoSpeed"))[u"status"].toString(), QStringLiteral("ambiguous"));
}

void TestPageCheck::letterCaseOfTheTagCounts() {
    // Read back as the device reads it, but not the tag the generator writes: changed, and
    // --update writes it as it was made.
    const QByteArray original = readAll(page(QStringLiteral("elsewhere-raw.html")));
    QByteArray lowered = original;
    // Only the first occurrence is lowered; 10 is the length of "<OrvaneWeb".
    const qsizetype at = lowered.indexOf("<OrvaneWeb");
    lowered.replace(at, 10, "<orvaneweb");
    QFile file(page(QStringLiteral("lowered.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lowered);
    file.close();

    // Checked against m_before, so the only difference between page and network is the lowered
    // text of the first tag.
    const Run r = check(m_before, {"--json", "--update", page(QStringLiteral("restored.html")), file.fileName()});
    QCOMPARE(r.exitCode, 1);
    const QJsonArray tags = QJsonDocument::fromJson(r.out)[u"tags"].toArray();
    QCOMPARE(tags.first()[u"status"].toString(), QStringLiteral("changed"));
    // The change is reported under the field "text" as the page's tag text, then ">", then today's
    // tag text.
    QCOMPARE(changesText(tags.first().toObject()),
             QStringLiteral("text %1>%2").arg(tags.first()[u"tag"].toString(), tags.first()[u"today"].toString()));
    for (qsizetype i = 1; i < tags.size(); ++i)
        QCOMPARE(tags.at(i)[u"status"].toString(), QStringLiteral("ok"));
    // The restored copy matches the generated page byte for byte, so the update wrote back the
    // original letter case.
    QCOMPARE(readAll(page(QStringLiteral("restored.html"))), original);
}

void TestPageCheck::refusals_data() {
    QTest::addColumn<QStringList>("arguments"); // after "check"; PAGE stands for a page with tags
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    // Status 2 marks wrong usage; status 1 marks a run that could not read a page or network.
    QTest::newRow("no network") << QStringList{"PAGE"} << 2 << "--network is required";
    QTest::newRow("no page") << QStringList{"--network", "Plant"} << 2 << "check takes one page";
    QTest::newRow("two pages") << QStringList{"--network", "Plant", "PAGE", "PAGE"} << 2
                               << "check takes one page";
    QTest::newRow("unknown option") << QStringList{"--network", "Plant", "--fix", "PAGE"} << 2
                                    << "Unknown option 'fix'";
    QTest::newRow("unreadable page") << QStringList{"--network", "Plant", "NOPAGE"} << 1 << "cannot read";
    QTest::newRow("page without tags")
        << QStringList{"--network", "Plant", "EMPTY"} << 1 << "holds no <OrvaneWeb> tag";
    QTest::newRow("unknown network") << QStringList{"--network", "Nowhere", "PAGE"} << 1 << "Nowhere";
    QTest::newRow("endless page") << QStringList{"--network", "Plant", "/dev/zero"} << 1
                                  << "\"/dev/zero\" is larger than 64 MiB, the most read for a page";
}

void TestPageCheck::refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QFile empty(page(QStringLiteral("empty.html")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    // A page that holds only a form placeholder and no <OrvaneWeb> tag, written anew before each
    // row.
    empty.write("<HTML>\r\n<FORM><ORVANEWEB_URL></FORM>\r\n</HTML>");
    empty.close();
    // NOPAGE is replaced before PAGE, since replacing the substring "PAGE" first would turn
    // "NOPAGE" into "NO" followed by a path.
    arguments.replaceInStrings(QStringLiteral("NOPAGE"), page(QStringLiteral("no-such.html")));
    arguments.replaceInStrings(QStringLiteral("EMPTY"), empty.fileName());
    arguments.replaceInStrings(QStringLiteral("PAGE"), page(QStringLiteral("elsewhere-raw.html")));

    // runPage is called directly instead of check(), so a row can leave --network out or name
    // another network.
    const Run r =
        runPage(QStringList{QStringLiteral("check"), QStringLiteral("--database"), m_before} + arguments);
    QCOMPARE(r.exitCode, exitCode);
    // A refused run writes nothing to standard output; the cause is expected on standard error.
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.contains(error.toUtf8()), r.err.constData());
}

void TestPageCheck::closedPipeEndsQuietly() {
    // The copy goes into a pipe whose reader leaves after one byte; the page is larger than a
    // pipe holds, so the write meets the closed pipe whenever the reader leaves.
    QByteArray big = readAll(page(QStringLiteral("elsewhere-raw.html")));
    // The 512 KiB comment before </HTML> makes the copy larger than a pipe's buffer, so some write
    // must block and then fail once head has left.
    big.replace(QByteArray("</HTML>"), QByteArray("<!--" + QByteArray(512 * 1024, '-') + "-->\r\n</HTML>"));
    QFile file(page(QStringLiteral("big.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(big);
    file.close();

    QProcess shell;
    // $0 is the sketra-page binary and $@ its arguments; head -c1 reads one byte and exits, and
    // PIPESTATUS[0] returns sketra-page's status, not head's.
    shell.start(QStringLiteral("bash"),
                {"-c", "\"$0\" \"$@\" | head -c1 >/dev/null; exit ${PIPESTATUS[0]}", SKETRA_BIN_DIR "/sketra-page",
                 "check", "--database", m_before, "--network", "Plant", "--update", "/dev/stdout",
                 file.fileName()});
    QVERIFY(shell.waitForFinished(60000));
    // A reader that went away ends the program quietly, as by the broken-pipe signal.
    QCOMPARE(shell.readAllStandardError(), QByteArray());
    // 141 is the shell's 128 plus signal 13, SIGPIPE: the process was ended by the signal rather
    // than exiting with an error message.
    QCOMPARE(shell.exitCode(), 141);
}

void TestPageCheck::helpNamesTheCommands() {
    const Run overview = runPage({QStringLiteral("--help")});
    QCOMPARE(overview.exitCode, 0);
    // The top-level help must show the usage line of both commands.
    QVERIFY2(overview.out.contains("sketra-page check [--database FILE | --server CONNINFO] --network NAME") &&
                 overview.out.contains("sketra-page serve [PAGE.html | FOLDER]"),
             overview.out.constData());
    for (const char* command : {"check", "serve"}) {
        const Run r = runPage({QLatin1String(command), QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        // Each command's own help starts with its usage line and exits with status 0.
        QVERIFY2(r.out.startsWith(
                     QByteArray("Usage: sketra-page " + QByteArray(command) + " [options] PAGE.html")),
                 r.out.constData());
    }
}

// Builds a main that creates a QCoreApplication without a GUI and runs every slot of
// TestPageCheck.
QTEST_GUILESS_MAIN(TestPageCheck)
#include "tst_pagecheck.moc"
