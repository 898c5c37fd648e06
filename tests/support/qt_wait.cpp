/*
 * Polls a condition while pumping the Qt event loop, so queued signals and timers can make it come
 * true.
 */
#include "tests/support/qt_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <thread>

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Each round gives events up to 20 ms, then sleeps 5 ms.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
