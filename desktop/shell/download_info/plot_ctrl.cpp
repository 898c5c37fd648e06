// The speed plot.
#include "desktop/shell/download_info/plot_ctrl.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

CVQPlotCtrl::CVQPlotCtrl(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(100);
}

void CVQPlotCtrl::SetTitle(const QString& title) {
    m_title = title;
    update();
}

// Clearing also resets the scale to 0 to 100, its starting range.
void CVQPlotCtrl::Clear() {
    m_samples.clear();
    m_lower = 0;
    m_upper = 100;
    update();
}

void CVQPlotCtrl::AddSample(double value) {
    m_samples.push_back(value);
    // Only the newest kSamples values are kept; the oldest is dropped first.
    if (m_samples.size() > kSamples)
        m_samples.pop_front();
    const auto [lo, hi] = std::minmax_element(m_samples.begin(), m_samples.end());
    const double min = *lo;
    const double max = *hi;
    // The scale is recomputed unless the highest sample already sits exactly at 80% of the top and
    // the lowest is not below the bottom. A maximum of 40 gives a top of round(50) = 50. The
    // bottom only ever moves down, until Clear.
    if (!(max == 0.8 * m_upper && min >= m_lower)) {
        m_lower = std::min(m_lower, min);
        double upper = std::round(max / 0.8);
        // This prevents a zero range. If every sample is 0, the top becomes round(0) = 0, which
        // equals the bottom, so it is raised to 1.
        if (upper == m_lower)
            upper = m_lower + 1;
        m_upper = upper;
    }
    update();
}

void CVQPlotCtrl::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const QPalette& p = palette();
    // The title stands on the window's background, in the text colour a skin pairs with it: a
    // skin's dark plot background would swallow it.
    g.fillRect(rect(), p.brush(QPalette::Window));
    const int titleHeight = fontMetrics().height() + 4;
    g.setPen(p.color(QPalette::WindowText));
    g.drawText(QRect(0, 2, width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop, m_title);
    // The plot area is inset 4 pixels at the sides and starts just below the title.
    const QRectF area(4, titleHeight + 2, width() - 8, height() - titleHeight - 6);
    g.fillRect(area, p.brush(QPalette::Base));
    g.setPen(QPen(p.color(QPalette::Mid), 1, Qt::DotLine));
    for (int i = 1; i < 4; ++i) {
        const double y = area.top() + area.height() * i / 4.0;
        g.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    for (int i = 1; i < 10; ++i) {
        const double x = area.left() + area.width() * i / 10.0;
        g.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    g.setPen(QPen(p.color(QPalette::Mid), 1));
    g.drawRect(area);
    // A line needs at least two samples and a positive range.
    if (m_samples.size() < 2 || m_upper <= m_lower)
        return;
    // The newest sample at the right edge, one step a second.
    const double step = area.width() / static_cast<double>(kSamples - 1);
    const double range = m_upper - m_lower;
    QPainterPath line;
    const std::size_t n = m_samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The newest sample lands on the right edge. With 3 samples, x is right − 2·step, right −
        // step, and right.
        const double x = area.right() - static_cast<double>(n - 1 - i) * step;
        const double y = area.bottom() - (m_samples[i] - m_lower) / range * area.height();
        if (i == 0)
            line.moveTo(x, y);
        else
            line.lineTo(x, y);
    }
    g.setPen(QPen(p.color(QPalette::Highlight), 1.5));
    g.drawPath(line);
}
