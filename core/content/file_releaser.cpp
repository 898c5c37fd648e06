// Closing the old files of rewritten pages off the rewriting threads.
#include "core/content/file_releaser.h"

#include <algorithm>
#include <unistd.h>

namespace {

// Files held open at most: well within the usual limit of a process's open files.
constexpr std::size_t kMaxHeld = 256;

} // namespace

CVQFileReleaser::CVQFileReleaser(int threads) {
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { Work(); });
}

CVQFileReleaser::~CVQFileReleaser() {
    {
        const std::lock_guard lock(m_lock);
        m_ending = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void CVQFileReleaser::Release(int fd) {
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_held.size() < kMaxHeld; });
    m_held.push_back(fd);
    lock.unlock();
    m_changed.notify_all();
}

void CVQFileReleaser::Work() {
    std::vector<int> batch;
    while (true) {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return !m_held.empty() || m_ending; });
        if (m_held.empty())
            return;
        // Half of what waits, so that the other threads have their share.
        const std::size_t take = (m_held.size() + 1) / 2;
        batch.assign(m_held.end() - static_cast<std::ptrdiff_t>(take), m_held.end());
        m_held.resize(m_held.size() - take);
        lock.unlock();
        m_changed.notify_all(); // room for the rewriters
        for (const int fd : batch)
            ::close(fd);
    }
}
