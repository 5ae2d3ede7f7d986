/*
 * Shows an animated About box: a see-saw beam with two logo riders. The beam and triangle are
 * drawn over Frame1's border by a painting callback. A timer shifts the beam's two ends and the
 * two riders by one step in opposite directions, so the beam tilts about its middle, and reverses
 * the direction at set bounds. Any mouse press on the frame, its children or the window, or an
 * unmodified Esc, closes the box, which then deletes itself.
 */
#include "frmabout.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <functional>

#include "appresources.h"
#include "twips.h"

namespace {
constexpr int windowWidth = 2490;
constexpr int windowHeight = 2160;
constexpr int pictureLeftX = 240;
constexpr int pictureRightX = 1680;
constexpr int pictureWidth = 495;
constexpr int pictureHeight = 525;
// This is the distance in twips that each tick moves each beam end and each rider.
constexpr int step = 10;

struct Line {
    int x1, y1, x2, y2;
};
// The triangle under the beam's middle.
constexpr Line triangle[] = {{1200, 1800, 1440, 2040}, {1200, 1800, 960, 2040}, {960, 2040, 1440, 2040}};

// Frame1: draws the see-saw over its own border.
class SeeSawFrame : public QFrame {
public:
    SeeSawFrame(QWidget* parent, std::function<void(QPainter&)> paintOver)
        : QFrame(parent)
        , m_paintOver(std::move(paintOver)) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        m_paintOver(painter);
    }

private:
    std::function<void(QPainter&)> m_paintOver;
};

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    return label;
}

// A borderless picture box holding a second one with the logo, as the see-saw's riders.
QWidget* makeRider(QWidget* parent, const char* outerName, const char* innerName, int left) {
    auto* outer = new QWidget(parent);
    outer->setObjectName(QLatin1String(outerName));
    outer->setGeometry(twips::toPixels(left, 1080, pictureWidth, pictureHeight));
    auto* inner = new QLabel(outer);
    inner->setObjectName(QLatin1String(innerName));
    inner->setPixmap(QPixmap(QStringLiteral(":/sketra/logo.png")));
    inner->setGeometry(0, 0, outer->width(), outer->height());
    return outer;
}
} // namespace

frmAbout::frmAbout(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    loadAppResources();
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About Sketra"));
    setFont(compactFont());
    // Closing deletes the box; a QPointer that holds it, such as the one in fMain, then becomes
    // null.
    setAttribute(Qt::WA_DeleteOnClose);
    const QSize size(twips::toPixelsX(windowWidth), twips::toPixelsY(windowHeight));
    setFixedSize(size);

    // The frame covers the whole window, and the callback captures this so painting reads the
    // current beam ends on each update.
    m_frame1 = new SeeSawFrame(this, [this](QPainter& painter) { paintLines(painter); });
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::Box);
    m_frame1->setFrameShadow(QFrame::Sunken);
    m_frame1->setGeometry(0, 0, size.width(), size.height());
    m_frame1->installEventFilter(this);

    makeLabel(m_frame1, "Label1", QStringLiteral("Kalvex Orvane Sketra Utility"),
              twips::toPixels(120, 240, 2175, 255))
        ->setAlignment(Qt::AlignCenter);
    makeLabel(m_frame1, "Label2", tr("Version 7.0.002"), twips::toPixels(240, 480, 1935, 255))
        ->setAlignment(Qt::AlignCenter);
    m_picLeftE2 = makeRider(m_frame1, "picLeftE2", "picLeftE", pictureLeftX);
    m_picRightE2 = makeRider(m_frame1, "picRightE2", "picRightE", pictureRightX);
    // Filters are installed only on the children that exist at this point, so a child added later
    // would not close the box on a click.
    for (QWidget* child : m_frame1->findChildren<QWidget*>())
        child->installEventFilter(this);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1);
    connect(m_timer1, &QTimer::timeout, this, &frmAbout::tick);
    m_timer1->start();

    // Centred on the screen when it loads.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    }
    // This starts the left side moving down, so the first tick adds the step to the left Y values
    // and subtracts it from the right ones.
    m_leftDown = true;
}

void frmAbout::tick() {
    const int delta = m_leftDown ? step : -step;
    m_line1Y1 += delta;
    m_leftPictureTop += delta;
    m_line1Y2 -= delta;
    m_rightPictureTop -= delta;
    // The bounds are checked after the move, so Y1 overshoots by one step before turning. For
    // example, at 2040 the test 2040 > 2040 fails, the next tick reaches 2050, and only then does
    // the direction turn up. This keeps Y1 roughly between 1550 and 2050.
    if (m_line1Y1 < 1560)
        m_leftDown = true;
    if (m_line1Y1 > 2040)
        m_leftDown = false;
    placePictures();
    // The beam is painted by the frame, so the frame, not the whole window, is repainted.
    m_frame1->update();
}

void frmAbout::placePictures() {
    m_picLeftE2->move(twips::toPixelsX(pictureLeftX), twips::toPixelsY(m_leftPictureTop));
    m_picRightE2->move(twips::toPixelsX(pictureRightX), twips::toPixelsY(m_rightPictureTop));
}

void frmAbout::paintLines(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 3, Qt::SolidLine, Qt::RoundCap));
    const auto point = [](int x, int y) { return QPoint(twips::toPixelsX(x), twips::toPixelsY(y)); };
    // The beam runs from x 240 to 2160 twips, and its ends move in opposite directions around the
    // triangle's apex at x 1200.
    painter.drawLine(point(240, m_line1Y1), point(2160, m_line1Y2));
    for (const Line& line : triangle)
        painter.drawLine(point(line.x1, line.y1), point(line.x2, line.y2));
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the press, so a click on a rider or label closes the box and does
    // nothing else.
    if (event->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A tool window shares the shortcuts of the wizard it belongs to, whose Esc presses Plugin...: while
// the box is active, Esc is its own.
bool frmAbout::event(QEvent* event) {
    // Accepting the override makes Qt deliver Esc to keyPressEvent instead of firing the parent's
    // shortcut. Only Esc with no modifiers is claimed.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Esc closes the box as a click does, for a user without a pointer.
void frmAbout::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// This covers presses that reach the window itself rather than a filtered child.
void frmAbout::mousePressEvent(QMouseEvent* event) {
    event->accept();
    close();
}
