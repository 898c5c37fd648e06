// A free turn is taken with one atomic step; a worker that finds none sleeps on the count of free
// turns itself (a futex), and a turn let go wakes one sleeper. A condition variable would do the
// same with a lock, but its wake-up waits for the waiters it woke earlier, and with 20 workers
// taking turns on two processors the waking workers queued there. The stop does not wake the
// sleepers (the stop signal's wake-up reaches every wait of the run, too many for each page
// read): they look at it now and then, and turns are held for moments only.
#include "core/engine/parse_turns.h"

#include "core/project/stop_signal.h"

#include <algorithm>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr long kStopLookNs = 100'000'000;

int TurnsFor(int turns) {
    if (turns > 0)
        return turns;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

int* Word(std::atomic<int>& value) {
    return reinterpret_cast<int*>(&value);
}

} // namespace

CVQParseTurns::CVQParseTurns(int turns, const CVQStopSignal& stop)
    : m_stop(stop), m_free(TurnsFor(turns)) {}

bool CVQParseTurns::TryTake() {
    int free = m_free.load();
    while (free > 0)
        if (m_free.compare_exchange_weak(free, free - 1))
            return true;
    return false;
}

bool CVQParseTurns::Enter() {
    if (TryTake())
        return true;
    // Counted before the second look: a turn let go after it sees the sleeper and wakes it, and
    // one let go before it is seen by the look or ends the sleep at once (the count is no more 0).
    m_sleeping.fetch_add(1);
    bool taken = false;
    while (!(taken = TryTake()) && !m_stop.IsSet()) {
        const timespec look{0, kStopLookNs};
        ::syscall(SYS_futex, Word(m_free), FUTEX_WAIT_PRIVATE, 0, &look, nullptr, 0);
    }
    m_sleeping.fetch_sub(1);
    return taken;
}

void CVQParseTurns::Leave() {
    m_free.fetch_add(1);
    if (m_sleeping.load() > 0)
        ::syscall(SYS_futex, Word(m_free), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
