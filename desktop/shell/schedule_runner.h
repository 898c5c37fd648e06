// The schedule in the window: the one-second tick, the "Schedule" command, and a fired entry's
// project opened and downloaded unattended (no question is asked).
#pragma once

#include <QObject>
#include <QTimer>
#include <ctime>
#include <functional>

class CVQFrame;

class CVQScheduleRunner : public QObject {
    Q_OBJECT

public:
    // Starts the tick when the schedule has work and gives the window its "Schedule" command.
    static CVQScheduleRunner* Install(CVQFrame& frame);

    CVQScheduleRunner(CVQFrame& frame);

    // The clock the tick reads (the system's by default; tests set their own).
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }
    // Starts the tick when an entry is waiting (or an "Every" entry exists), else stops it.
    void Restart();
    bool TickRuns() const { return m_timer.isActive(); }
    // One tick: the due entry, if any, is fired.
    void Tick();
    // "Schedule": the dialog on a copy of the schedule, taken back with OK.
    void ShowDialog();

private:
    void Fire(std::size_t index);
    void Abandon(const QString& message);

    CVQFrame& m_frame;
    QTimer m_timer;
    std::function<std::time_t()> m_clock;
};
