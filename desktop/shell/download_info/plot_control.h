// The scrolling speed plot: the last 300 samples across the whole width, scaled so that the
// highest sits at 80% of the height, with the scale beside it.
#pragma once

#include <QColor>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <deque>

class QPainter;

class CVQPlotCtrl : public QWidget {
    Q_OBJECT

public:
    static constexpr std::size_t kSamples = 300;

    explicit CVQPlotCtrl(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    void AddSample(double value);
    void Clear();
    const std::deque<double>& Samples() const { return m_samples; }
    double Lower() const { return m_lower; }
    double Upper() const { return m_upper; }
    // The values written beside the vertical scale, from the lower end up.
    QStringList ScaleLabels() const;
    // The rectangle the curve is drawn in, right of the scale and below the title.
    QRectF PlotArea() const;

    QSize sizeHint() const override { return {320, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF SamplePoint(const QRectF& area, std::size_t i, std::size_t n) const;
    void DrawScale(QPainter& g, const QRectF& area) const;

    std::deque<double> m_samples;
    double m_lower = 0;
    double m_upper = 100;
    QString m_title;
};
