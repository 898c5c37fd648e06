/*
 * Fixed-size busy indicator that stays hidden until Start(). Start() places, shows and starts it,
 * and Stop() hides it and stops its timer. Each one-second tick flips between two frames and
 * repaints.
 */
#include "viewer/anim_control.h"

#include "viewer/viewer_text.h"

#include <QPainter>

namespace {

constexpr int kSide = 22;
constexpr int kPeriodMs = 1000;

} // namespace

CVQAnimControl::CVQAnimControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromLatin1(VQViewerText(IDS_VIEW_ANIMATION)));
    setFixedSize(kSide, kSide);
    // Mouse events pass through to the page under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_timer.setInterval(kPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Flips the frame between 0 and 1.
        m_frame = 1 - m_frame;
        update();
    });
}

void CVQAnimControl::Start(const QPoint& topRight) {
    // For example, topRight (300, 4) places the 22-pixel widget at (278, 4).
    move(topRight.x() - width(), topRight.y());
    raise();
    show();
    m_timer.start();
}

void CVQAnimControl::Stop() {
    hide();
    m_timer.stop();
}

// Two frames: a globe whose bright quarter moves from one side to the other.
void CVQAnimControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1, 1, kSide - 2, kSide - 2);
    p.setPen(QPen(QColor(30, 90, 170), 1));
    p.setBrush(QColor(60, 130, 210));
    p.drawEllipse(box);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 60));
    // Angles are in sixteenths of a degree. Frame 0 fills the top-left quarter (90° to 180°) and
    // frame 1 fills the bottom-right quarter (270° to 360°).
    p.drawPie(box.adjusted(2, 2, -2, -2), m_frame == 0 ? 90 * 16 : 270 * 16, 90 * 16);
}
