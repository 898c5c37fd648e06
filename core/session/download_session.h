// One download of an open project as both front ends run it: the project's download lock from
// the start until the end is saved, the conversion pass, the AutoSync export and the dial-up
// line around the run, the auto-save during it, the project's save at its end and the follow-up
// (exit, shut down) that the command line, a scheduled run or the options ask for. The front end
// only shows and asks, through its CVQSessionFront.
#pragma once

#include "core/engine/engine_hooks.h"
#include "core/engine/engine_options.h"
#include "core/session/after_download.h"
#include "core/session/auto_save_timer.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CVQConversion;
class CVQDoc;
class CVQDownloadDialUp;
class CVQDownloadEngine;
class CVQDownloadLockHold;
class CVQRas;
class CVQSessionFront;
struct CVQProgramOptions;

enum class VQSessionStart {
    kStarted,
    kRunning,    // a run of this session has not been taken in yet
    kLocked,     // another program holds the project's lock: the front was told why
    kNotStarted, // the engine refused (nothing to download, no connection)
};

// What the end of a run gave, taken in on the front's thread.
struct CVQSessionEnd {
    bool ended = false; // a run was taken in
    bool saved = true;  // the project was saved with its run state (or has no file yet)
    // How the run ended; none when the project was being closed.
    std::optional<CVQDownloadOutcome> outcome;
};

class CVQDownloadSession {
public:
    using Clock = std::chrono::steady_clock;

    // doc, ras, options and front outlive the session.
    CVQDownloadSession(CVQDoc& doc, CVQRas& ras, const CVQProgramOptions& options,
                       CVQSessionFront& front);
    // Stops a running download as closing the project does.
    ~CVQDownloadSession();
    CVQDownloadSession(const CVQDownloadSession&) = delete;
    CVQDownloadSession& operator=(const CVQDownloadSession&) = delete;

    CVQDownloadEngine& Engine() { return *m_engine; }
    CVQConversion& Conversion() { return *m_conversion; }

    // Where the run came from: the desktop program's command line (its -D, -EXIT, -SHUTDOWN,
    // -DISC) and a scheduled run decide the follow-up and the hang-up with the options.
    void SetCommandLine(const CVQCommandLine& line) { m_origin.commandLine = line; }
    void SetScheduledRun(const CVQScheduledRun& run) { m_origin.scheduled = run; }
    // Off: the end runs no follow-up (a command of the terminal that ends by itself).
    void SetFollowUp(bool on) { m_followUp = on; }
    // On: the project is also saved every few seconds during the run, so that a program killed
    // in the middle loses little.
    void SetProgressSaves(bool on) { m_progressSaves = on; }

    // Takes the project's download lock and starts the engine; the lock is held until RunEnded.
    VQSessionStart Start(CVQStartRequest request);
    void Stop();
    // Pausing, and continuing after a pause.
    void Pause(bool paused);
    // Stops as closing the project does and takes the end in without a follow-up (into end when
    // given); false when the run did not end in time (the project must then stay open).
    bool StopForClose(CVQSessionEnd* end = nullptr);
    // From a start until the front took the end in.
    bool Runs() const;
    bool Paused() const;
    // True once the engine's run has ended (its end may not be taken in yet).
    bool WaitUntilEnded(std::chrono::milliseconds wait);

    // Called by the front on its own thread a few times a second during a run: the auto-save.
    void Tick(Clock::time_point now);
    // Called by the front on its own thread once the run ended (after RunEndNoticed, or when its
    // notices say so): the project saved with its run state, the lock let go, then the follow-up
    // unless followUp is false (the front is closing). A second call takes nothing in.
    CVQSessionEnd RunEnded(bool followUp = true);

private:
    class CVQFinish;
    void InstallHooks();
    CVQDownloadEnd EndRules() const;
    bool SaveAtEnd();
    void FollowUp(const CVQDownloadOutcome& outcome);

    CVQDoc& m_doc;
    CVQRas& m_ras;
    const CVQProgramOptions& m_options;
    CVQSessionFront& m_front;
    CVQDownloadEnd m_origin;
    bool m_followUp = true;
    bool m_progressSaves = false;
    // The dial-up line of the current run; it outlives the engine's use of it.
    std::unique_ptr<CVQDownloadDialUp> m_dialUp;
    // Both refer to the project; the conversion outlives the engine that calls it.
    std::unique_ptr<CVQConversion> m_conversion;
    std::unique_ptr<CVQDownloadEngine> m_engine;
    std::unique_ptr<CVQDownloadLockHold> m_lockHold;
    std::optional<CVQAutoSaveTimer> m_autoSave;
    Clock::time_point m_nextProgressSave;
    // Written by the control thread as the run ends, taken by the front's thread.
    std::mutex m_outcomeLock;
    std::optional<CVQDownloadOutcome> m_outcome;
};
