/*
 * Decides at the end of a download whether the program finishes, possibly shutting down the
 * computer, and whether to hang up. A project downloaded from the command line takes precedence
 * over a scheduled download, which takes precedence over the program options. RunFollowUp chooses
 * the follow-up, and FinishProgram then runs the actions in order.
 */
#include "core/session/after_download.h"

#include "core/resources/string_table.h"

namespace {

constexpr int kShutdownSeconds = 10;
constexpr int kDialUpConnection = 1;

} // namespace

VQFollowUp ChooseFollowUp(const CVQDownloadEnd& end) {
    // A download the user stopped gets no follow-up at all.
    if (end.stopped)
        return VQFollowUp::None;
    const CVQCommandLine& cl = end.commandLine;
    if (cl.DownloadsProject()) {
        // The shutdown option finishes the program with a shutdown even without exit; exit alone
        // only closes the program.
        if (cl.exit)
            return cl.shutdown ? VQFollowUp::FinishWithShutdown : VQFollowUp::Finish;
        return cl.shutdown ? VQFollowUp::FinishWithShutdown : VQFollowUp::None;
    }
    if (end.scheduled.inProgress)
        return end.scheduled.autoShutdown ? VQFollowUp::FinishWithShutdown : VQFollowUp::None;
    return end.optionAutoShutdown ? VQFollowUp::FinishWithShutdown : VQFollowUp::None;
}

bool ShouldDisconnect(const CVQDownloadEnd& end) {
    // Hanging up applies only to a dial-up connection (type 1) that the program dialled itself.
    if (end.stopped || end.connType != kDialUpConnection || !end.dialledByProgram)
        return false;
    if (end.commandLine.DownloadsProject())
        return end.commandLine.disconnect;
    if (end.scheduled.inProgress)
        return end.scheduled.autoDisconnect;
    return end.optionAutoDisconnect;
}

void FinishProgram(bool shutdown, CVQFinishActions& actions) {
    actions.MarkProjectSaveWithoutQuestion();
    if (shutdown) {
        // A countdown answered false ends everything here: nothing is saved and the program stays
        // open.
        if (!actions.Countdown(kShutdownSeconds, IDS_COUNTDOWN_SHUTDOWN))
            return;
        actions.SaveOptions();
        actions.SaveProject();
        // After a successful shutdown request the program is not closed here; if the request
        // fails, the program closes.
        if (actions.ShutDownComputer())
            return;
    }
    actions.CloseProgram();
}

void RunFollowUp(const CVQDownloadEnd& end, CVQFinishActions& actions) {
    const VQFollowUp followUp = ChooseFollowUp(end);
    if (followUp != VQFollowUp::None)
        FinishProgram(followUp == VQFollowUp::FinishWithShutdown, actions);
}
