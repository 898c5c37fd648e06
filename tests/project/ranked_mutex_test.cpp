// The lock-order checks of debug builds: a lock taken against the written order, twice, or a
// method that needs a lock called without it stops the program at once, where the fault is.
#include "desktop/project/ranked_mutex.h"

#include <gtest/gtest.h>
#include <mutex>

namespace {

#ifndef NDEBUG

TEST(RankedMutexDeathTest, FaultsOfTheLockOrderStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CVQRankedMutex tree(VQLockRank::kTree);
    CVQRankedMutex queue(VQLockRank::kQueue);
    CVQRankedMutex log(VQLockRank::kLog);
    EXPECT_DEATH(
        {
            std::lock_guard a(queue);
            std::lock_guard b(tree);
        },
        "lock order: a lock taken after one of the same or a later place");
    EXPECT_DEATH(
        {
            std::lock_guard a(tree);
            tree.lock();
        },
        "lock order: a lock taken twice");
    EXPECT_DEATH(tree.AssertHeld(), "lock order: a method that needs a lock called without it");
}

#endif

TEST(RankedMutex, TheWrittenOrderAndItsGapsPass) {
    CVQRankedMutex tree(VQLockRank::kTree);
    CVQRankedMutex queue(VQLockRank::kQueue);
    CVQRankedMutex log(VQLockRank::kLog);
    {
        std::lock_guard a(tree);
        tree.AssertHeld();
        std::lock_guard b(queue);
        std::lock_guard c(log); // places may be skipped
    }
    {
        // Let go in any order; the next lock is judged by the last one still held.
        std::unique_lock a(tree);
        std::unique_lock b(queue);
        a.unlock();
        std::lock_guard c(log);
    }
    std::lock_guard again(tree); // nothing is held any more
}

} // namespace
