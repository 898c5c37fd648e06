// What a download is started with, and the engine's waiting times.
#pragma once

#include <cstdint>

class CVQDocNode;

struct CVQStartRequest {
    int type = 0;                 // a download type; 0: chosen as the user or the rules decide
    bool unattended = false;      // started by the command line or the scheduler: nobody to ask
    bool scheduled = false;       // started by the scheduler
    bool preview = false;         // "Preview website": never in branch mode
    CVQDocNode* branch = nullptr; // "Download Branch": only this node's subtree
    std::uint32_t branchId = 0;   // the same by node id (a window's request); found at the start
    bool convert = false;         // the command line asked for the conversion pass
    bool deleteOutright = false;  // outdated files are deleted, not moved to the trash
};

// The engine's pauses in milliseconds, and its turns at reading pages. The defaults are the
// program's; only tests and the benchmark shorten them.
struct CVQEngineOptions {
    int workerStaggerMs = 500; // between the starts of two workers
    int retryPauseMs = 500;    // before a file is tried again
    int pollMs = 500;          // idle and paused workers look again after this
    int closeWaitMs = 10000;   // the longest closing waits for the workers
    int countdownSeconds = 5;  // before the conversion pass and the AutoSync export
    int parseTurns = 0;        // workers reading pages at once; 0: the machine's processors
};
