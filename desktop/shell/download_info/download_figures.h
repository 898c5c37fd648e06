// The Download Info tab's figures, worked out once a second from what the engine counted: the
// current speed (decaying by half each second nothing arrives), the average speed, the elapsed
// and the remaining time.
#pragma once

#include "core/project/doc_observer.h"

#include <QString>
#include <cstdint>

class CVQDownloadFigures {
public:
    // The remaining time while the run has not yet shown its pace.
    static constexpr std::int64_t kUnknown = -1;

    // A run started at startSeconds (seconds since the epoch): everything from zero.
    void Start(std::int64_t startSeconds);
    // The run ended: the remaining time is 0 and the speed 0 until the next start.
    void End();
    // One tick at nowSeconds: bytes received since the last tick, the run's counts.
    void Tick(std::uint64_t bytes, const CVQDownloadTotals& totals, std::int64_t nowSeconds);

    double Speed() const { return m_speed; }           // KB/sec
    double AverageSpeed() const { return m_average; }  // KB/sec
    std::int64_t Elapsed() const { return m_elapsed; } // seconds
    // Seconds left at this run's pace, or kUnknown.
    std::int64_t Remaining() const { return m_remaining; }
    bool Running() const { return m_running; }

    // "%d:%02d:%02d", hours without limit; "-:--:--" for kUnknown.
    static QString TimeText(std::int64_t seconds);

private:
    static std::int64_t RemainingAtPace(const CVQDownloadTotals& totals, std::int64_t elapsed);

    std::int64_t m_start = 0;
    double m_speed = 0;
    double m_average = 0;
    std::int64_t m_elapsed = 0;
    std::int64_t m_remaining = 0;
    bool m_running = false;
};
