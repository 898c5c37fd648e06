// A queue of nodes and the threads that rewrite their files.
#include "core/engine/rewrite_crew.h"

#include <algorithm>

namespace {

// Nodes waiting per thread: enough that no thread waits for the walk, few enough that a cancel
// of the pass is not far behind.
constexpr std::size_t kQueuedPerThread = 16;
// Nodes a thread takes from the queue at once.
constexpr std::size_t kTakenAtOnce = 4;

} // namespace

CVQRewriteCrew::CVQRewriteCrew(int threads, Rewrite rewrite, Done done)
    : m_rewrite(std::move(rewrite)), m_done(std::move(done)),
      m_releaser(std::make_unique<CVQFileReleaser>(threads)) {
    if (threads <= 1) {
        m_ownParser = std::make_unique<CVQParser>();
        m_ownSpare = std::make_unique<CVQSpareFile>();
        m_ownParser->ReleaseOldFilesTo(m_releaser.get());
        m_ownParser->RecycleOldFilesIn(m_ownSpare.get());
        return;
    }
    m_maxQueued = kQueuedPerThread * static_cast<std::size_t>(threads);
    m_threads.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { Work(); });
}

CVQRewriteCrew::~CVQRewriteCrew() {
    Finish();
}

void CVQRewriteCrew::RewriteOne(CVQParser& parser, CVQDocNode& node) {
    if (!m_rewrite(parser, node))
        ++m_failed;
    if (m_done)
        m_done(node);
}

void CVQRewriteCrew::Add(CVQDocNode& node) {
    if (m_ownParser) {
        RewriteOne(*m_ownParser, node);
        return;
    }
    std::unique_lock lock(m_lock);
    m_walkWaits = true;
    m_room.wait(lock, [this] { return m_queue.size() < m_maxQueued; });
    m_walkWaits = false;
    m_queue.push_back(&node);
    // Only an idle thread needs waking; a busy one comes back for the node on its own.
    const bool wake = m_idle > 0;
    lock.unlock();
    if (wake)
        m_work.notify_one();
}

void CVQRewriteCrew::Work() {
    CVQParser parser;
    CVQSpareFile spare; // removed as the thread ends
    parser.ReleaseOldFilesTo(m_releaser.get());
    parser.RecycleOldFilesIn(&spare);
    std::vector<CVQDocNode*> batch;
    while (true) {
        std::unique_lock lock(m_lock);
        ++m_idle;
        m_work.wait(lock, [this] { return !m_queue.empty() || m_finishing; });
        --m_idle;
        if (m_queue.empty())
            return;
        // A few nodes at a time, so that the lock is taken once for them; the others' share
        // stays in the queue.
        const std::size_t take = std::min(kTakenAtOnce, m_queue.size());
        batch.assign(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(take));
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(take));
        // The walk waits for half the queue to be free, not for each node taken: it then hands
        // over many nodes for one wake-up.
        const bool wakeWalk = m_walkWaits && m_queue.size() <= m_maxQueued / 2;
        lock.unlock();
        if (wakeWalk)
            m_room.notify_one();
        for (CVQDocNode* node : batch)
            RewriteOne(parser, *node);
    }
}

void CVQRewriteCrew::Finish() {
    {
        const std::lock_guard lock(m_lock);
        m_finishing = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
    if (m_ownParser) {
        m_ownParser->ReleaseOldFilesTo(nullptr);
        m_ownParser->RecycleOldFilesIn(nullptr);
    }
    m_ownSpare.reset();
    m_releaser.reset();
}
