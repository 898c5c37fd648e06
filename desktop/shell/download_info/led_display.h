// A time shown in segmented digits, as on a clock's display: digits, ":" and "." are drawn, any
// other character leaves a gap.
#pragma once

#include <QColor>
#include <QWidget>

class CVQLedDisplay : public QWidget {
    Q_OBJECT

public:
    explicit CVQLedDisplay(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    // The lit segments and the display behind them (a skin's; an invalid colour is the display's
    // own); unlit segments are a faint trace of the lit colour.
    void SetColors(const QColor& lit, const QColor& background);
    QColor LitColor() const { return m_lit; }
    QColor Background() const { return m_background; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_lit;
    QColor m_background;
    QColor m_unlit;
};
