// The lock-order checks of debug builds.
#include "core/project/ranked_mutex.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void MakeLock(pthread_rwlock_t& lock) {
    pthread_rwlockattr_t attributes;
    ::pthread_rwlockattr_init(&attributes);
    // A waiting writer goes before readers that come later: the window and the download still get
    // the tree while the conversion pass's threads look links up in it.
    ::pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    ::pthread_rwlock_init(&lock, &attributes);
    ::pthread_rwlockattr_destroy(&attributes);
}

// A lock is held for a few microseconds (one tag's look-ups, one node's text): a writer that
// finds it taken tries again a little while before it sleeps, since putting a thread to sleep
// and waking it costs more than that, and with many workers the sleeps and wakes add up.
void SpinThenLock(pthread_rwlock_t& lock) {
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
        if (::pthread_rwlock_trywrlock(&lock) == 0)
            return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    ::pthread_rwlock_wrlock(&lock);
}

} // namespace

CVQRankedMutex::~CVQRankedMutex() {
    ::pthread_rwlock_destroy(&m_mutex);
}

#ifndef NDEBUG
namespace {

// The places of the ranked locks the thread holds, in the order it took them.
thread_local std::vector<int> t_held;

[[noreturn]] void Violation(const char* what, int rank) {
    std::fprintf(stderr, "lock order: %s (place %d)\n", what, rank);
    std::abort();
}

} // namespace

CVQRankedMutex::CVQRankedMutex(VQLockRank rank) : m_rank(rank) {
    MakeLock(m_mutex);
}

void CVQRankedMutex::Ranked() {
    const int rank = static_cast<int>(m_rank);
    if (!t_held.empty() && t_held.back() >= rank)
        Violation("a lock taken after one of the same or a later place", rank);
    t_held.push_back(rank);
}

void CVQRankedMutex::Unranked() {
    const auto it = std::find(t_held.rbegin(), t_held.rend(), static_cast<int>(m_rank));
    if (it != t_held.rend())
        t_held.erase(std::next(it).base());
}

void CVQRankedMutex::Taken() {
    Ranked();
    m_owner = std::this_thread::get_id();
}

void CVQRankedMutex::lock() {
    if (m_owner.load() == std::this_thread::get_id())
        Violation("a lock taken twice by one thread", static_cast<int>(m_rank));
    SpinThenLock(m_mutex);
    Taken();
}

bool CVQRankedMutex::try_lock() {
    if (::pthread_rwlock_trywrlock(&m_mutex) != 0)
        return false;
    Taken();
    return true;
}

void CVQRankedMutex::unlock() {
    m_owner = std::thread::id();
    Unranked();
    ::pthread_rwlock_unlock(&m_mutex);
}

void CVQRankedMutex::lock_shared() {
    if (m_owner.load() == std::this_thread::get_id())
        Violation("a lock taken twice by one thread", static_cast<int>(m_rank));
    // A second read of the same lock is refused by the order check as well: with a writer waiting
    // in between it would never be granted.
    Ranked();
    ::pthread_rwlock_rdlock(&m_mutex);
}

bool CVQRankedMutex::try_lock_shared() {
    if (m_owner.load() == std::this_thread::get_id())
        Violation("a lock taken twice by one thread", static_cast<int>(m_rank));
    if (::pthread_rwlock_tryrdlock(&m_mutex) != 0)
        return false;
    Ranked();
    return true;
}

void CVQRankedMutex::unlock_shared() {
    Unranked();
    ::pthread_rwlock_unlock(&m_mutex);
}

void CVQRankedMutex::AssertHeld() const {
    if (m_owner.load() != std::this_thread::get_id())
        Violation("a method that needs a lock called without it", static_cast<int>(m_rank));
}

#else

CVQRankedMutex::CVQRankedMutex(VQLockRank) {
    MakeLock(m_mutex);
}

void CVQRankedMutex::lock() {
    SpinThenLock(m_mutex);
}

void CVQRankedMutex::unlock() {
    ::pthread_rwlock_unlock(&m_mutex);
}

bool CVQRankedMutex::try_lock() {
    return ::pthread_rwlock_trywrlock(&m_mutex) == 0;
}

void CVQRankedMutex::lock_shared() {
    ::pthread_rwlock_rdlock(&m_mutex);
}

bool CVQRankedMutex::try_lock_shared() {
    return ::pthread_rwlock_tryrdlock(&m_mutex) == 0;
}

void CVQRankedMutex::unlock_shared() {
    ::pthread_rwlock_unlock(&m_mutex);
}

void CVQRankedMutex::AssertHeld() const {}

#endif
