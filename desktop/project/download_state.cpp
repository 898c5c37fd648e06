// Skip requests and counters of a running download.
#include "desktop/project/download_state.h"

// Reads and clears the flag in one atomic exchange, so each RequestSkip is answered by at most one
// take; a worker index outside 0..kMaxWorkers-1 never has a request.
bool CVQDownloadState::TakeSkipRequest(int worker) {
    if (worker < 0 || worker >= kMaxWorkers)
        return false;
    return skipRequests[static_cast<std::size_t>(worker)].exchange(false);
}

void CVQDownloadState::RequestSkip(int worker) {
    if (worker >= 0 && worker < kMaxWorkers)
        skipRequests[static_cast<std::size_t>(worker)] = true;
}

// Resets every slot's skip request and idle flag together, so no flag from an earlier run carries
// into the next one.
void CVQDownloadState::ClearWorkerSlots() {
    for (auto& request : skipRequests)
        request = false;
    for (auto& flag : idle)
        flag = false;
}

void CVQDownloadState::ResetCounters() {
    filesStored = 0;
    filesTransferred = 0;
    filesHandled = 0;
    filesFailed = 0;
    filesFiltered = 0;
    bytesStored = 0;
    bytesAll = 0;
}
