// The projects list's images, drawn at two scales so that they stay sharp on dense screens.
#include "desktop/shell/panes/project_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace {

const QColor kFolderFill(240, 196, 90);
const QColor kFolderLine(160, 112, 30);
const QColor kPageFill(250, 250, 250);
const QColor kPageLine(90, 100, 120);
const QColor kBlue(40, 110, 200);

// Draws the folder in 16-unit coordinates. A darker tab sits above the back rectangle, and an open
// folder adds a lighter slanted front over the lower part. Coordinates ending in .5 put a 1-unit
// pen on whole pixels at scale 1.
void DrawFolder(QPainter& p, bool open) {
    p.setPen(QPen(kFolderLine, 1));
    p.setBrush(kFolderFill.darker(110));
    p.drawRect(QRectF(1.5, 3.5, 6, 2));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    if (open) {
        p.setBrush(kFolderFill.lighter(115));
        QPainterPath front;
        front.moveTo(1.5, 13.5);
        front.lineTo(4.5, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(12.5, 13.5);
        front.closeSubpath();
        p.drawPath(front);
    }
}

// The outline cuts the top-right corner from (9.5, 0.5) to (12.5, 3.5), and the two lines after it
// draw the fold's edges. Three light blue lines follow at y 5.5, 7.5 and 9.5.
void DrawPage(QPainter& p) {
    QPainterPath page;
    page.moveTo(2.5, 0.5);
    page.lineTo(9.5, 0.5);
    page.lineTo(12.5, 3.5);
    page.lineTo(12.5, 15.5);
    page.lineTo(2.5, 15.5);
    page.closeSubpath();
    p.setPen(QPen(kPageLine, 1));
    p.setBrush(kPageFill);
    p.drawPath(page);
    p.drawLine(QPointF(9.5, 0.5), QPointF(9.5, 3.5));
    p.drawLine(QPointF(9.5, 3.5), QPointF(12.5, 3.5));
    p.setPen(QPen(kBlue.lighter(150), 1));
    for (double y : {5.5, 7.5, 9.5})
        p.drawLine(QPointF(4.5, y), QPointF(10.5, y));
}

// The state's mark in the lower right corner.
void DrawMark(QPainter& p, int image) {
    // The badge spans 7 to 16 on both axes, the page's lower-right corner. Only the cross and the
    // warning disc use it; the other marks use fixed coordinates in the same area.
    const QRectF badge(7, 7, 9, 9);
    p.setPen(Qt::NoPen);
    // Draw never passes 0 or 1 here. Image 2, image 8 and any other value reach the default and
    // keep the plain page.
    switch (image) {
    case 3: { // running: a play mark
        p.setBrush(QColor(30, 150, 60));
        QPainterPath play;
        play.moveTo(8.5, 7.5);
        play.lineTo(15.5, 11.5);
        play.lineTo(8.5, 15.5);
        play.closeSubpath();
        p.drawPath(play);
        break;
    }
    case 4: // looked at: a magnifier
        p.setPen(QPen(kBlue.darker(130), 1.6));
        p.setBrush(QColor(220, 235, 255));
        p.drawEllipse(QRectF(7.5, 7.5, 5.5, 5.5));
        p.drawLine(QPointF(12.3, 12.3), QPointF(15.3, 15.3));
        break;
    case 5: // failed: a cross
        p.setPen(QPen(QColor(200, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(badge.topLeft() + QPointF(1.5, 1.5), badge.bottomRight() - QPointF(1.5, 1.5));
        p.drawLine(badge.topRight() + QPointF(-1.5, 1.5), badge.bottomLeft() + QPointF(1.5, -1.5));
        break;
    case 6: // paused: two bars
        p.setBrush(QColor(215, 140, 20));
        p.drawRect(QRectF(8.5, 8, 2.5, 7.5));
        p.drawRect(QRectF(12.5, 8, 2.5, 7.5));
        break;
    case 7: // warned: an exclamation mark
        p.setBrush(QColor(235, 180, 0));
        p.drawEllipse(badge);
        p.setBrush(Qt::black);
        p.drawRect(QRectF(10.8, 8.5, 1.4, 4.2));
        p.drawRect(QRectF(10.8, 13.5, 1.4, 1.4));
        break;
    default:
        break;
    }
}

// Draws one image at a pixel scale. For example, scale 2 gives a 32 x 32 pixmap, and p.scale(2, 2)
// maps the folder's edge at 13.5 to pixel 27, so every drawing function keeps the same 16-unit
// coordinates.
QPixmap Draw(int image, int scale) {
    QPixmap pixmap(16 * scale, 16 * scale);
    // A new QPixmap's contents are undefined, so it is cleared to transparent and unpainted areas
    // show the list's background.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // Images 0 and 1 are the closed and open folder, and they get neither page nor mark.
    if (image == 0 || image == 1) {
        DrawFolder(p, image == 1);
        return pixmap;
    }
    DrawPage(p);
    DrawMark(p, image);
    return pixmap;
}

} // namespace

QIcon CVQProjectIcons::Icon(int image) {
    // The icons are built once, on the first call, and shared after that. Each QIcon holds a 1x
    // and a 2x pixmap, so Qt can pick the sharper one on dense screens.
    static const std::array<QIcon, kCount> icons = [] {
        std::array<QIcon, kCount> made;
        for (int i = 0; i < kCount; ++i) {
            made[static_cast<std::size_t>(i)].addPixmap(Draw(i, 1));
            made[static_cast<std::size_t>(i)].addPixmap(Draw(i, 2));
        }
        return made;
    }();
    // An out-of-range value, such as -1 or 9, falls back to image 2, the plain page.
    return icons[static_cast<std::size_t>(image >= 0 && image < kCount ? image : 2)];
}
