// Shrinks the pages and pictures of a handheld copy a few items ahead of the copy, on threads of
// its own, so that both cores work; the copy takes the results one by one in its own order and
// writes them itself, so the destination is written exactly as with a single thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CVQShrinkPool {
public:
    // The shrunk bytes of item i, or nothing when it cannot be shrunk. Runs on the pool's
    // threads: it may touch only what is safe to share.
    using Work = std::function<std::optional<std::string>(std::size_t)>;
    // Results waiting to be taken at most: bounds the memory a copy of large pictures holds.
    static constexpr std::size_t kAhead = 8;

    // threads <= 1: each item is shrunk when it is taken, on the caller's thread.
    CVQShrinkPool(std::size_t count, int threads, Work work);
    // Stops the threads after the item each is shrinking.
    ~CVQShrinkPool();
    CVQShrinkPool(const CVQShrinkPool&) = delete;
    CVQShrinkPool& operator=(const CVQShrinkPool&) = delete;

    // The result of item i, waiting for it; items are taken in increasing order.
    std::optional<std::string> Take(std::size_t i);

private:
    void Worker();
    std::optional<std::string> Shrunk(std::size_t i) const;

    const std::size_t m_count;
    const Work m_work;
    std::mutex m_lock; // a leaf: nothing else is locked while it is held
    std::condition_variable m_changed;
    std::size_t m_next = 0;  // the next item a thread starts
    std::size_t m_taken = 0; // the items below this one are taken
    std::map<std::size_t, std::optional<std::string>> m_done;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
