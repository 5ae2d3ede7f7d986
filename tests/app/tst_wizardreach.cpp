// Every window of the program as a keyboard or screen-reader user meets it: each showing control
// that takes the focus has a name and a control's role, Tab visits the controls in the order the
// eye reads them, and no caption is cut. The suite runs again at twice the font resolution and at
// twice the scale, and in German and French (tests/app/CMakeLists.txt): the captions are read in
// whatever language the locale loads, as the program's main loads it.

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <functional>

#include "accessiblenames.h"
#include "checktreeview.h"
#include "fhtmloutput.h"
#include "fprogress.h"
#include "fregisterplugin.h"
#include "frmabout.h"
#include "frmtreefloat.h"
#include "sendtodevice.h"
#include "translations.h"
#include "wizardfixture.h"

namespace {

bool controlRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Tree:
    case QAccessible::TreeItem:
    case QAccessible::Table:
    case QAccessible::Cell:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::Link:
    case QAccessible::ColumnHeader:
    case QAccessible::RowHeader:
    case QAccessible::ToolBar:
    case QAccessible::StatusBar:
    case QAccessible::StaticText: // a label the keyboard can select text of reads as its text
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface* iface) {
    const QObject* object = iface->object();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::number(int(iface->role()), 16),
             object ? object->objectName() + u' ' + QLatin1String(object->metaObject()->className())
                    : QStringLiteral("(item)"),
             iface->text(QAccessible::Name));
}

// What a screen reader would stumble on in the window: a showing, focusable object without a name
// or with a role that is no control's.
QStringList unnamedOrUnroled(QWidget* window) {
    QStringList problems;
    std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* iface) {
        if (!iface || !iface->isValid())
            return;
        const QAccessible::State state = iface->state();
        if (state.invisible)
            return; // nothing below a hidden object shows
        if (state.focusable) {
            if (iface->text(QAccessible::Name).trimmed().isEmpty())
                problems << QStringLiteral("no name: ") + describe(iface);
            if (!controlRole(iface->role()))
                problems << QStringLiteral("not a control's role: ") + describe(iface);
            if (state.checkable && iface->role() != QAccessible::CheckBox &&
                iface->role() != QAccessible::RadioButton && iface->role() != QAccessible::TreeItem &&
                iface->role() != QAccessible::ListItem && iface->role() != QAccessible::Cell &&
                iface->role() != QAccessible::Button)
                problems << QStringLiteral("checkable, but not as a check box: ") + describe(iface);
        }
        for (int i = 0; i < iface->childCount(); ++i)
            visit(iface->child(i));
    };
    visit(QAccessible::queryAccessibleInterface(window));
    return problems;
}

// The captions that do not fit their controls: a label, option or check box whose size hint
// overflows it, a push button whose text does not fit inside its bevel, a frame whose title runs
// past its edge. A hidden control (a page not shown, a decoy) counts too when its window shows it
// on another step; only controls outside the window's visible part are left out, and those in a
// hidden box whose layout has not sized them yet (it does when the box shows: a scene of its own).
bool awaitsItsLayout(const QWidget* w, const QWidget* window) {
    for (const QWidget* box = w->parentWidget(); box && box != window; box = box->parentWidget()) {
        if (box->isHidden() && box->layout())
            return true;
    }
    return false;
}

QStringList cutCaptions(QWidget* window) {
    QStringList problems;
    const QRect inside = window->rect();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || w->window() != window || w->isHidden() || awaitsItsLayout(w, window))
            continue;
        if (!inside.intersects(QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
            continue; // off the window's visible part on purpose
        const QString where = w->objectName() + u' ' + QLatin1String(w->metaObject()->className());
        const auto check = [&](const QString& text, QSize need) {
            if (need.width() > w->width() || need.height() > w->height())
                problems << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                                .arg(where, text)
                                .arg(need.width())
                                .arg(need.height())
                                .arg(w->width())
                                .arg(w->height());
        };
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            if (label->wordWrap())
                check(label->text(), QSize(label->width(), label->heightForWidth(label->width())));
            else
                check(label->text(), label->minimumSizeHint().expandedTo(label->sizeHint()));
        } else if (auto* option = qobject_cast<QAbstractButton*>(w);
                   option && (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w))) {
            // The mark and the text must fit; the style's hint adds a focus frame's pixel.
            const int mark = option->style()->pixelMetric(qobject_cast<QRadioButton*>(w)
                                                              ? QStyle::PM_ExclusiveIndicatorHeight
                                                              : QStyle::PM_IndicatorHeight,
                                                          nullptr, option);
            check(option->text(),
                  QSize(option->sizeHint().width(), std::max(mark, option->fontMetrics().height())));
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // The style's size hint of a button is wider than its text needs (a least width): the
            // text must fit inside the bevel.
            QStyleOptionButton opt;
            opt.initFrom(button);
            if (button->autoDefault())
                opt.features |= QStyleOptionButton::AutoDefaultButton;
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
            const QString text = QString(button->text()).remove(QLatin1Char('&'));
            const QFontMetrics metrics = button->fontMetrics();
            check(text, QSize(metrics.horizontalAdvance(text), metrics.height()) + button->size() -
                            contents.size());
        } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            if (!frame->title().isEmpty())
                check(frame->title(), QSize(frame->fontMetrics().horizontalAdvance(frame->title()) + 16,
                                            frame->fontMetrics().height()));
        }
    }
    return problems;
}

// Above, or on the same row and to the left: what a reader of the window meets first.
bool readsBefore(const QRect& a, const QRect& b) {
    const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    const bool sameRow = overlap > std::min(a.height(), b.height()) / 2;
    return sameRow ? a.left() < b.left() : a.top() < b.top();
}

QRect inWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Where Tab goes from the first control, once round.
QList<QWidget*> tabRound(QWidget* first) {
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> round{QApplication::focusWidget()};
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || round.contains(now))
            break;
        round.append(now);
    }
    return round;
}

QString names(const QList<QWidget*>& widgets) {
    QStringList list;
    for (const QWidget* w : widgets)
        list << w->objectName();
    return list.join(QStringLiteral(", "));
}

// One window of the program as a user finds it, with what it holds kept alive.
struct Scene {
    WizardFixture wizard;
    QPointer<QWidget> window;
    QWidget* firstControl = nullptr; // where the round of Tab starts; none when Tab has no order here
    std::unique_ptr<QWidget> own;    // a window made for the scene alone

    void step(int nexts) {
        wizard.window->load();
        wizard.window->show();
        for (int i = 0; i < nexts; ++i)
            wizard.window->cmdNext_Click();
        window = wizard.window.get();
    }
    CheckTreeView* tree() { return wizard.child<CheckTreeView>("tvwZervoNetwork"); }
};

void build(Scene& s, const QString& name) {
    WizardFixture& f = s.wizard;
    if (name == QLatin1String("options")) {
        s.step(0);
        s.firstControl = f.child<QWidget>("optNVLocation1");
    } else if (name == QLatin1String("options, template")) {
        s.step(0);
        f.child<QRadioButton>("optWebPageType2")->setChecked(true);
        s.firstControl = f.child<QWidget>("optNVLocation1");
    } else if (name == QLatin1String("network list")) {
        s.step(1);
        s.firstControl = f.child<QWidget>("lstNetworks");
    } else if (name == QLatin1String("opening")) {
        s.step(2);
        s.firstControl = f.child<QWidget>("cmdPlugin");
    } else if (name == QLatin1String("tree")) {
        s.step(3);
        s.firstControl = f.child<QWidget>("cmdFloat");
    } else if (name == QLatin1String("tree, find bar")) {
        s.step(3);
        s.tree()->openFindBar();
        s.firstControl = f.child<QWidget>("cmdFloat");
    } else if (name == QLatin1String("verification")) {
        s.step(3);
        const int device = s.tree()->child(s.tree()->child(0, 0), 0);
        s.tree()->setChecked(device, true);
        emit s.tree()->nodeCheck(device);
        f.window->cmdNext_Click();
        s.firstControl = f.child<QWidget>("lstVerifiedNVs");
    } else if (name == QLatin1String("creation")) {
        build(s, QStringLiteral("verification"));
        f.window->cmdNext_Click();
        s.firstControl = f.child<QWidget>("cmdPlugin");
    } else if (name == QLatin1String("floating tree") || name == QLatin1String("floating tree, find bar")) {
        s.step(3);
        f.window->cmdFloat_Click();
        s.window = &f.window->treeFloat();
        if (name.endsWith(QLatin1String("find bar")))
            f.window->treeFloat().tree()->openFindBar();
        // Its Tab order (the hidden "df", then "Un-float", which docks the tree) is its own.
    } else if (name == QLatin1String("output") || name == QLatin1String("output, preview bar")) {
        build(s, QStringLiteral("creation"));
        f.window->cmdFinish_Click();
        fHTMLOutput* output = f.window->outputWindowIfLoaded();
        s.window = output;
        if (name.endsWith(QLatin1String("bar"))) {
            output->findChild<QLabel*>(QStringLiteral("lblPreview"))
                ->setText(QStringLiteral("Previewing at http://127.0.0.1:49152/webpage.html"));
            output->findChild<QStatusBar*>(QStringLiteral("barPreview"))->show();
            output->resize(output->size() + QSize(0, 1)); // lays the bar out along the bottom
        }
        s.firstControl = output->findChild<QWidget*>(QStringLiteral("txtHTMLOutput"));
    } else if (name == QLatin1String("send to device")) {
        build(s, QStringLiteral("output"));
        fHTMLOutput* output = f.window->outputWindowIfLoaded();
        output->cmdSendToDevice_Click();
        s.window = output->sendDialog();
        s.firstControl = s.window->findChild<QWidget*>(QStringLiteral("lstDevices"));
    } else if (name == QLatin1String("registration")) {
        s.step(0);
        f.window->cmdPlugin_Click();
        s.window = f.window->registrationWindowIfLoaded();
        s.firstControl = s.window->findChild<QWidget*>(QStringLiteral("bRegister"));
    } else if (name == QLatin1String("about")) {
        s.step(0);
        f.window->showAbout();
        s.window = f.window->aboutBox();
    } else if (name == QLatin1String("progress")) {
        s.own = std::make_unique<fProgress>();
        s.window = s.own.get();
    } else {
        qFatal("no scene %s", qPrintable(name));
    }
    s.window->show();
    QApplication::setActiveWindow(s.window);
    if (!QTest::qWaitForWindowActive(s.window))
        qWarning("the window %s did not become active", qPrintable(s.window->objectName()));
}

const char* const scenes[] = {
    "options",        "options, template",   "network list",   "opening",       "tree",
    "tree, find bar", "verification",        "creation",       "floating tree", "floating tree, find bar",
    "output",         "output, preview bar", "send to device", "registration",  "about",
    "progress"};

} // namespace

class TestWizardReach : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A catalog that fails to load would leave the English captions to be measured.
        QCOMPARE(toolio::loadTranslations(
                     {QStringLiteral("sketra"), QStringLiteral("sketra-tools"), QStringLiteral("qtbase")}),
                 toolio::wantedLanguages().value(0));
        accessiblenames::install();
    }
    void everyWindow_data();
    void controlsNamed();
    void controlsNamed_data() { everyWindow_data(); }
    void tabFollowsTheReading();
    void tabFollowsTheReading_data() { everyWindow_data(); }
    void captionsWhole();
    void captionsWhole_data() { everyWindow_data(); }
    void aboutByKeys();
};

void TestWizardReach::everyWindow_data() {
    QTest::addColumn<QString>("scene");
    for (const char* scene : scenes)
        QTest::newRow(scene) << QString::fromLatin1(scene);
}

void TestWizardReach::controlsNamed() {
    QFETCH(QString, scene);
    Scene s;
    build(s, scene);
    const QStringList problems = unnamedOrUnroled(s.window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestWizardReach::tabFollowsTheReading() {
    QFETCH(QString, scene);
    Scene s;
    build(s, scene);
    if (!s.firstControl)
        QSKIP("no Tab order of its own in this window");
    const QList<QWidget*> round = tabRound(s.firstControl);
    QVERIFY2(round.size() > 1, qPrintable(names(round)));
    for (qsizetype i = 1; i < round.size(); ++i) {
        QVERIFY2(round[i]->window() == s.window.data(), qPrintable(names(round)));
        QVERIFY2(!readsBefore(inWindow(round[i]), inWindow(round[i - 1])),
                 qPrintable(QStringLiteral("%1 comes after %2 in: %3")
                                .arg(round[i]->objectName(), round[i - 1]->objectName(), names(round))));
    }
}

void TestWizardReach::captionsWhole() {
    QFETCH(QString, scene);
    Scene s;
    build(s, scene);
    const QStringList problems = cutCaptions(s.window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

// The side picture's click has a key: F1 opens About, Esc closes it.
void TestWizardReach::aboutByKeys() {
    Scene s;
    build(s, QStringLiteral("options"));
    QTest::keyClick(s.window, Qt::Key_F1);
    QPointer<frmAbout> about = s.wizard.window->aboutBox();
    QVERIFY(about && about->isVisible());
    QApplication::setActiveWindow(about);
    QSignalSpy plugin(s.wizard.child<QPushButton>("cmdPlugin"), &QPushButton::clicked);
    QTest::keyClick(about, Qt::Key_Escape);
    QTRY_VERIFY(!about);
    QCOMPARE(plugin.count(), 0); // not the wizard's Esc, which it shares
}

QTEST_MAIN(TestWizardReach)
#include "tst_wizardreach.moc"
