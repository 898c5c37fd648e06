// The scrolling speed plot: the last 300 samples, scaled so that the highest sits at 80% of the
// height.
#pragma once

#include <QColor>
#include <QWidget>
#include <deque>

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

    QSize sizeHint() const override { return {320, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::deque<double> m_samples;
    double m_lower = 0;
    double m_upper = 100;
    QString m_title;
};
