// The shared state of a running download: waits that a stop ends at once, and worker slots.
#include "core/engine/run_context.h"

#include "core/engine/download_worker.h"
#include "core/project/doc.h"

#include <algorithm>
#include <chrono>

// The courtesy and the parse turns both watch the run's stop request; a parseTurns option of 0
// gives one turn per processor.
CVQRunContext::CVQRunContext(CVQDoc& doc, const CVQEngineOptions& options,
                             const CVQEngineHooks& hooks, const CVQStartRequest& request,
                             CVQNextNode& nextNode)
    : m_doc(doc), m_options(options), m_hooks(hooks), m_request(request), m_nextNode(nextNode),
      m_courtesy(doc.Run().stopRequest), m_parseTurns(options.parseTurns, doc.Run().stopRequest) {
    m_slots.fill(VQSlot::kEmpty);
}

CVQRunContext::~CVQRunContext() {
    // Every worker thread captures this context, so all of them are joined before its members go.
    JoinAll();
}

bool CVQRunContext::SpecialType() const {
    return IsSpecialDownload(m_doc.Run().downloadType);
}

void CVQRunContext::NoteStart(CVQDocNode* node) {
    std::lock_guard lock(m_startLock);
    m_starts.push_back(node);
}

bool CVQRunContext::StartsReached() const {
    std::lock_guard lock(m_startLock);
    // Downloads other than "new" note no start pages, so the first child of the tree's root stands
    // for them, read under the tree lock.
    if (m_doc.Run().downloadType != kDownloadNew) {
        std::lock_guard treeLock(m_doc.Tree().Lock());
        const CVQDocNode* root = m_doc.Tree().Root();
        const CVQDocNode* first = root ? root->firstChild.load() : nullptr;
        return first && first->status == kStatusDownloaded;
    }
    // A new download whose start addresses all failed before a node was made has reached nothing.
    if (m_starts.empty())
        return false;
    return std::all_of(m_starts.begin(), m_starts.end(), [](const CVQDocNode* node) {
        return node && node->status == kStatusDownloaded;
    });
}

void CVQRunContext::SendTotals() {
    const CVQDownloadState& run = m_doc.Run();
    CVQDownloadTotals totals;
    totals.found = SpecialType() ? m_chosen : m_doc.Tree().NodeCount();
    run.FillTotals(totals);
    m_doc.Totals(totals);
}

bool CVQRunContext::Sleep(int ms) {
    return m_doc.Run().stopRequest.Sleep(std::chrono::milliseconds(ms));
}

void CVQRunContext::WaitForWork(int ms, std::uint64_t seenSerial) {
    std::unique_lock lock(m_waitLock);
    ++m_idleWaiting;
    // Ends early once the serial moved past seenSerial: a worker that read 7, then saw WakeUp
    // raise it to 8 before waiting, returns at once.
    m_workWake.wait_for(lock, std::chrono::milliseconds(ms), [this, seenSerial] {
        return m_wakeSerial != seenSerial || m_doc.Run().stopRequest.IsSet();
    });
    --m_idleWaiting;
}

bool CVQRunContext::StaggerPause(int ms) {
    const CVQDownloadState& state = m_doc.Run();
    std::unique_lock lock(m_waitLock);
    // True only when the full ms passed; false when the stop was set or keepWaiting was cleared.
    return !m_staggerWake.wait_for(lock, std::chrono::milliseconds(ms), [&state] {
        return state.stopRequest.IsSet() || !state.keepWaiting.load();
    });
}

void CVQRunContext::WakeUp() {
    bool anyIdle = false;
    {
        std::lock_guard lock(m_waitLock);
        // Raised under m_waitLock so that a waiter checking its predicate under the same lock
        // cannot miss it.
        ++m_wakeSerial;
        anyIdle = m_idleWaiting > 0;
    }
    if (anyIdle)
        m_workWake.notify_one();
}

void CVQRunContext::WakeAll() {
    // Sleeps end at the stop request itself; idle workers and the control thread are woken here.
    {
        std::lock_guard lock(m_waitLock);
        ++m_wakeSerial;
    }
    m_workWake.notify_all();
    m_staggerWake.notify_all();
}

bool CVQRunContext::Reserve(int index) {
    if (index < 0 || index >= kMaxWorkers)
        return false;
    std::thread finished;
    {
        std::lock_guard lock(m_slotLock);
        VQSlot& slot = m_slots[static_cast<std::size_t>(index)];
        // Empty and ended slots are accepted; an ended one still holds its thread, which is joined
        // below.
        if (slot == VQSlot::kReserved || slot == VQSlot::kRunning)
            return false;
        slot = VQSlot::kReserved;
        // Moved out under the lock and joined outside it, as the ending worker takes m_slotLock in
        // Ended.
        finished = std::move(m_threads[static_cast<std::size_t>(index)]);
    }
    // A worker that ended earlier in this run has returned or is about to.
    if (finished.joinable())
        finished.join();
    return true;
}

void CVQRunContext::Unreserve(int index) {
    std::lock_guard lock(m_slotLock);
    VQSlot& slot = m_slots[static_cast<std::size_t>(index)];
    // Running and ended slots are left as they are.
    if (slot == VQSlot::kReserved)
        slot = VQSlot::kEmpty;
}

void CVQRunContext::Launch(int index, std::string startAddress) {
    std::lock_guard lock(m_slotLock);
    const auto at = static_cast<std::size_t>(index);
    m_slots[at] = VQSlot::kRunning;
    // The slot's thread must be empty here, as Reserve leaves it: assigning over a joinable
    // std::thread ends the program.
    m_threads[at] = std::thread([this, index, address = std::move(startAddress)]() mutable {
        CVQDownloadWorker worker(*this, index, std::move(address));
        worker.Run();
    });
}

void CVQRunContext::Ended(int index) {
    {
        std::lock_guard lock(m_slotLock);
        m_slots[static_cast<std::size_t>(index)] = VQSlot::kEnded;
    }
    // Worker 0 may be the one waiting to see that nobody is busy any more.
    WakeAll();
}

bool CVQRunContext::OthersBusy(int self) const {
    m_doc.QueueLock().AssertHeld();
    std::lock_guard lock(m_slotLock);
    for (int i = 0; i < kMaxWorkers; ++i) {
        if (i == self)
            continue;
        const bool running = m_slots[static_cast<std::size_t>(i)] == VQSlot::kRunning;
        // Reserved slots never count; a running worker counts only while its idle flag is clear.
        if (running && !m_doc.Run().idle[static_cast<std::size_t>(i)])
            return true;
    }
    return false;
}

void CVQRunContext::Join(int index) {
    std::thread thread;
    {
        std::lock_guard lock(m_slotLock);
        thread = std::move(m_threads[static_cast<std::size_t>(index)]);
    }
    if (thread.joinable())
        thread.join();
}

void CVQRunContext::JoinAll() {
    // Worker 0 may start workers until it ends; wait for it first.
    Join(0);
    for (int i = 1; i < kMaxWorkers; ++i)
        Join(i);
    std::lock_guard lock(m_slotLock);
    // Reset only after every join, so the next run finds all slots empty.
    m_slots.fill(VQSlot::kEmpty);
}
