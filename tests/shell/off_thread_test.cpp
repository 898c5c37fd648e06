/*
 * Checks that vq::RunOffThread runs its work function on a thread other than the caller's and
 * hands the result to the continuation back on the thread that owns the receiver. It also checks
 * that a receiver destroyed before the result arrives is never called, while the work still runs
 * to its end.
 */
#include "desktop/shell/off_thread.h"
#include "tests/support/qt_wait.h"

#include <QObject>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace {

TEST(OffThread, TheResultArrivesOnTheWindowsThread) {
    QObject receiver;
    const std::thread::id window = std::this_thread::get_id();
    std::thread::id worker, continued;
    std::string result;
    vq::RunOffThread(
        &receiver,
        [&worker] {
            worker = std::this_thread::get_id();
            return std::string("read");
        },
        [&](std::string value) {
            continued = std::this_thread::get_id();
            result = std::move(value);
        });
    // The continuation arrives through the event loop, so WaitUntil keeps it turning until the
    // result is set or the limit passes.
    ASSERT_TRUE(WaitUntil([&] { return !result.empty(); }, 5000));
    EXPECT_EQ(result, "read");
    EXPECT_NE(worker, window);
    EXPECT_EQ(continued, window);
}

// A window closed while its work runs is never called back; the work still ends.
TEST(OffThread, AReceiverDeletedMeanwhileIsNotCalled) {
    auto receiver = std::make_unique<QObject>();
    auto release = std::make_shared<std::promise<void>>();
    auto ended = std::make_shared<std::promise<void>>();
    std::shared_future<void> go = release->get_future().share();
    std::future<void> workEnded = ended->get_future();
    bool called = false;
    vq::RunOffThread(
        receiver.get(),
        [go, ended] {
            go.wait();
            ended->set_value();
            return 1;
        },
        [&called](int) { called = true; });
    // The receiver goes before the worker is released, so it is already gone by the time any
    // result can exist.
    receiver.reset();
    release->set_value();
    ASSERT_EQ(workEnded.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    WaitUntil([] { return false; }, 200);
    EXPECT_FALSE(called);
}

} // namespace
