// The state of a project's running download that the engine, the client and the parser share.
#pragma once

#include "core/project/stop_signal.h"

#include <array>
#include <atomic>
#include <cstdint>

struct CVQDownloadTotals;

enum VQDownloadType : int {
    kDownloadNew = 1,
    kDownloadContinue = 2,
    kDownloadSelected = 4,
    kDownloadFailed = 8,
    kDownloadIncomplete = 16,
};

// "Download only selected files", "... files that failed before", "... incomplete files".
constexpr bool IsSpecialDownload(int type) {
    return type == kDownloadSelected || type == kDownloadFailed || type == kDownloadIncomplete;
}

enum VQStopReason : int { kStopNone = 0, kStopFileCount = 1, kStopTime = 2, kStopDiskSpace = 3 };

enum VQRunState : int {
    kRunNever = 0,
    kRunStopped = 1,
    kRunCompleted = 2,
    kRunPreviewCompleted = 3,
    kRunRunning = 4,
};

class CVQDocNode;

// What changes while a download runs, apart from the tree: the run's flags and counters. Flags
// and counters are atomics: each is read and written as one value, which is what the separate
// per-counter locks of the engine guard. The settings record holds none of this: it is replaced
// as a whole when the user edits it, and only the run state (saved with it) is written at the
// start and the end of a run.
struct CVQDownloadState {
    static constexpr int kMaxWorkers = 100;

    std::atomic<int> downloadType{kDownloadNew};
    std::atomic<bool> preview{false};
    std::atomic<bool> branchMode{false};
    std::atomic<CVQDocNode*> branchNode{nullptr};
    std::atomic<bool> running{false};
    // Set by Stop, by closing and by a failed file write; every loop polls it and every wait of
    // the run ends at it.
    CVQStopSignal stopRequest;
    std::atomic<bool> paused{false};
    std::atomic<bool> keepWaiting{false};
    std::atomic<bool> closing{false};       // the stop came from closing the project
    std::atomic<bool> stoppedByUser{false}; // kept after the run for the after-download actions
    std::atomic<int> stopReason{kStopNone};
    // A file could not be written for want of room: the copy's disk is full.
    std::atomic<bool> diskFull{false};
    std::atomic<int> speedLevel{10};
    // Full speed chosen in the window (the speed slider's last step): at level 10 no pacing, as
    // the "NoPacing" option gives. Kept from run to run; a start sets only the level.
    std::atomic<bool> fullSpeed{false};
    std::atomic<int> threadLimit{5}; // VQ_THREADS as the running download sees it
    std::atomic<int> startIndex{0};
    std::atomic<std::int64_t> startTime{0}; // seconds since the epoch

    std::array<std::atomic<bool>, kMaxWorkers> skipRequests{};
    std::array<std::atomic<bool>, kMaxWorkers> idle{};
    // Set while the conversion pass runs; a stop clears it, which ends the pass.
    std::atomic<bool> converting{false};
    // What the conversion pass rewrites: 1 only the files of this download, 0 all files.
    std::atomic<int> conversionScope{0};
    // The "Convert Links" command converts also when VQ_UPDLINKS is 0 (as 1).
    std::atomic<bool> convertCommand{false};

    std::atomic<std::uint64_t> filesStored{0};
    // Files the copy held when the download started (nodes downloaded before it).
    std::atomic<std::uint64_t> filesStoredBefore{0};
    std::atomic<std::uint64_t> filesTransferred{0}; // stored files whose body came in this run
    std::atomic<std::uint64_t> filesHandled{0};
    std::atomic<std::uint64_t> filesFailed{0};
    std::atomic<std::uint64_t> filesFiltered{0};
    std::atomic<std::uint64_t> bytesStored{0};
    std::atomic<std::uint64_t> bytesAll{0};
    // What a continued download finds done in the tree at its start (downloaded and failed
    // nodes, the downloaded bytes): the counts shown go on from there, while the limits on the
    // bytes of a run still count this run's bytes alone.
    std::atomic<std::uint64_t> carriedFiles{0};
    std::atomic<std::uint64_t> carriedFailed{0};
    std::atomic<std::uint64_t> carriedBytes{0};

    // Reads a worker's skip request and clears it in the same step; indices above 99 never skip.
    bool TakeSkipRequest(int worker);
    void RequestSkip(int worker);
    void ClearWorkerSlots();
    void ResetCounters();
    // The counts as the user sees them (all but "found", which the tree or the run's choice
    // gives): files handled, stored, filtered and failed, and the bytes stored, each with what
    // a continued download took over.
    void FillTotals(CVQDownloadTotals& totals) const;
};
