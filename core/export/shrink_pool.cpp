// The threads that shrink ahead of a handheld copy.
#include "core/export/shrink_pool.h"

#include <new>

CVQShrinkPool::CVQShrinkPool(std::size_t count, int threads, Work work)
    : m_count(count), m_work(std::move(work)) {
    if (threads <= 1)
        return;
    for (int i = 0; i < threads && static_cast<std::size_t>(i) < count; ++i)
        m_threads.emplace_back([this] { Worker(); });
}

CVQShrinkPool::~CVQShrinkPool() {
    {
        std::lock_guard lock(m_lock);
        // m_stop is set under the lock, so a worker between its predicate check and its wait
        // cannot miss it; notify_all then wakes every waiting worker, which returns.
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

// A picture too large for memory is one that cannot be shrunk, not the end of the program.
std::optional<std::string> CVQShrinkPool::Shrunk(std::size_t i) const {
    try {
        return m_work(i);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

void CVQShrinkPool::Worker() {
    std::unique_lock lock(m_lock);
    for (;;) {
        // A worker starts a new item only while fewer than kAhead items lie beyond the last taken
        // one: with m_taken 3, items up to 10 may start, and item 11 waits for the next Take.
        m_changed.wait(lock,
                       [this] { return m_stop || m_next >= m_count || m_next < m_taken + kAhead; });
        if (m_stop || m_next >= m_count)
            return;
        const std::size_t item = m_next++;
        // Unlocked while shrinking, so other workers and Take go on at the same time.
        lock.unlock();
        std::optional<std::string> result = Shrunk(item);
        lock.lock();
        m_done.emplace(item, std::move(result));
        m_changed.notify_all();
    }
}

std::optional<std::string> CVQShrinkPool::Take(std::size_t i) {
    if (m_threads.empty())
        return Shrunk(i);
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return m_done.count(i) != 0; });
    std::optional<std::string> result = std::move(m_done.at(i));
    // Removes item i and any lower results left behind, so m_done holds only results not yet
    // taken.
    m_done.erase(m_done.begin(), m_done.upper_bound(i));
    m_taken = i + 1;
    lock.unlock();
    // Wakes the workers held back by the kAhead bound, now that m_taken has moved.
    m_changed.notify_all();
    return result;
}
