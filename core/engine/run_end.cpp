// The end of a download.
#include "core/engine/run_end.h"

#include "core/engine/run_context.h"
#include "core/project/doc.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"

namespace {

int StopTextId(int reason) {
    switch (reason) {
    case kStopFileCount:
        return IDS_LOG_STOP_FILES;
    case kStopTime:
        return IDS_LOG_STOP_TIME;
    case kStopDiskSpace:
        return IDS_LOG_STOP_DISK;
    default:
        return 0;
    }
}

} // namespace

bool CVQRunEnd::ShouldConvert() const {
    const CVQDoc& doc = m_run.Doc();
    // Converting during the download leaves the links to files fetched after their page; the
    // pages holding them are marked, and the pass converts them.
    const bool flagged =
        doc.LinksNeedConversion() && !doc.Run().preview && doc.Settings()->updLinks != 0;
    return m_run.Request().convert || flagged;
}

// Neither stopped nor ended by a limit, not a preview, and something stored.
bool CVQRunEnd::Completed() const {
    const CVQDownloadState& state = m_run.Doc().Run();
    return !state.stopRequest && state.stopReason == kStopNone && !state.preview &&
           state.filesStored > 0;
}

// A stopped run asks nothing: the question would only be withdrawn.
bool CVQRunEnd::Countdown(int textId) const {
    const CVQStopSignal& stop = m_run.Doc().Run().stopRequest;
    if (stop.IsSet())
        return false;
    const auto& countdown = m_run.Hooks().countdown;
    return !countdown || countdown(m_run.Options().countdownSeconds, VQText(textId), stop);
}

void CVQRunEnd::Finish() {
    CVQDoc& doc = m_run.Doc();
    CVQDownloadState& state = doc.Run();
    const CVQEngineHooks& hooks = m_run.Hooks();
    const bool closing = state.closing;
    const bool preview = state.preview;

    // Before the conversion pass, which then makes error pages for the files that went.
    m_run.Outdated().Settle(m_run, Completed());
    if (!closing) {
        if (ShouldConvert() && Countdown(IDS_ENGINE_CONVERT_COUNTDOWN)) {
            doc.Status(VQText(IDS_ENGINE_CONVERTING));
            if (hooks.convertLinks)
                hooks.convertLinks(doc);
        }
        if (doc.Settings()->autoSynchPr && Countdown(IDS_ENGINE_SYNC_COUNTDOWN) && hooks.autoSync)
            hooks.autoSync->Export(doc);
    }

    const bool stopped = state.stopRequest || state.stopReason != kStopNone;
    // A run that stored nothing (a server that cannot be reached) has not completed a copy.
    const bool nothing = !stopped && !preview && state.filesStored == 0;
    const int runState = stopped ? kRunStopped : preview ? kRunPreviewCompleted : kRunCompleted;
    doc.EditSettings([runState](CVQPrjSettings& s) { s.runState = runState; });
    const int reason = state.stopReason;
    if (!closing) {
        if (stopped) {
            std::string text = VQText(IDS_ENGINE_STOPPED);
            if (const int id = StopTextId(reason))
                text += VQText(id);
            doc.Status(text);
        } else {
            doc.Status(VQText(nothing ? IDS_ENGINE_NOTHING_STORED : IDS_ENGINE_COMPLETED));
        }
        m_run.SendTotals();
        if (stopped)
            doc.Log().Stopped(preview, vq::LocalTime(), reason);
        else if (nothing)
            doc.Log().NothingStored(vq::LocalTime());
        else
            doc.Log().Completed(preview, vq::LocalTime());
    }

    state.running = false;
    state.preview = false;
    state.stoppedByUser = state.stopRequest.IsSet();
    doc.Log().Summary(state.filesStored, state.bytesStored);
    if (doc.Settings()->report)
        doc.Report().End();
    doc.SetModified();

    if (closing)
        return;
    CVQDownloadOutcome outcome;
    outcome.runState = runState;
    outcome.stopReason = reason;
    outcome.stoppedByUser = state.stoppedByUser;
    outcome.preview = preview;
    outcome.unattended = m_run.Request().unattended;
    outcome.scheduled = m_run.Request().scheduled;
    if (hooks.dialUp)
        hooks.dialUp->DownloadEnded(doc, outcome, hooks.countdown);
    if (hooks.downloadEnded)
        hooks.downloadEnded(outcome);
}
