// The busy animation: a small picture in the browser's top-right corner that changes every second
// while a page loads.
#pragma once

#include <QTimer>
#include <QWidget>

class CVQAnimControl : public QWidget {
    Q_OBJECT

public:
    explicit CVQAnimControl(QWidget* parent);

    // Shows the animation with its top-right corner at topRight (in the parent's coordinates).
    void Start(const QPoint& topRight);
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }
    int Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
};
