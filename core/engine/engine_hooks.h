// What the engine calls beyond the download itself: the countdown window, the conversion pass,
// the AutoSync export, the dial-up connection and the front end that follows up the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class CVQDoc;
class CVQStopSignal;

// The export of the project after a download (AutoSync). This one does nothing.
class CVQAutoSync {
public:
    virtual ~CVQAutoSync() = default;
    virtual void Export(CVQDoc& /*doc*/) {}
};

// How a download ended, for the front end that runs the follow-up (exit, shut down, hang up).
struct CVQDownloadOutcome {
    int runState = 0;
    int stopReason = 0;
    bool stoppedByUser = false; // the stop request was set when the download ended
    bool preview = false;
    bool unattended = false;
    bool scheduled = false;
};

// Counts seconds down showing text (its "%d" the seconds left); false when cancelled. It must
// return false at once when stop is set (CVQPrompt::Wait and CVQStopSignal's waits do): the
// countdowns run on the control thread of the download, and a window that shows one posts it to
// its own thread and waits through a CVQPrompt, so that closing the project never waits for it.
using CVQCountdown =
    std::function<bool(int seconds, const std::string& text, const CVQStopSignal& stop)>;

// The dial-up connection around a download. This one needs none and always succeeds.
class CVQDialUp {
public:
    virtual ~CVQDialUp() = default;
    // Called on the control thread before the first address (a stop request ends the wait);
    // false with the dialer's message when a configured connection cannot be made.
    virtual bool Connect(CVQDoc& /*doc*/, std::string& /*message*/) { return true; }
    // Called on the control thread when a download ended, unless the project is being closed:
    // the front end's rules decide whether to hang up, after countdown.
    virtual void DownloadEnded(CVQDoc& /*doc*/, const CVQDownloadOutcome& /*outcome*/,
                               const CVQCountdown& /*countdown*/) {}
};

// The question before stored files that the web site no longer has go, when more would go than a
// user expects.
struct CVQOutdatedQuestion {
    std::size_t count = 0;    // the files that would go
    std::uint64_t stored = 0; // the files the copy held when the download started
    std::string why;          // the reason for asking, in words
    bool toTrash = true;      // false: they would be deleted, not moved to the trash
    bool unattended = false;  // the command line or the scheduler started the download
    std::string text;         // the whole question, as a window shows it
};

// The hooks run on the control thread of the download, never on the window's.
struct CVQEngineHooks {
    // None goes ahead at once; a stopped run is asked nothing.
    CVQCountdown countdown;
    // The conversion pass over the new files; none converts nothing.
    std::function<void(CVQDoc& doc)> convertLinks;
    CVQAutoSync* autoSync = nullptr; // none: nothing is exported
    CVQDialUp* dialUp = nullptr;     // none: no connection is made
    // The end-of-download call, unless the project is being closed: the front end's follow-up
    // (exit, shut down, hang up). It returns at once; a window runs the follow-up, with its
    // countdowns, on its own thread.
    std::function<void(const CVQDownloadOutcome& outcome)> downloadEnded;
    // True lets the outdated files go. It must return false at once when stop is set, as the
    // countdown does. None keeps them: nobody said yes.
    std::function<bool(const CVQOutdatedQuestion& question, const CVQStopSignal& stop)>
        confirmOutdated;
};
