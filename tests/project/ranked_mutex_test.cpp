// The lock-order checks of debug builds: a lock taken against the written order, twice, or a
// method that needs a lock called without it stops the program at once, where the fault is.
#include "core/project/ranked_mutex.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <shared_mutex>
#include <thread>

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
    // A reader that reads again would wait for ever behind a writer waiting in between.
    EXPECT_DEATH(
        {
            std::shared_lock a(tree);
            std::shared_lock b(tree);
        },
        "lock order: a lock taken after one of the same or a later place");
    EXPECT_DEATH(
        {
            std::lock_guard a(tree);
            std::shared_lock b(tree);
        },
        "lock order: a lock taken twice");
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

// Readers share the lock; a writer waits for them, and readers who come while it waits wait
// behind it, so that threads that keep reading never hold a writer off.
TEST(RankedMutex, ReadersShareAndAWaitingWriterGoesFirst) {
    using namespace std::chrono_literals;
    CVQRankedMutex tree(VQLockRank::kTree);
    std::shared_lock first(tree);
    auto second = std::async(std::launch::async, [&] { std::shared_lock lock(tree); });
    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);

    std::atomic<int> order{0};
    std::atomic<int> writerAt{0};
    std::atomic<int> laterReaderAt{0};
    std::thread writer([&] {
        std::lock_guard lock(tree);
        writerAt = ++order;
    });
    // The writer waits for the first reader once a new reader is refused.
    const auto refused = [&] {
        return std::async(std::launch::async,
                          [&] {
                              if (!tree.try_lock_shared())
                                  return true;
                              tree.unlock_shared();
                              return false;
                          })
            .get();
    };
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool writerWaits = false;
    while (!(writerWaits = refused()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(writerWaits) << "a new reader passed a waiting writer";
    std::thread laterReader([&] {
        std::shared_lock lock(tree);
        laterReaderAt = ++order;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(order.load(), 0);
    first.unlock();
    writer.join();
    laterReader.join();
    EXPECT_EQ(writerAt.load(), 1);
    EXPECT_EQ(laterReaderAt.load(), 2);
}

} // namespace
