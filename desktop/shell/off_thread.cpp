// The pool behind the window's work off its thread.
#include "desktop/shell/off_thread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <mutex>

namespace {

// The application object while it takes continuations; cleared (under the lock) as it ends, so
// that a pool thread never posts to a destroyed one.
std::mutex g_postLock;
QCoreApplication* g_postTarget = nullptr;

void StopPosting() {
    const std::lock_guard lock(g_postLock);
    g_postTarget = nullptr;
}

// Made once and never deleted: deleting a pool waits for its threads.
QThreadPool& Pool() {
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setExpiryTimeout(30000);
        made->setMaxThreadCount(16);
        return made;
    }();
    return *pool;
}

void Post(const QPointer<QObject>& receiver, std::function<void()> next) {
    const std::lock_guard lock(g_postLock);
    if (!g_postTarget)
        return;
    // Posting only queues an event: the lock is never held across a wait.
    QMetaObject::invokeMethod(
        g_postTarget,
        [receiver, next = std::move(next)] {
            if (receiver && next)
                next();
        },
        Qt::QueuedConnection);
}

} // namespace

namespace vq {

void RunOffThread(QObject* receiver, std::function<std::function<void()>()> work) {
    {
        const std::lock_guard lock(g_postLock);
        if (!g_postTarget && QCoreApplication::instance()) {
            g_postTarget = QCoreApplication::instance();
            qAddPostRoutine(StopPosting);
        }
    }
    // The guard is only read on the window's thread, in the posted call.
    QPointer<QObject> guard(receiver);
    Pool().start([guard, work = std::move(work)] { Post(guard, work()); });
}

} // namespace vq
