// Passing the gate and waiting for the passes.
#include "tests/support/test_gate.h"

// Releases add up, so a Release made before any handler arrives is kept for later passes. Waiters
// are woken only after the lock is dropped.
void CVQTestGate::Release(std::size_t n) {
    {
        std::lock_guard lock(m_lock);
        m_released += n;
    }
    m_wake.notify_all();
}

void CVQTestGate::Close() {
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
    }
    m_wake.notify_all();
}

// Each pass uses up one release. The closed test comes first, so a closed gate fails even while
// releases remain. The first notify wakes WaitArrived, and the second wakes WaitPassed.
bool CVQTestGate::Pass() {
    std::unique_lock lock(m_lock);
    ++m_arrived;
    m_wake.notify_all();
    m_wake.wait(lock, [this] { return m_closed || m_passed < m_released; });
    if (m_closed)
        return false;
    ++m_passed;
    m_wake.notify_all();
    return true;
}

void CVQTestGate::WaitArrived(std::size_t count) {
    std::unique_lock lock(m_lock);
    m_wake.wait(lock, [this, count] { return m_closed || m_arrived >= count; });
}

void CVQTestGate::WaitPassed(std::size_t count) {
    std::unique_lock lock(m_lock);
    m_wake.wait(lock, [this, count] { return m_closed || m_passed >= count; });
}

std::size_t CVQTestGate::Passed() const {
    std::lock_guard lock(m_lock);
    return m_passed;
}
