// The Send to Device dialog against vsftpd on 127.0.0.1: remembered devices, the dry run's words,
// the send after a confirmation, a dead device while the window answers, Cancel mid-file, and a
// page whose tags do not check.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <services.h>

#include <sys/stat.h>
#include <unistd.h>

#include "ftpfixture.h"
#include "sendtodevice.h"

namespace {

QStringList listing(const QString& path) {
    return QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A socket that takes connections and never says a word.
struct SilentPort {
    QTcpServer server;
    SilentPort() { server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return server.serverPort(); }
};

template <class W> W* child(const QWidget& parent, const char* name) {
    auto* w = parent.findChild<W*>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

void addDevice(SendToDevice& dialog, const QString& line) {
    child<QLineEdit>(dialog, "txtDevice")->setText(line);
    child<QPushButton>(dialog, "cmdAddDevice")->click();
}

// The results as the command line prints them: "DEVICE FILE: WORD[: REASON]" a file, then
// "DEVICE: SUMMARY".
QStringList shownResults(const SendToDevice& dialog) {
    QStringList lines;
    const auto* tree = child<QTreeWidget>(dialog, "lstResults");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = tree->topLevelItem(i);
        for (int f = 0; f < row->childCount(); ++f)
            lines.append(row->text(0) + u' ' + row->child(f)->text(1) + QStringLiteral(": ") +
                         row->child(f)->text(2));
        lines.append(row->text(0) + QStringLiteral(": ") + row->text(2));
    }
    return lines;
}

const QByteArray pageV1 = "<html><body>v1</body></html>\r\n";
const QByteArray pageV2 = "<html><body>v2, a longer page than the first one</body></html>\r\n";

} // namespace

class TestSendToDevice : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FtpUser m_user;
    FtpServer m_server;
    FtpServer m_slowServer;
    QString m_root;
    QString m_netrc;
    std::unique_ptr<services::TestHooks> m_hooks;

    QString url(const QString& folder, quint16 port = 0) const {
        return QStringLiteral("ftp://%1@127.0.0.1:%2/%3/")
            .arg(m_user.name, QString::number(port ? port : m_server.port()), folder);
    }
    QString folder(const QString& name) {
        const QString path = m_root + u'/' + name;
        QDir().mkpath(path);
        if (::chown(path.toLocal8Bit().constData(), m_user.uid, m_user.gid) != 0)
            qFatal("chown failed");
        return path;
    }
    std::unique_ptr<SendToDevice> dialog(const QByteArray& bytes, int timeout = 20,
                                         const QString& refusal = {}) {
        auto d = std::make_unique<SendToDevice>(
            SendToDevice::Page{QStringLiteral("index.html"), bytes, refusal,
                               refusal.isEmpty() ? QString() : QStringLiteral("line 3: missing nviGone")});
        deploy::ConnectionSettings connection;
        connection.netrcFile = m_netrc;
        connection.timeoutSeconds = timeout;
        d->setConnection(connection);
        d->show();
        return d;
    }
    static bool run(SendToDevice& d, const char* button) {
        QSignalSpy done(&d, &SendToDevice::workDone);
        child<QPushButton>(d, button)->click();
        return done.count() > 0 || done.wait(120000);
    }
    // Where the dialog remembers: the program's name names the file.
    static std::unique_ptr<QSettings> settings() {
        return std::make_unique<QSettings>(QCoreApplication::applicationName(), QString());
    }
    // The remembered devices start empty for each test.
    static void forget() {
        settings()->clear();
        settings()->sync();
    }

private slots:
    void initTestCase() {
        if (geteuid() != 0)
            QSKIP("vsftpd logs users in as root only");
        if (QStandardPaths::findExecutable(QStringLiteral("vsftpd")).isEmpty() &&
            !QFile::exists(QStringLiteral("/usr/sbin/vsftpd")))
            QSKIP("vsftpd is not installed (tools/setup.sh installs it)");
        // The remembered devices go to a settings file of the test's, never the user's.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("Sketra7-sendtodevice-%1").arg(getpid()));
        QVERIFY(m_dir.isValid());
        ::chmod(m_dir.path().toLocal8Bit().constData(), 0755);
        QVERIFY(m_user.create());
        m_root = m_dir.filePath(QStringLiteral("root"));
        folder(QStringLiteral("."));
        m_netrc = m_dir.filePath(QStringLiteral("netrc"));
        QVERIFY(writeFile(m_netrc, "machine 127.0.0.1 login " + m_user.name.toUtf8() + " password " +
                                       m_user.password + '\n'));
        QVERIFY(m_server.start(m_dir.filePath(QStringLiteral("ftp")), m_root));
        QVERIFY(m_slowServer.start(m_dir.filePath(QStringLiteral("slow")), m_root, FtpServer::Tls::None, {},
                                   QStringLiteral("local_max_rate=65536\n")));
    }
    void cleanupTestCase() {
        forget();
        QFile::remove(settings()->fileName());
        m_server.stop();
        m_slowServer.stop();
        m_user.remove();
    }
    void init() {
        forget();
        m_hooks = std::make_unique<services::TestHooks>();
    }
    void cleanup() { m_hooks.reset(); }

    // Devices typed once come back, ticked or not, in the next dialog; a refused line is not kept.
    void rememberedDevices() {
        const QString press = url(QStringLiteral("press")) + QStringLiteral(" name=press budget=262144");
        const QString dryer = url(QStringLiteral("dryer"));
        {
            auto d = dialog(pageV1);
            QCOMPARE(d->deviceLines(), QStringList());
            QVERIFY(!child<QPushButton>(*d, "cmdDryRun")->isEnabled());
            addDevice(*d, press);
            addDevice(*d, QStringLiteral("ftp://web:Secret-1@10.0.0.5/web/"));
            addDevice(*d, QStringLiteral("  ") + dryer + QStringLiteral("   "));
            addDevice(*d, QStringLiteral("ftp://10.0.0.6/web/ budget=lots"));
            QCOMPARE(m_hooks->messages.size(), size_t(2));
            QVERIFY2(m_hooks->messages[0].text.contains(
                         QStringLiteral("\"ftp://web@10.0.0.5/web/\" carries a password")),
                     qPrintable(m_hooks->messages[0].text));
            QVERIFY(!m_hooks->messages[0].text.contains(QStringLiteral("Secret-1")));
            QVERIFY(m_hooks->messages[1].text.contains(
                QStringLiteral("budget= takes a number of bytes, not \"lots\"")));
            // The refused line stays in the field to be put right.
            QCOMPARE(child<QLineEdit>(*d, "txtDevice")->text(),
                     QStringLiteral("ftp://10.0.0.6/web/ budget=lots"));
            QCOMPARE(d->deviceLines(), (QStringList{press, dryer}));
            QCOMPARE(d->chosenLines(), (QStringList{press, dryer}));
            child<QListWidget>(*d, "lstDevices")->item(1)->setCheckState(Qt::Unchecked);
        }
        {
            auto d = dialog(pageV1);
            QCOMPARE(d->deviceLines(), (QStringList{press, dryer}));
            QCOMPARE(d->chosenLines(), QStringList{press});
            child<QListWidget>(*d, "lstDevices")->setCurrentRow(0);
            child<QPushButton>(*d, "cmdRemoveDevice")->click();
        }
        QVERIFY(!settings()
                     ->value(QStringLiteral("SendToDevice/devices"))
                     .toStringList()
                     .join(u' ')
                     .contains(QStringLiteral("Secret")));
        auto d = dialog(pageV1);
        QCOMPARE(d->deviceLines(), QStringList{dryer});
        QCOMPARE(d->chosenLines(), QStringList());
    }

    // The dry run says what would happen and changes nothing; Send asks, and only a yes sends.
    void dryRunThenSend() {
        const QString changed = folder(QStringLiteral("changed"));
        const QString fresh = folder(QStringLiteral("fresh"));
        const QString same = folder(QStringLiteral("same"));
        const QString tiny = folder(QStringLiteral("tiny"));
        QVERIFY(writeFile(changed + QStringLiteral("/index.html"), pageV1));
        QVERIFY(writeFile(same + QStringLiteral("/index.html"), pageV2));
        auto d = dialog(pageV2);
        addDevice(*d, url(QStringLiteral("changed")) + QStringLiteral(" name=changed"));
        addDevice(*d, url(QStringLiteral("fresh")) + QStringLiteral(" name=fresh"));
        addDevice(*d, url(QStringLiteral("same")) + QStringLiteral(" name=same"));
        addDevice(*d, url(QStringLiteral("tiny")) + QStringLiteral(" name=tiny budget=10"));
        QVERIFY(!child<QPushButton>(*d, "cmdSend")->isEnabled());
        const QString tooLarge =
            QStringLiteral("too large: the folder would hold %1 bytes, over its budget of 10")
                .arg(pageV2.size());

        QVERIFY(run(*d, "cmdDryRun"));
        QCOMPARE(shownResults(*d),
                 (QStringList{QStringLiteral("changed index.html: changed"),
                              QStringLiteral("changed: would send (0 new, 1 changed, 0 unchanged)"),
                              QStringLiteral("fresh index.html: new"),
                              QStringLiteral("fresh: would send (1 new, 0 changed, 0 unchanged)"),
                              QStringLiteral("same index.html: unchanged"), QStringLiteral("same: unchanged"),
                              QStringLiteral("tiny index.html: ") + tooLarge,
                              QStringLiteral("tiny: failed: ") + tooLarge}));
        QCOMPARE(child<QLabel>(*d, "lblStatus")->text(),
                 QStringLiteral(
                     "Dry run: nothing was sent. 2 of 4 devices would get the page, 1 unchanged, 1 failed."));
        QCOMPARE(readFile(changed + QStringLiteral("/index.html")), pageV1);
        QCOMPARE(listing(fresh), QStringList());
        QVERIFY(!child<QPushButton>(*d, "cmdSendAnyway")->isVisible());

        // No: nothing goes, and the dry run still stands.
        m_hooks->answers = {services::Answer::No};
        child<QPushButton>(*d, "cmdSend")->click();
        QVERIFY(!d->busy());
        QCOMPARE(m_hooks->messages.back().text,
                 QStringLiteral(
                     "Send \"index.html\" to 4 devices?\n\nThe page each device has now is kept on it as "
                     "index.html.bak."));
        QCOMPARE(listing(fresh), QStringList());

        m_hooks->answers = {services::Answer::Yes};
        QVERIFY(run(*d, "cmdSend"));
        QCOMPARE(shownResults(*d),
                 (QStringList{QStringLiteral("changed index.html: changed"),
                              QStringLiteral("changed: sent (0 new, 1 changed, 0 unchanged)"),
                              QStringLiteral("fresh index.html: new"),
                              QStringLiteral("fresh: sent (1 new, 0 changed, 0 unchanged)"),
                              QStringLiteral("same index.html: unchanged"), QStringLiteral("same: unchanged"),
                              QStringLiteral("tiny index.html: ") + tooLarge,
                              QStringLiteral("tiny: failed: ") + tooLarge}));
        QCOMPARE(readFile(changed + QStringLiteral("/index.html")), pageV2);
        QCOMPARE(readFile(changed + QStringLiteral("/index.html.bak")), pageV1);
        QCOMPARE(listing(fresh), QStringList{QStringLiteral("index.html")});
        QCOMPARE(readFile(fresh + QStringLiteral("/index.html")), pageV2);
        QCOMPARE(listing(same), QStringList{QStringLiteral("index.html")});
        QCOMPARE(listing(tiny), QStringList());
        QCOMPARE(child<QLabel>(*d, "lblStatus")->text(),
                 QStringLiteral("2 of 4 devices sent, 1 unchanged, 1 failed."));
        // Another send needs another look first.
        QVERIFY(!child<QPushButton>(*d, "cmdSend")->isEnabled());
    }

    // A device that never answers fails on its own within the timeout; the window handles its
    // events all the while, and the live device gets the page.
    void deadDeviceWhileTheWindowAnswers() {
        SilentPort dead;
        const QString live = folder(QStringLiteral("live"));
        // Time enough for the live device on a loaded machine; the dead one still ends on its own.
        auto d = dialog(pageV1, 10);
        addDevice(*d, url(QStringLiteral("dead"), dead.port()) + QStringLiteral(" name=dead"));
        addDevice(*d, url(QStringLiteral("live")) + QStringLiteral(" name=live"));
        QVERIFY(run(*d, "cmdDryRun"));
        QVERIFY(shownResults(*d).contains(
            QStringLiteral("dead: failed: index.html: no answer within 10 s (--timeout)")));

        m_hooks->answers = {services::Answer::Yes};
        QSignalSpy done(d.get(), &SendToDevice::workDone);
        child<QPushButton>(*d, "cmdSend")->click();
        QVERIFY(d->busy());
        int answeredWhileBusy = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { answeredWhileBusy += d->busy(); });
        tick.start(10);
        QVERIFY(done.wait(120000));
        QVERIFY(answeredWhileBusy > 0);
        const QStringList shown = shownResults(*d);
        QVERIFY2(shown.contains(QStringLiteral("dead index.html: failed: no answer within 10 s (--timeout)")),
                 qPrintable(shown.join(u'\n')));
        QVERIFY2(shown.contains(QStringLiteral("live: sent (1 new, 0 changed, 0 unchanged)")),
                 qPrintable(shown.join(u'\n')));
        QCOMPARE(readFile(live + QStringLiteral("/index.html")), pageV1);
        QCOMPARE(child<QLabel>(*d, "lblStatus")->text(),
                 QStringLiteral("1 of 2 devices sent, 0 unchanged, 1 failed."));
    }

    // Cancel mid-file: the upload stops, its temporary file is removed, the old page stays.
    void cancelLeavesNoTemporaryFile() {
        const QString site = folder(QStringLiteral("cancelled"));
        QVERIFY(writeFile(site + QStringLiteral("/index.html"), pageV1));
        QByteArray big = pageV2;
        while (big.size() < 8 * 1024 * 1024)
            big += "<p>" + QByteArray::number(big.size()) + "</p>\r\n";
        auto d = dialog(big, 600);
        addDevice(*d, url(QStringLiteral("cancelled"), m_slowServer.port()) + QStringLiteral(" name=slow"));
        QVERIFY(run(*d, "cmdDryRun"));
        m_hooks->answers = {services::Answer::Yes};
        QSignalSpy done(d.get(), &SendToDevice::workDone);
        child<QPushButton>(*d, "cmdSend")->click();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(site + QStringLiteral("/.index.html.sketra-tmp")).size() > 0,
                                 60000);
        QVERIFY(d->busy());
        QVERIFY(child<QPushButton>(*d, "cmdCancel")->isEnabled());
        QVERIFY(!child<QPushButton>(*d, "cmdClose")->isEnabled());
        child<QPushButton>(*d, "cmdCancel")->click();
        QVERIFY(done.wait(120000));
        QCOMPARE(shownResults(*d),
                 (QStringList{
                     QStringLiteral("slow index.html: failed: cancelled, the device's page is unchanged"),
                     QStringLiteral("slow: failed: index.html: cancelled, the device's page is unchanged")}));
        QVERIFY(child<QLabel>(*d, "lblStatus")->text().startsWith(QStringLiteral("Cancelled. ")));
        QCOMPARE(listing(site), QStringList{QStringLiteral("index.html")});
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), pageV1);
    }

    // A page whose tags do not check: the dry run shows why, and only then is it offered to be sent
    // anyway.
    void failedCheckOffersSendAnyway() {
        const QString site = folder(QStringLiteral("unchecked"));
        const QString refusal =
            QStringLiteral("1 of 4 tags do not check against the network \"Harbour Office\".");
        auto d = dialog(pageV1, 20, refusal);
        addDevice(*d, url(QStringLiteral("unchecked")) + QStringLiteral(" name=unchecked"));
        auto* anyway = child<QPushButton>(*d, "cmdSendAnyway");
        QVERIFY(!anyway->isVisible());
        QVERIFY(run(*d, "cmdDryRun"));
        QCOMPARE(shownResults(*d),
                 (QStringList{QStringLiteral("unchecked index.html: failed: ") + refusal,
                              QStringLiteral("unchecked: failed: index.html: ") + refusal}));
        QVERIFY(!child<QPushButton>(*d, "cmdSend")->isEnabled());
        auto* check = child<QPlainTextEdit>(*d, "txtCheck");
        QVERIFY(check->isVisible());
        QCOMPARE(check->toPlainText(), refusal + QStringLiteral("\n\nline 3: missing nviGone"));
        QVERIFY(anyway->isVisible() && anyway->isEnabled());

        m_hooks->answers = {services::Answer::Yes};
        QVERIFY(run(*d, "cmdSendAnyway"));
        QVERIFY(m_hooks->messages.back().text.endsWith(
            QStringLiteral("Send \"index.html\" to 1 device anyway?")));
        QCOMPARE(shownResults(*d).last(), QStringLiteral("unchecked: sent (1 new, 0 changed, 0 unchanged)"));
        QCOMPARE(readFile(site + QStringLiteral("/index.html")), pageV1);
    }
};

QTEST_MAIN(TestSendToDevice)
#include "tst_sendtodevice.moc"
