// Choosing the type of a download.
#include "core/engine/download_type.h"

#include "core/engine/tree_counts.h"
#include "core/project/download_state.h"

namespace vq {

namespace {

// A stopped run, or one still marked running because it never ended, counts as unfinished and can
// be continued.
bool Unfinished(int runState) {
    return runState == kRunStopped || runState == kRunRunning;
}

} // namespace

int UnattendedDownloadType(int runState) {
    return Unfinished(runState) ? kDownloadContinue : kDownloadNew;
}

CVQDownloadTypeChoice DownloadTypeChoice(int runState, const CVQTreeCounts& counts) {
    CVQDownloadTypeChoice choice;
    const bool unfinished = Unfinished(runState);
    // With nothing to continue, select, retry or analyze, the default choice (ask false) comes
    // back and a new download starts without asking.
    if (!unfinished && counts.selected == 0 && counts.failed == 0 && counts.incomplete == 0 &&
        !counts.toAnalyze)
        return choice;
    choice.ask = true;
    // Once the dialog shows, new is always offered and each nonzero count adds its bit; e.g.
    // selected 2, failed 0 gives new plus selected.
    choice.offered = kDownloadNew;
    if (unfinished || counts.toAnalyze)
        choice.offered |= kDownloadContinue;
    if (counts.selected)
        choice.offered |= kDownloadSelected;
    if (counts.failed)
        choice.offered |= kDownloadFailed;
    if (counts.incomplete)
        choice.offered |= kDownloadIncomplete;
    // Selected takes precedence over continue; with neither offered, preselected keeps its
    // default.
    if (choice.offered & kDownloadSelected)
        choice.preselected = kDownloadSelected;
    else if (choice.offered & kDownloadContinue)
        choice.preselected = kDownloadContinue;
    return choice;
}

} // namespace vq
