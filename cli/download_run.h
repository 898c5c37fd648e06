// The terminal's side of a download session: the run started without a user, the progress
// line, Ctrl+C as Stop, the countdowns on one redrawn line and the exit code the end gives.
#pragma once

#include "cli/interrupt_guard.h"
#include "core/engine/engine_hooks.h"
#include "core/engine/engine_options.h"
#include "core/session/command_line.h"
#include "core/session/session_front.h"

#include <atomic>
#include <chrono>
#include <string>

class CVQDoc;
class CVQStopSignal;
class CVQTerminalObserver;
struct CVQCliContext;

struct CVQDownloadRunResult {
    int exitCode = 1;
    bool started = false;
    bool stoppedByUser = false; // Ctrl+C
    CVQDownloadOutcome outcome;
};

// Ctrl+C is the run's Stop from the object's construction to its end, the follow-up of the
// download included.
class CVQDownloadRun : public CVQSessionFront {
public:
    CVQDownloadRun(CVQCliContext& context, CVQDoc& doc, CVQTerminalObserver& observer);

    // 1-10 after the start (the engine starts every download at 10); 0 leaves it.
    void SetSpeedLevel(int level) { m_speedLevel = level; }
    // The desktop program's command line the download was started with: its "-DISC" decides
    // whether a line the program dialed is hung up at the end, and its "-EXIT" and "-SHUTDOWN"
    // (with the "AutoShutdown" option) what follows the download. Without one, nothing follows.
    void SetCommandLine(const CVQCommandLine& line) {
        m_commandLine = line;
        m_followUp = true;
    }
    // Outdated files past the share a user expects go all the same ("--delete-outdated=force");
    // otherwise they stay and the terminal says how they can go.
    void SetForceOutdated(bool force) { m_forceOutdated = force; }

    // Runs the download to its end, saves the project and runs the follow-up.
    CVQDownloadRunResult Run(CVQStartRequest request);

    // Counts the seconds down on one redrawn line when a user can answer at the terminal: Enter
    // goes ahead at once, Ctrl+C skips (false). Without a terminal on the input it goes ahead at
    // once; after the user's stop (or during a stop) it skips at once.
    bool Countdown(int seconds, const std::string& text, const CVQStopSignal& stop) override;
    // Nobody answers at a terminal in the middle of a run: the flag is the answer.
    bool ConfirmOutdated(const CVQOutdatedQuestion& question, const CVQStopSignal& stop) override;
    void Refused(const std::string& text, bool unattended) override;
    bool FollowUpCountdown(int seconds, const std::string& text) override;

private:
    enum class VQKey { None, Enter, Skip };
    VQKey WaitForKey(std::chrono::milliseconds wait, int skips, const CVQStopSignal& stop);
    std::string Summary();
    std::string FullDisk() const;

    CVQCliContext& m_context;
    CVQDoc& m_doc;
    CVQTerminalObserver& m_observer;
    CVQInterruptGuard m_guard;
    int m_speedLevel = 0;
    bool m_forceOutdated = false;
    bool m_followUp = false;
    std::atomic<bool> m_outdatedKept{false};
    CVQCommandLine m_commandLine;
};
