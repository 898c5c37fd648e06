// The Download Info tab's figures.
#include "desktop/shell/download_info/download_figures.h"

#include <algorithm>
#include <cmath>

void CVQDownloadFigures::Start(std::int64_t startSeconds) {
    *this = {};
    m_start = startSeconds;
    m_running = true;
    m_remaining = kUnknown;
}

void CVQDownloadFigures::End() {
    m_running = false;
    m_remaining = 0;
    m_speed = 0;
}

void CVQDownloadFigures::Tick(std::uint64_t bytes, const CVQDownloadTotals& totals,
                              std::int64_t nowSeconds) {
    if (!m_running)
        return;
    m_speed = bytes > 0 ? static_cast<double>(bytes) / 1024.0 : m_speed * 0.5;
    m_elapsed = std::max<std::int64_t>(nowSeconds - m_start, 0);
    // This run's own bytes: those a continued run took over came in before it.
    const std::uint64_t runBytes =
        totals.bytesStored - std::min(totals.carriedBytes, totals.bytesStored);
    m_average = m_elapsed > 0
                    ? static_cast<double>(runBytes) / static_cast<double>(m_elapsed) / 1024.0
                    : 0.0;
    m_remaining = RemainingAtPace(totals, m_elapsed);
}

// What is left ("found" less the files done) at the pace of this run's own files: the files a
// continued run took over took no time in it. Nothing done yet in this run means no pace yet.
std::int64_t CVQDownloadFigures::RemainingAtPace(const CVQDownloadTotals& totals,
                                                 std::int64_t elapsed) {
    const std::uint64_t done = totals.processed + totals.filtered + totals.errors;
    const std::uint64_t doneHere = done - std::min(totals.carried, done);
    if (totals.found == 0 || doneHere == 0 || elapsed <= 0)
        return kUnknown;
    const std::uint64_t left = totals.found > done ? totals.found - done : 0;
    const double seconds =
        static_cast<double>(elapsed) * static_cast<double>(left) / static_cast<double>(doneHere);
    return std::max<std::int64_t>(std::llround(seconds), 1);
}

QString CVQDownloadFigures::TimeText(std::int64_t seconds) {
    if (seconds == kUnknown)
        return QStringLiteral("-:--:--");
    seconds = std::max<std::int64_t>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
