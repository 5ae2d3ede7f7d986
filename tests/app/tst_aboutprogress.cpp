// The About box's see-saw and its closing click; the progress window's caption and pointer.

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "fprogress.h"
#include "frmabout.h"
#include "services.h"
#include "twips.h"

class TestAboutProgress : public QObject {
    Q_OBJECT
private slots:
    void seeSawSwingsBetweenBounds();
    void clickAnywhereCloses_data();
    void clickAnywhereCloses();
    void progressWindowCaptionAndPointer();
    void labelsFit();
};

void TestAboutProgress::seeSawSwingsBetweenBounds() {
    frmAbout about;
    // The timer is stopped so that only the test's own tick() calls move the see-saw.
    about.findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
    QCOMPARE(about.line1Y1(), 1800);
    QVERIFY(about.leftEndMovingDown());

    // 25 ticks raise the left end from 1800 to 2050, 10 per tick, while the pictures move 250 in
    // opposite directions; reaching that bound turns the left end back.
    for (int i = 0; i < 25; ++i)
        about.tick();
    QCOMPARE(about.line1Y1(), 2050);
    QCOMPARE(about.line1Y2(), 1550);
    QCOMPARE(about.leftPictureTop(), 1080 + 250);
    QCOMPARE(about.rightPictureTop(), 1080 - 250);
    QVERIFY(!about.leftEndMovingDown());

    // 50 ticks of 10 carry it across the whole 500 range to the other bound, where it turns down
    // again.
    for (int i = 0; i < 50; ++i)
        about.tick();
    QCOMPARE(about.line1Y1(), 1550);
    QCOMPARE(about.line1Y2(), 2050);
    QVERIFY(about.leftEndMovingDown());

    // Many swings later it stays within the same bounds, the two ends always opposite.
    int low = 1800, high = 1800;
    for (int i = 0; i < 1000; ++i) {
        about.tick();
        low = std::min(low, about.line1Y1());
        high = std::max(high, about.line1Y1());
        // A sum of 3600 means each end sits as far from 1800 as the other, on the opposite side.
        QCOMPARE(about.line1Y1() + about.line1Y2(), 3600);
    }
    QCOMPARE(low, 1550);
    QCOMPARE(high, 2050);
    // The riders follow their ends in pixels too.
    QCOMPARE(about.findChild<QWidget*>(QStringLiteral("picLeftE2"))->y(),
             twips::toPixelsY(about.leftPictureTop()));
}

void TestAboutProgress::clickAnywhereCloses_data() {
    QTest::addColumn<QString>("target");
    // The empty name stands for the window itself and is given the row label "window".
    for (const char* name : {"", "Frame1", "Label1", "Label2", "picLeftE", "picRightE"})
        QTest::newRow(*name ? name : "window") << QString::fromLatin1(name);
}

void TestAboutProgress::clickAnywhereCloses() {
    QFETCH(QString, target);
    QPointer<frmAbout> about = new frmAbout;
    about->show();
    QWidget* clicked = target.isEmpty() ? about.data() : about->findChild<QWidget*>(target);
    QVERIFY(clicked);
    // The click lands two pixels in from the target's top-left corner, inside that widget.
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(2, 2));
    // The box unloads itself.
    QTRY_VERIFY(about.isNull());
}

void TestAboutProgress::progressWindowCaptionAndPointer() {
    services::TestHooks hooks;
    QVERIFY(!services::busyPointerShown());
    {
        // The scope ends the progress window's life, and the busy pointer must go with it.
        fProgress progress;
        QCOMPARE(progress.windowTitle(), QStringLiteral("Kalvex Orvane Sketra Utility"));
        QCOMPARE(progress.status()->objectName(), QStringLiteral("Status"));
        QVERIFY(services::busyPointerShown());
    }
    QVERIFY(!services::busyPointerShown());
}

void TestAboutProgress::labelsFit() {
    frmAbout about;
    fProgress progress;
    for (const QWidget* window :
         {static_cast<const QWidget*>(&about), static_cast<const QWidget*>(&progress)}) {
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            // Labels without text are skipped; every other label's preferred width must fit its
            // actual width, and the message names any label that fails.
            if (!label->text().isEmpty())
                QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
        }
    }
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Kalvex Orvane Sketra Utility"));
    QVERIFY(about.findChild<QLabel*>(QStringLiteral("Label2"))
                ->text()
                .endsWith(QStringLiteral("Version 7.0.002")));
}

QTEST_MAIN(TestAboutProgress)
#include "tst_aboutprogress.moc"
