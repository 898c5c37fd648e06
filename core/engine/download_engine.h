// The download engine of a project: starts a download of the chosen type, runs its control
// thread and workers, and stops, pauses and skips on the user's command.
#pragma once

#include "core/engine/engine_hooks.h"
#include "core/engine/engine_link_rules.h"
#include "core/engine/engine_options.h"
#include "core/engine/next_node.h"
#include "core/engine/target_states.h"
#include "core/engine/tree_counts.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CVQDoc;
class CVQRunContext;

class CVQDownloadEngine {
public:
    // Installs the engine's link rules on the project; the engine must not outlive it.
    explicit CVQDownloadEngine(CVQDoc& doc, CVQEngineOptions options = {});
    // Stops a running download as closing the project does.
    ~CVQDownloadEngine();
    CVQDownloadEngine(const CVQDownloadEngine&) = delete;
    CVQDownloadEngine& operator=(const CVQDownloadEngine&) = delete;

    // Set before a download starts.
    CVQEngineHooks& Hooks() { return m_hooks; }
    // The conversion pass's rule for the parser (the conversion helper provides it).
    void SetConversionRule(CVQEngineLinkRules::ConversionRule rule);

    // "Start Download", "Download Branch", "Preview website", the scheduler and the command
    // line. Chooses the download type unless the request names one, prepares the tree and the
    // project on the calling thread (where questions are asked) and starts the control thread.
    // False when nothing started: a download runs, the user cancelled or the save directory
    // cannot be created.
    bool Start(CVQStartRequest request);
    // The type a start would use (0 when the user cancels the dialog).
    int ChooseDownloadType(bool unattended);

    // "Stop Download": returns at once; every wait of the run ends and every question the run
    // asks is withdrawn, so that the download ends as stopped within a transfer's poll.
    void Stop();
    // Closing the project or exiting: stops as closing does and waits for the end of the run
    // (a condition wait, at most the close wait). True once no download runs: a run that was
    // running has its run state set to 1 and the project saved. False when the run has not
    // ended within the wait (a thread stuck in a system call): the caller keeps the project and
    // asks again later, the window from its own timer; nothing is killed halfway.
    bool StopForClose();
    bool StopForClose(std::chrono::milliseconds wait);
    // "Pause Download" and resuming.
    void Pause(bool paused);
    // "Abort File Download" for one worker's transfer.
    void Skip(int worker);
    // A changed VQ_THREADS during a download.
    void SetThreadLimit(int threads);

    bool IsRunning() const;
    // The end of a run as a signal: true once a started download has ended completely (its
    // end of run done, its threads finished), false when timeout passed first.
    bool WaitUntilEnded(std::chrono::milliseconds timeout);
    // The same without a limit; the control thread is joined.
    void WaitUntilEnded();

    // The counts that decide which download commands are offered.
    CVQTreeCounts Counts();

private:
    bool Prepare(const CVQStartRequest& request, int type, std::vector<std::string>& startList);
    void PrepareTree(const CVQStartRequest& request, int type);
    void Control(std::vector<std::string> startList);
    void RunStartAddress(int index, const std::string& address);
    void Wake();
    void SignalEnded();
    void JoinControl();
    // Lets the project's lock go, once, whoever ends the run.
    void ReleaseLock();

    CVQDoc& m_doc;
    CVQEngineOptions m_options;
    CVQEngineHooks m_hooks;
    CVQNextNode m_nextNode;
    CVQEngineLinkRules m_linkRules;
    CVQTargetStates m_targets; // of the running download

    std::thread m_control;
    // The completion signal: false from a start until the control thread's last step.
    mutable std::mutex m_endLock;
    std::condition_variable m_endWake;
    bool m_ended = true;
    std::atomic<bool> m_holdsLock{false}; // the run holds the project's lock
    CVQStartRequest m_request;
    std::mutex m_contextLock;
    std::unique_ptr<CVQRunContext> m_context;
};
