// The workers' turns at reading pages: never more readers than turns, every waiter gets one in
// the end, and a stop ends the wait of a worker that would otherwise wait for a turn for ever.
#include "core/engine/parse_turns.h"
#include "core/project/stop_signal.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(ParseTurns, NoMoreReadersThanTurnsAndEveryWaiterGetsOne) {
    CVQStopSignal stop;
    CVQParseTurns turns(2, stop);
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (!turns.Enter()) {
                    ++refused;
                    return;
                }
                const int now = ++inside;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                --inside;
                turns.Leave();
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(refused, 0);
    EXPECT_LE(most, 2);
}

TEST(ParseTurns, AStopEndsTheWaitWithoutATurn) {
    CVQStopSignal stop;
    CVQParseTurns turns(1, stop);
    ASSERT_TRUE(turns.Enter());
    std::atomic<int> entered{-1};
    std::thread waiter([&] { entered = turns.Enter() ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(entered, -1) << "the only turn is held";
    stop.Set();
    waiter.join();
    EXPECT_EQ(entered, 0);
    turns.Leave();
    EXPECT_TRUE(turns.Enter()) << "a free turn is still taken";
}
