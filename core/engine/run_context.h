// What the control thread and the workers of one running download share: the project, the
// run's request and hooks, the next-node choice, the worker slots and the wake-ups.
#pragma once

#include "core/content/file_releaser.h"
#include "core/content/probe_answers.h"
#include "core/engine/engine_hooks.h"
#include "core/engine/engine_options.h"
#include "core/engine/host_courtesy.h"
#include "core/engine/next_node.h"
#include "core/engine/outdated_files.h"
#include "core/engine/parse_turns.h"
#include "core/net/cookie_store.h"
#include "core/net/host_failures.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CVQDoc;

class CVQRunContext {
public:
    static constexpr int kMaxWorkers = 100;

    CVQRunContext(CVQDoc& doc, const CVQEngineOptions& options, const CVQEngineHooks& hooks,
                  const CVQStartRequest& request, CVQNextNode& nextNode);
    ~CVQRunContext();
    CVQRunContext(const CVQRunContext&) = delete;
    CVQRunContext& operator=(const CVQRunContext&) = delete;

    CVQDoc& Doc() { return m_doc; }
    const CVQEngineOptions& Options() const { return m_options; }
    const CVQEngineHooks& Hooks() const { return m_hooks; }
    const CVQStartRequest& Request() const { return m_request; }
    CVQNextNode& NextNode() { return m_nextNode; }
    CVQCookieStore& Cookies() { return m_cookies; }
    // What the workers' probes learnt of addresses without a known extension, for this run.
    CVQProbeAnswers& ProbeAnswers() { return m_probeAnswers; }
    // Lets go of the old files of pages rewritten during the download off the workers.
    CVQFileReleaser& FileReleaser() { return m_releaser; }
    CVQHostFailures& HostFailures() { return m_hostFailures; }
    // Each server's robots.txt, pauses and running transfers, for this run.
    CVQHostCourtesy& Courtesy() { return m_courtesy; }
    CVQParseTurns& ParseTurns() { return m_parseTurns; }
    // The stored files the web site no longer has, dealt with at the end of the run.
    CVQOutdatedFiles& Outdated() { return m_outdated; }
    // The start page of a start address (none when its first fetch failed before a node was
    // made).
    void NoteStart(CVQDocNode* node);
    // Whether the run reached its start pages: each one fetched is downloaded now; a download
    // of another type than "new" fetches none and counts its first start page as it stands.
    bool StartsReached() const;
    bool SpecialType() const;
    // The files total of the panel for the special types: the nodes chosen at the start.
    void SetChosenCount(std::uint64_t count) { m_chosen = count; }
    void SendTotals();

    // Sleeps up to ms; false at once when the stop request is set.
    bool Sleep(int ms);
    // The wake-ups so far. A worker reads it before it looks for work and hands it to
    // WaitForWork: a wake-up that comes between the look and the wait then ends the wait at once.
    std::uint64_t WakeSerial() const { return m_wakeSerial.load(); }
    // An idle worker's wait: up to ms, shorter when work may have come (a wake-up since
    // seenSerial) or the run ends.
    void WaitForWork(int ms, std::uint64_t seenSerial);
    // The wait between two worker starts: up to ms, shorter when the download stops or worker 0
    // has found no work left (then no further worker is wanted); false in those cases.
    bool StaggerPause(int ms);
    // A worker finished a node (it may have added nodes) or took one while others idle (more
    // may wait): one idle worker looks. It passes the wake-up on when it finds work too, so
    // a page with many links wakes as many workers as take its links, one after the other.
    void WakeUp();
    // The stop request was set, the run may be over or a worker ended: every wait ends.
    void WakeAll();

    // Worker slots. A reserved slot is kept for a worker that is still to be launched, so that
    // worker 0 does not start it a second time.
    bool Reserve(int index);
    // A reserved slot that will not be launched (the download stopped or ran out of work first).
    void Unreserve(int index);
    void Launch(int index, std::string startAddress);
    void Ended(int index);
    // Whether a running worker other than self is without its idle flag; under the queue lock.
    // A worker not launched yet holds no node and brings no work, so it does not keep the run.
    bool OthersBusy(int self) const;
    void Join(int index);
    void JoinAll();

private:
    enum class VQSlot { kEmpty, kReserved, kRunning, kEnded };

    CVQDoc& m_doc;
    const CVQEngineOptions& m_options;
    const CVQEngineHooks& m_hooks;
    CVQStartRequest m_request;
    CVQNextNode& m_nextNode;
    CVQCookieStore m_cookies;
    CVQProbeAnswers m_probeAnswers;
    CVQFileReleaser m_releaser{1};
    CVQHostFailures m_hostFailures;
    CVQHostCourtesy m_courtesy;
    CVQParseTurns m_parseTurns;
    CVQOutdatedFiles m_outdated;
    std::uint64_t m_chosen = 0;
    mutable std::mutex m_startLock;
    std::vector<CVQDocNode*> m_starts;

    // Sleeps wait for the stop alone (the stop signal's own wait), idle workers for work too: a
    // finished node does not wake every sleeping worker, and none when no worker is idle.
    std::mutex m_waitLock;
    std::condition_variable m_workWake;
    std::condition_variable m_staggerWake;      // the control thread between two worker starts
    std::atomic<std::uint64_t> m_wakeSerial{0}; // raised under m_waitLock
    int m_idleWaiting = 0;                      // workers in WaitForWork

    mutable std::mutex m_slotLock;
    std::array<VQSlot, kMaxWorkers> m_slots{};
    std::array<std::thread, kMaxWorkers> m_threads;
};
