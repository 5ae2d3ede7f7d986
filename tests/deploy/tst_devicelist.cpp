// Device URLs and devices files: what is taken, and what is refused and how it is said.

#include <QTest>

#include "devicelist.h"

using namespace deploy;

class TestDeviceList : public QObject {
    Q_OBJECT
private slots:
    void urls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("sent");  // empty: refused
        QTest::addColumn<QString>("shown"); // or the refusal's words
        QTest::newRow("plain") << "ftp://10.0.0.5/web/" << "ftp://10.0.0.5/web/" << "ftp://10.0.0.5/web/";
        QTest::newRow("folder without slash")
            << "ftp://web@10.0.0.5:2121/web" << "ftp://web@10.0.0.5:2121/web/" << "ftp://web@10.0.0.5:2121/web/";
        QTest::newRow("explicit tls") << "ftpes://web@host/" << "ftp://web@host/" << "ftpes://web@host/";
        QTest::newRow("implicit tls") << "FTPS://host/a/" << "ftps://host/a/" << "ftps://host/a/";
        QTest::newRow("password") << "ftp://web:s3cret-word@10.0.0.5/web/" << ""
                                  << "\"ftp://web@10.0.0.5/web/\" carries a password";
        QTest::newRow("password with slash") << "ftp://web:s3cret/word@10.0.0.5/web/" << ""
                                             << "\"ftp://web@10.0.0.5/web/\"";
        QTest::newRow("password with at") << "ftp://web:s3cret@x@10.0.0.5/web/" << ""
                                          << "\"ftp://web@10.0.0.5/web/\"";
        QTest::newRow("empty password") << "ftp://web:@10.0.0.5/" << "" << "carries a password";
        QTest::newRow("unknown scheme") << "gopher://host/" << "" << "unknown scheme \"gopher\"";
        QTest::newRow("file scheme") << "file:///tmp/" << "" << "unknown scheme \"file\"";
        QTest::newRow("no scheme") << "10.0.0.5/web/" << "" << "is not a device URL";
        QTest::newRow("query") << "http://host/dav/?x=1" << "" << "no ?query";
    }
    void urls() {
        QFETCH(QString, url);
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        const ParsedDevice parsed = parseDeviceUrl(url);
        if (sent.isEmpty()) {
            QVERIFY(!parsed.device);
            QVERIFY2(parsed.error.contains(shown), qPrintable(parsed.error));
            QVERIFY(!parsed.error.contains(QStringLiteral("s3cret")));
            return;
        }
        QVERIFY2(parsed.device, qPrintable(parsed.error));
        QCOMPARE(parsed.device->url, sent);
        QCOMPARE(parsed.device->shown, shown);
        QCOMPARE(parsed.device->label(), shown);
    }

    void devicesFile() {
        const ParsedDevices parsed = parseDevicesFile("# the press hall\n"
                                                      "\n"
                                                      "ftp://web@10.0.0.5/web/ name=press-1 budget=65536\r\n"
                                                      "   \t\n"
                                                      "  ftpes://10.0.0.6/web/\tname=press-2\n"
                                                      "ftp://10.0.0.7/");
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QCOMPARE(parsed.devices.size(), size_t(3));
        QCOMPARE(parsed.devices[0].label(), QStringLiteral("press-1"));
        QCOMPARE(parsed.devices[0].budget, std::optional<qint64>(65536));
        QCOMPARE(parsed.devices[0].line, 3);
        QCOMPARE(parsed.devices[1].name, QStringLiteral("press-2"));
        QVERIFY(!parsed.devices[1].budget);
        QCOMPARE(parsed.devices[2].label(), QStringLiteral("ftp://10.0.0.7/"));
    }

    void devicesFileRefusals_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown word") << QByteArray("ftp://a/\n\nftp://b/ size=3\n") << "line 3: \"size=3\" is not";
        QTest::newRow("budget words") << QByteArray("ftp://a/ budget=64k\n") << "line 1: budget= takes a number";
        QTest::newRow("negative budget") << QByteArray("ftp://a/ budget=-1\n") << "line 1: budget=";
        QTest::newRow("two names") << QByteArray("# x\nftp://a/ name=a name=b\n") << "line 2: name= given twice";
        QTest::newRow("empty name") << QByteArray("ftp://a/ name=\n") << "line 1: name= needs a name";
        QTest::newRow("password") << QByteArray("ftp://a/\nftp://u:pw-here@b/\n") << "line 2: \"ftp://u@b/\" carries";
        QTest::newRow("not a url") << QByteArray("press-1 ftp://a/\n") << "line 1: \"press-1\" is not a device URL";
        QTest::newRow("nothing") << QByteArray("# only comments\n\n") << "names no device";
    }
    void devicesFileRefusals() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const ParsedDevices parsed = parseDevicesFile(text);
        QVERIFY(parsed.devices.empty());
        QVERIFY2(parsed.error.startsWith(error) || parsed.error.contains(error), qPrintable(parsed.error));
        QVERIFY(!parsed.error.contains(QStringLiteral("pw-here")));
    }
};

QTEST_APPLESS_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
