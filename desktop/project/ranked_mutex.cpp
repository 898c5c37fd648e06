// The lock-order checks of debug builds.
#include "desktop/project/ranked_mutex.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef NDEBUG
namespace {

// The places of the ranked locks the thread holds, in the order it took them.
thread_local std::vector<int> t_held;

// Debug builds treat any breach of the lock rules as fatal: the message names the rank, and abort
// stops the program at once.
[[noreturn]] void Violation(const char* what, int rank) {
    std::fprintf(stderr, "lock order: %s (place %d)\n", what, rank);
    std::abort();
}

} // namespace

CVQRankedMutex::CVQRankedMutex(VQLockRank rank) : m_rank(rank) {}

// Ranks must strictly rise along the thread's held list. Holding rank 2, taking rank 3 passes, but
// taking rank 2 or 1 aborts.
void CVQRankedMutex::Taken() {
    const int rank = static_cast<int>(m_rank);
    if (!t_held.empty() && t_held.back() >= rank)
        Violation("a lock taken after one of the same or a later place", rank);
    t_held.push_back(rank);
    m_owner = std::this_thread::get_id();
}

// The owner is checked before blocking because a thread relocking its own mutex would otherwise
// deadlock silently instead of being reported.
void CVQRankedMutex::lock() {
    if (m_owner.load() == std::this_thread::get_id())
        Violation("a lock taken twice by one thread", static_cast<int>(m_rank));
    m_mutex.lock();
    Taken();
}

bool CVQRankedMutex::try_lock() {
    if (!m_mutex.try_lock())
        return false;
    Taken();
    return true;
}

// The last entry with this rank is erased, not just the back, so locks may be released out of
// order; next(it).base() is the forward position of it.
void CVQRankedMutex::unlock() {
    m_owner = std::thread::id();
    const auto it = std::find(t_held.rbegin(), t_held.rend(), static_cast<int>(m_rank));
    if (it != t_held.rend())
        t_held.erase(std::next(it).base());
    m_mutex.unlock();
}

void CVQRankedMutex::AssertHeld() const {
    if (m_owner.load() != std::this_thread::get_id())
        Violation("a method that needs a lock called without it", static_cast<int>(m_rank));
}

#else

CVQRankedMutex::CVQRankedMutex(VQLockRank) {}

void CVQRankedMutex::lock() {
    m_mutex.lock();
}

void CVQRankedMutex::unlock() {
    m_mutex.unlock();
}

bool CVQRankedMutex::try_lock() {
    return m_mutex.try_lock();
}

void CVQRankedMutex::AssertHeld() const {}

#endif
