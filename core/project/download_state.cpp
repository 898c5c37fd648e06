// Skip requests and counters of a running download.
#include "core/project/download_state.h"

#include "core/project/doc_observer.h"

bool CVQDownloadState::TakeSkipRequest(int worker) {
    if (worker < 0 || worker >= kMaxWorkers)
        return false;
    return skipRequests[static_cast<std::size_t>(worker)].exchange(false);
}

void CVQDownloadState::RequestSkip(int worker) {
    if (worker >= 0 && worker < kMaxWorkers)
        skipRequests[static_cast<std::size_t>(worker)] = true;
}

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
    carriedFiles = 0;
    carriedFailed = 0;
    carriedBytes = 0;
}

// The stored-files counter of a continued download starts at the downloaded nodes already, so
// that the file limit counts the whole project; the handled and failed files and the bytes
// carry the same start here, so that "Processed" never falls behind "Downloaded".
void CVQDownloadState::FillTotals(CVQDownloadTotals& totals) const {
    const std::uint64_t failed = carriedFailed;
    totals.processed = filesHandled + carriedFiles;
    totals.downloaded = filesStored;
    totals.filtered = filesFiltered;
    totals.errors = filesFailed + failed;
    const std::uint64_t bytes = carriedBytes;
    totals.bytesStored = bytesStored + bytes;
    totals.carried = carriedFiles + failed;
    totals.carriedBytes = bytes;
}
