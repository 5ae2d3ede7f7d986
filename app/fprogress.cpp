/*
 * Builds the small fixed-size progress window: a group box holding the status label, with an icon
 * beside it. The window is grown to fit longer text, then centred on the primary screen. The busy
 * pointer is switched on in the constructor and off in the destructor, so it lasts exactly as long
 * as the window object.
 */
#include "fprogress.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "appresources.h"
#include "services.h"
#include "textfit.h"
#include "twips.h"

fProgress::fProgress(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    loadAppResources();
    setObjectName(QStringLiteral("fProgress"));
    setWindowTitle(tr("Progress"));
    setFont(compactFont());
    const QSize size(twips::toPixelsX(6495), twips::toPixelsY(960));
    setFixedSize(size);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(twips::toPixels(120, 0, 6255, 855));
    m_status = new QLabel(tr("Initializating plug-in . . ."), frame);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setGeometry(twips::toPixels(720, 360, 5415, 375));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(twips::toPixels(240, 240, 495, 495));
    picture->setPixmap(QPixmap(QStringLiteral(":/sketra/icon.png")));
    picture->setAlignment(Qt::AlignCenter);

    // This runs before centring so that the centring uses the grown width and height, not the
    // design size.
    textfit::growPlaced(*this); // a status longer than the design grows the window
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    // Load: the program's full name, whatever the design caption, and the hourglass.
    setWindowTitle(QStringLiteral("Kalvex Orvane Sketra Utility"));
    // This is paired with the call in the destructor, so deleting the window always restores the
    // pointer.
    services::setBusyPointer(true);
}

fProgress::~fProgress() {
    services::setBusyPointer(false);
}
