// The stop request of a project's download: a flag that every loop of the download polls, and
// a wake-up for every wait of the download, so that a stop ends each wait at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class CVQPrompt;

class CVQStopSignal {
public:
    bool IsSet() const { return m_set.load(); }
    explicit operator bool() const { return IsSet(); }
    // Sets the request, ends every wait and withdraws every question being asked.
    void Set();
    void Clear() { m_set = false; }

    // Waits up to timeout; false at once when the stop is requested (or already was), true
    // when the whole time passed.
    bool Sleep(std::chrono::milliseconds timeout) const;
    // Waits until ready() holds, the stop is requested or timeout has passed; ready() is tested
    // under the signal's lock, again whenever Wake is called. Returns ready() at the end.
    template <typename Ready> bool WaitFor(std::chrono::milliseconds timeout, Ready ready) const {
        std::unique_lock lock(m_lock);
        m_wake.wait_for(lock, timeout, [&] { return IsSet() || ready(); });
        return ready();
    }
    // Lets every wait test its condition again; call it after changing what ready() reads.
    void Wake() const;

private:
    friend class CVQPrompt;
    // A question being waited for, withdrawn by Set.
    void Attach(CVQPrompt* prompt) const;
    void Detach(CVQPrompt* prompt) const;

    std::atomic<bool> m_set{false};
    mutable std::mutex m_lock;
    mutable std::condition_variable m_wake;
    mutable std::vector<CVQPrompt*> m_prompts; // under m_lock
};
