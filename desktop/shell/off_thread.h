// Work off the window's thread: the one way the desktop program waits on the network or a disk
// without freezing its window. The work runs on a pool thread; what follows runs on the window's
// thread, and only while the object it belongs to is still there.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <utility>

namespace vq {

// Runs work on a pool thread, then the function it returns on the window's thread, unless
// receiver has been deleted meanwhile or the program is ending: then the continuation is dropped.
// work may touch only what it owns (copies, shared pointers). The pool is not waited for at
// exit, so that a wait that cannot be ended (a drive that does not answer) holds up neither a
// window nor the end of the program.
void RunOffThread(QObject* receiver, std::function<std::function<void()>()> work);

// The same with a result: done(result) on the window's thread.
template <typename Work, typename Done> void RunOffThread(QObject* receiver, Work work, Done done) {
    RunOffThread(receiver, [work = std::move(work), done = std::move(done)]() mutable {
        auto result = std::make_shared<decltype(work())>(work());
        return std::function<void()>([done, result] { done(std::move(*result)); });
    });
}

} // namespace vq
