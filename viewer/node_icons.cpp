/*
 * Draws the node pictures as vector shapes at any pixel size. Each is drawn on a transparent
 * Canvas whose painter is scaled so that the shapes are laid out on a 16 by 16 grid. Image maps an
 * index to a drawing: an out-of-range index falls back to 18, and an odd index from 9 up is the
 * greyed copy of the drawing one below it. Icon pairs a normal and a selected image in one QIcon,
 * and Logo draws the project picture alone.
 */
#include "viewer/node_icons.h"

#include <QPainter>
#include <QPolygonF>

namespace {

// Every picture is drawn on a 16 x 16 grid scaled to the size asked for.
class Canvas {
public:
    // The painter's scale of size/16 makes a coordinate of 16 reach the image edge; at size 32,
    // for example, one grid unit is 2 pixels.
    explicit Canvas(int size) : m_image(size, size, QImage::Format_ARGB32_Premultiplied) {
        m_image.fill(Qt::transparent);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.scale(size / 16.0, size / 16.0);
    }
    QPainter& P() { return m_painter; }
    // The painter is ended before the image is handed out, so the image is no longer being painted
    // when it is copied.
    QImage Done() {
        m_painter.end();
        return m_image;
    }

private:
    QImage m_image;
    QPainter m_painter;
};

QPen Outline(const QColor& colour) {
    QPen pen(colour.darker(170), 0.8);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The sea gradient is centred a fifth of the box up and left of the middle, so the lower right is
// darker. The pale strokes then draw a narrower meridian ellipse, the two axes, and two parallels
// a distance q from the top and bottom.
void DrawGlobe(QPainter& p, const QRectF& box) {
    p.setPen(Outline(QColor(30, 90, 170)));
    QRadialGradient sea(box.center() - QPointF(box.width() / 5, box.height() / 5), box.width());
    sea.setColorAt(0, QColor(120, 190, 250));
    sea.setColorAt(1, QColor(25, 95, 185));
    p.setBrush(sea);
    p.drawEllipse(box);
    p.setPen(QPen(QColor(230, 245, 255, 200), box.width() / 22));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.adjusted(box.width() / 4, 0, -box.width() / 4, 0));
    p.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
    p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    const qreal q = box.height() / 4.5;
    p.drawLine(QPointF(box.left() + q / 2, box.top() + q),
               QPointF(box.right() - q / 2, box.top() + q));
    p.drawLine(QPointF(box.left() + q / 2, box.bottom() - q),
               QPointF(box.right() - q / 2, box.bottom() - q));
}

void DrawPage(QPainter& p, const QRectF& box, bool lines) {
    const qreal fold = box.width() / 3;
    const QPointF foldTop(box.right() - fold, box.top());
    const QPointF foldSide(box.right(), box.top() + fold);
    const QPolygonF page({box.topLeft(), foldTop, foldSide, box.bottomRight(), box.bottomLeft()});
    p.setPen(Outline(QColor(150, 150, 150)));
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.setBrush(QColor(220, 220, 220));
    p.drawPolygon(QPolygonF({foldTop, QPointF(foldTop.x(), foldSide.y()), foldSide}));
    if (!lines)
        return;
    p.setPen(QPen(QColor(110, 120, 140), 0.8));
    for (qreal y = box.top() + fold + 1.5; y < box.bottom() - 1; y += 2)
        p.drawLine(QPointF(box.left() + 1.5, y), QPointF(box.right() - 1.5, y));
}

void DrawProject(QPainter& p) {
    DrawPage(p, QRectF(1, 1, 9, 11), true);
    DrawPage(p, QRectF(3.5, 2.5, 9, 11), true);
    DrawGlobe(p, QRectF(6, 6, 9.5, 9.5));
}

void DrawClosedBook(QPainter& p, const QColor& cover) {
    p.setPen(Outline(cover));
    p.setBrush(Qt::white);
    // The white block is mostly covered by the cover, and shows as strips along its right and
    // bottom edges.
    p.drawRect(QRectF(4, 2.5, 10.5, 12)); // pages seen at the edge
    p.setBrush(cover);
    p.drawRoundedRect(QRectF(2, 1.5, 11, 12.5), 1, 1);
    p.setPen(QPen(cover.darker(150), 1.4));
    p.drawLine(QPointF(4, 2), QPointF(4, 13.5));
    p.setPen(QPen(cover.lighter(160), 0.9));
    p.drawLine(QPointF(6.5, 5), QPointF(11, 5));
    p.drawLine(QPointF(6.5, 7), QPointF(11, 7));
}

void DrawOpenBook(QPainter& p, const QColor& cover) {
    p.setPen(Outline(cover));
    p.setBrush(cover);
    const QPolygonF back({{0.5, 4}, {8, 5.5}, {15.5, 4}, {15.5, 13.5}, {8, 15}, {0.5, 13.5}});
    p.drawPolygon(back);
    p.setBrush(Qt::white);
    const QPolygonF left({{1.5, 2.5}, {8, 4}, {8, 13.5}, {1.5, 12}});
    const QPolygonF right({{14.5, 2.5}, {8, 4}, {8, 13.5}, {14.5, 12}});
    p.setPen(Outline(QColor(150, 150, 150)));
    p.drawPolygon(left);
    p.drawPolygon(right);
    p.setPen(QPen(QColor(120, 120, 140), 0.7));
    // Lines start at 5.5 and step by 1.8 while below 11.5, which gives four slanted lines on each
    // page.
    for (qreal y = 5.5; y < 11.5; y += 1.8) {
        p.drawLine(QPointF(2.8, y), QPointF(6.8, y + 0.9));
        p.drawLine(QPointF(9.2, y + 0.9), QPointF(13.2, y));
    }
}

void DrawPicture(QPainter& p) {
    p.setPen(Outline(QColor(120, 120, 120)));
    p.setBrush(QColor(140, 200, 245));
    p.drawRect(QRectF(1, 2.5, 14, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 205, 40));
    p.drawEllipse(QRectF(10, 4, 3.2, 3.2));
    p.setBrush(QColor(60, 150, 60));
    const QPolygonF hills(
        {{1.4, 13.1}, {1.4, 10}, {5.5, 6.5}, {9, 10}, {11, 8.5}, {14.6, 11.5}, {14.6, 13.1}});
    p.drawPolygon(hills);
}

void DrawSpeaker(QPainter& p) {
    p.setPen(Outline(QColor(70, 70, 90)));
    p.setBrush(QColor(90, 95, 120));
    const QPolygonF body({{1.5, 6}, {4.5, 6}, {8.5, 2.5}, {8.5, 13.5}, {4.5, 10}, {1.5, 10}});
    p.drawPolygon(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 120, 210), 1.3, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree, so each arc runs from -60 to +60 degrees and
    // opens to the right.
    p.drawArc(QRectF(6.5, 5, 5, 6), -60 * 16, 120 * 16);
    p.drawArc(QRectF(6, 2.5, 8.5, 11), -60 * 16, 120 * 16);
}

void DrawFilm(QPainter& p) {
    p.setPen(Outline(QColor(40, 40, 40)));
    p.setBrush(QColor(45, 45, 50));
    p.drawRect(QRectF(2.5, 0.5, 11, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (qreal y = 1.5; y < 15; y += 2.5) {
        p.drawRect(QRectF(3.2, y, 1.3, 1.3));
        p.drawRect(QRectF(11.5, y, 1.3, 1.3));
    }
    p.setBrush(QColor(230, 120, 40));
    p.drawRect(QRectF(5.3, 1.8, 5.4, 5.6));
    p.setBrush(QColor(70, 160, 220));
    p.drawRect(QRectF(5.3, 8.6, 5.4, 5.6));
}

void DrawLetter(QPainter& p, const QString& letter, const QColor& colour) {
    p.setPen(Outline(colour));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    // The pixel size of 11 is in grid units, so the letter scales with the canvas.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1.5, 1.5, 13, 13.5), Qt::AlignCenter, letter);
}

// Odd indices 1 to 7 are real pictures, books in three colours and a grey closed book. Every index
// without a case draws a lined page; Image never passes an odd index from 9 up.
QImage DrawColour(int index, int size) {
    Canvas canvas(size);
    QPainter& p = canvas.P();
    const QColor red(200, 40, 40), teal(0, 140, 140), olive(130, 130, 20), grey(150, 150, 150);
    switch (index) {
    case 0:
        DrawProject(p);
        break;
    case 1:
    case 2:
        index == 1 ? DrawClosedBook(p, red) : DrawOpenBook(p, red);
        break;
    case 3:
    case 4:
        index == 3 ? DrawClosedBook(p, teal) : DrawOpenBook(p, teal);
        break;
    case 5:
    case 6:
        index == 5 ? DrawClosedBook(p, olive) : DrawOpenBook(p, olive);
        break;
    case 7:
        DrawClosedBook(p, grey);
        break;
    case 8:
        DrawPicture(p);
        break;
    case 10:
        DrawSpeaker(p);
        break;
    case 12:
        DrawFilm(p);
        break;
    case 14:
        DrawLetter(p, QStringLiteral("J"), QColor(220, 110, 20));
        break;
    case 16:
        DrawLetter(p, QStringLiteral("A"), QColor(150, 100, 40));
        break;
    default:
        DrawPage(p, QRectF(2.5, 0.5, 11, 15), true);
        break;
    }
    return canvas.Done();
}

// The absent file's picture: the colour one in light grey.
QImage Greyed(QImage image) {
    for (int y = 0; y < image.height(); ++y) {
        // The cast relies on 32 bits per pixel, which the Canvas format gives; scanLine detaches
        // the image, so the picture passed in is left unchanged.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            // The channels are premultiplied, so grey is capped at alpha. An opaque pixel (alpha
            // 255) of gray 0 becomes 127 + 31 = 158, a white one would be 286 and is capped to
            // 255, and a transparent pixel stays 0.
            const int grey = qMin(alpha, (qGray(line[x]) + alpha) / 2 + alpha / 8);
            line[x] = qRgba(grey, grey, grey, alpha);
        }
    }
    return image;
}

} // namespace

QPixmap CVQNodeIcons::Image(int index, int size) {
    // The fallback 18 has no case in DrawColour, so it draws the lined page.
    if (index < 0 || index >= kImageCount)
        index = 18;
    // An odd index from 9 up is drawn as the index below it and then greyed; 13, for example,
    // gives the greyed film of 12.
    const bool greyPair = index >= 9 && index % 2 == 1;
    const QImage image = greyPair ? Greyed(DrawColour(index - 1, size)) : DrawColour(index, size);
    return QPixmap::fromImage(image);
}

QIcon CVQNodeIcons::Icon(int normal, int selected, int size) {
    QIcon icon;
    icon.addPixmap(Image(normal, size), QIcon::Normal);
    icon.addPixmap(Image(selected, size), QIcon::Selected);
    return icon;
}

QImage CVQNodeIcons::Logo(int size) {
    Canvas canvas(size);
    DrawProject(canvas.P());
    return canvas.Done();
}
