// Turns are handed on one waiter at a time. The stop does not wake the waiters (the stop
// signal's wake-up reaches every wait of the run, too many for each page read): they look at it
// now and then, and turns are held for moments only.
#include "desktop/engine/parse_turns.h"

#include "desktop/project/stop_signal.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kStopLook{100};

int TurnsFor(int turns) {
    if (turns > 0)
        return turns;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace

CVQParseTurns::CVQParseTurns(int turns, const CVQStopSignal& stop)
    : m_stop(stop), m_turns(TurnsFor(turns)), m_free(m_turns) {}

bool CVQParseTurns::Enter() {
    std::unique_lock lock(m_lock);
    while (m_free == 0) {
        if (m_stop.IsSet())
            return false;
        m_freed.wait_for(lock, kStopLook);
    }
    --m_free;
    return true;
}

void CVQParseTurns::Leave() {
    {
        std::lock_guard lock(m_lock);
        ++m_free;
    }
    m_freed.notify_one();
}
