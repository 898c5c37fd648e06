// A queue of nodes and the threads that rewrite their files.
#include "desktop/engine/rewrite_crew.h"

namespace {

// Nodes waiting per thread: enough that no thread waits for the walk, few enough that a cancel
// of the pass is not far behind.
constexpr std::size_t kQueuedPerThread = 4;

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
    m_changed.wait(lock, [this] { return m_queue.size() < m_maxQueued; });
    m_queue.push_back(&node);
    lock.unlock();
    m_changed.notify_all();
}

void CVQRewriteCrew::Work() {
    CVQParser parser;
    CVQSpareFile spare; // removed as the thread ends
    parser.ReleaseOldFilesTo(m_releaser.get());
    parser.RecycleOldFilesIn(&spare);
    while (true) {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_finishing; });
        if (m_queue.empty())
            return;
        CVQDocNode* node = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        m_changed.notify_all(); // room for the walk
        RewriteOne(parser, *node);
    }
}

void CVQRewriteCrew::Finish() {
    {
        const std::lock_guard lock(m_lock);
        m_finishing = true;
    }
    m_changed.notify_all();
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
