// The Download Info tab's figures.
#include "desktop/shell/download_info/download_figures.h"

#include <algorithm>

void CVQDownloadFigures::Start(std::int64_t startSeconds) {
    *this = {};
    m_start = startSeconds;
    m_running = true;
    m_remaining = 1;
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
    m_average = m_elapsed > 0 ? static_cast<double>(totals.bytesStored) /
                                    static_cast<double>(m_elapsed) / 1024.0
                              : 0.0;
    const double found = static_cast<double>(totals.found);
    const double done = static_cast<double>(totals.processed + totals.filtered + totals.errors);
    if (found > 0)
        m_remaining = std::max<std::int64_t>(
            static_cast<std::int64_t>((1.0 - done / found) * static_cast<double>(m_elapsed)), 1);
    else
        m_remaining = 1;
}

QString CVQDownloadFigures::TimeText(std::int64_t seconds) {
    seconds = std::max<std::int64_t>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
