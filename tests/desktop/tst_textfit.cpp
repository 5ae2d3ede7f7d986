// A window placed by hand grows by one factor where a caption does not fit, and not at all where
// every caption does; controls off the window or inside a layout do not count.

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "textfit.h"

class TestTextFit : public QObject {
    Q_OBJECT
private slots:
    void growPlaced_data();
    void growPlaced();
};

void TestTextFit::growPlaced_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("grows");
    const QString longer = QStringLiteral("Zurück zur Benutzeroberfläche des Assistenten");
    QTest::newRow("short label") << "label"
                                 << "Status" << QRect(10, 10, 200, 30) << false;
    QTest::newRow("long label") << "label" << longer << QRect(10, 10, 60, 30) << true;
    QTest::newRow("long button") << "button" << longer << QRect(10, 10, 60, 30) << true;
    QTest::newRow("long option") << "option" << longer << QRect(10, 10, 60, 30) << true;
    QTest::newRow("short button") << "button"
                                  << "OK" << QRect(10, 10, 80, 30) << false;
    QTest::newRow("long label off the window") << "label" << longer << QRect(10, -200, 60, 30) << false;
    QTest::newRow("long label in a layout") << "layout" << longer << QRect(10, 10, 60, 30) << false;
}

void TestTextFit::growPlaced() {
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    QFETCH(bool, grows);
    QWidget window;
    window.setFixedSize(300, 120);
    auto* other = new QLabel(QStringLiteral("x"), &window); // a second control, grown alike
    other->setGeometry(100, 60, 40, 20);
    QWidget* control = nullptr;
    if (kind == QLatin1String("label"))
        control = new QLabel(caption, &window);
    else if (kind == QLatin1String("button"))
        control = new QPushButton(caption, &window);
    else if (kind == QLatin1String("option"))
        control = new QRadioButton(caption, &window);
    else {
        control = new QWidget(&window);
        auto* row = new QHBoxLayout(control);
        row->addWidget(new QLabel(caption));
    }
    control->setGeometry(place);

    const double factor = textfit::growPlaced(window);
    if (!grows) {
        QCOMPARE(factor, 1.0);
        QCOMPARE(window.size(), QSize(300, 120));
        QCOMPARE(control->geometry(), place);
        return;
    }
    QVERIFY(factor > 1.0);
    // The caption fits now, and everything grew by the one factor: the window stays fixed.
    QVERIFY(textfit::captionNeeds(*control).width() <= control->width());
    QVERIFY(textfit::captionNeeds(*control).height() <= control->height());
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.size(), textfit::grown(QSize(300, 120), factor));
    QCOMPARE(other->geometry(), textfit::grown(QRect(100, 60, 40, 20), factor));
    QCOMPARE(control->geometry(), textfit::grown(place, factor));
    // Once fitting, a second pass leaves it be.
    QCOMPARE(textfit::growPlaced(window), 1.0);
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
