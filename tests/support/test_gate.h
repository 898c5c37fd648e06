// A gate for tests that prove a behaviour by events rather than by the clock: a server's handler
// passes only as often as the test lets it (so many chunks, so many answers), and the test waits
// until the handler got that far. Closing the gate fails every pass, so that a handler blocked at
// it gives up and its server can stop.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

class CVQTestGate {
public:
    // Lets n more passes through.
    void Release(std::size_t n = 1);
    // Every waiting and every later pass fails.
    void Close();
    // The handler's side: waits for a pass; false once the gate is closed.
    bool Pass();
    // The test's side: waits until count handlers came to the gate, or until count passes went
    // through (either ends when the gate is closed).
    void WaitArrived(std::size_t count);
    void WaitPassed(std::size_t count);
    std::size_t Passed() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::size_t m_released = 0;
    std::size_t m_arrived = 0;
    std::size_t m_passed = 0;
    bool m_closed = false;
};
