// A time shown in segmented digits, as on a clock's display: digits, ":" and "." are drawn, any
// other character leaves a gap.
#pragma once

#include <QWidget>

class CVQLedDisplay : public QWidget {
    Q_OBJECT

public:
    explicit CVQLedDisplay(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
