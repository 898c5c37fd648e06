// The speed plot.
#include "desktop/shell/download_info/plot_control.h"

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

void CVQPlotCtrl::Clear() {
    m_samples.clear();
    m_lower = 0;
    m_upper = 100;
    update();
}

void CVQPlotCtrl::AddSample(double value) {
    m_samples.push_back(value);
    if (m_samples.size() > kSamples)
        m_samples.pop_front();
    const auto [lo, hi] = std::minmax_element(m_samples.begin(), m_samples.end());
    const double min = *lo;
    const double max = *hi;
    if (!(max == 0.8 * m_upper && min >= m_lower)) {
        m_lower = std::min(m_lower, min);
        double upper = std::round(max / 0.8);
        if (upper == m_lower)
            upper = m_lower + 1;
        m_upper = upper;
    }
    update();
}

// Three marks of the vertical scale: the lower end, the middle and the upper end.
QStringList CVQPlotCtrl::ScaleLabels() const {
    const double range = m_upper - m_lower;
    const int decimals = range < 4 ? 1 : 0;
    QStringList labels;
    for (int i = 0; i <= 2; ++i)
        labels << QString::number(m_lower + range * i / 2.0, 'f', decimals);
    return labels;
}

// Where sample i of n lies: the oldest at the left edge, the newest at the right, so that the
// curve fills the width from its second sample on.
QPointF CVQPlotCtrl::SamplePoint(const QRectF& area, std::size_t i, std::size_t n) const {
    const double span = static_cast<double>(std::max<std::size_t>(n, 2) - 1);
    const double x = area.left() + area.width() * static_cast<double>(i) / span;
    const double y = area.bottom() - (m_samples[i] - m_lower) / (m_upper - m_lower) * area.height();
    return {x, y};
}

QRectF CVQPlotCtrl::PlotArea() const {
    const int titleHeight = fontMetrics().height() + 4;
    int scaleWidth = 0;
    for (const QString& label : ScaleLabels())
        scaleWidth = std::max(scaleWidth, fontMetrics().horizontalAdvance(label));
    const double left = scaleWidth + 8;
    return {left, static_cast<double>(titleHeight + 2), width() - left - 4.0,
            height() - titleHeight - 6.0};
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
    const QRectF area = PlotArea();
    DrawScale(g, area);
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
    if (m_samples.size() < 2 || m_upper <= m_lower)
        return;
    QPainterPath line;
    const std::size_t n = m_samples.size();
    line.moveTo(SamplePoint(area, 0, n));
    for (std::size_t i = 1; i < n; ++i)
        line.lineTo(SamplePoint(area, i, n));
    g.setPen(QPen(p.color(QPalette::Highlight), 2));
    g.drawPath(line);
}

// The scale's marks left of the plot, in the title's colour, each beside its grid line.
void CVQPlotCtrl::DrawScale(QPainter& g, const QRectF& area) const {
    const QStringList labels = ScaleLabels();
    const int textHeight = fontMetrics().height();
    for (int i = 0; i < labels.size(); ++i) {
        const double y = area.bottom() - area.height() * i / (labels.size() - 1.0);
        const QRectF box(0, y - textHeight / 2.0, area.left() - 4, textHeight);
        g.drawText(box, Qt::AlignRight | Qt::AlignVCenter, labels[i]);
    }
}
