// The download loop of the terminal front end.
#include "cli/download_run.h"

#include "cli/cli_context.h"
#include "cli/terminal_observer.h"
#include "core/project/doc.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"
#include "core/session/download_session.h"

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kTick{200};
constexpr std::chrono::milliseconds kInterruptPoll{100};

std::string Number(std::uint64_t value) {
    return std::to_string(value);
}

} // namespace

CVQDownloadRun::CVQDownloadRun(CVQCliContext& context, CVQDoc& doc, CVQTerminalObserver& observer)
    : m_context(context), m_doc(doc), m_observer(observer) {}

bool CVQDownloadRun::Countdown(int seconds, const std::string& text, const CVQStopSignal& stop) {
    // After the user's stop nothing follows the download; the next run takes it up.
    if (stop)
        return false;
    // Nobody can answer a countdown without a terminal: go ahead at once.
    if (::isatty(STDIN_FILENO) != 1)
        return true;
    CVQInterruptGuard::CVQCountdownScope scope;
    const int skips = CVQInterruptGuard::Skips();
    const std::string keys = VQText(IDS_CLI_COUNTDOWN_KEYS);
    bool goAhead = true;
    for (int left = seconds; left > 0 && goAhead; --left) {
        std::string line = text;
        if (const std::size_t at = line.find("%d"); at != std::string::npos)
            line.replace(at, 2, std::to_string(left));
        m_observer.ShowCountdown(line + " " + keys);
        const VQKey key = WaitForKey(std::chrono::seconds(1), skips, stop);
        if (key == VQKey::Enter)
            break;
        goAhead = key == VQKey::None;
    }
    m_observer.EndCountdown(goAhead ? std::string() : VQText(IDS_CLI_CANCELLED));
    return goAhead;
}

// A Ctrl+C cannot wake a wait from its signal handler, nor a stop a poll of the input: both are
// looked for every tenth of a second.
CVQDownloadRun::VQKey CVQDownloadRun::WaitForKey(std::chrono::milliseconds wait, int skips,
                                                 const CVQStopSignal& stop) {
    const Clock::time_point end = Clock::now() + wait;
    while (Clock::now() < end) {
        if (CVQInterruptGuard::Skips() != skips || stop)
            return VQKey::Skip;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, static_cast<int>(kInterruptPoll.count())) != 1)
            continue;
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0 || std::memchr(bytes, '\n', static_cast<std::size_t>(n)))
            return VQKey::Enter; // Enter, or the end of the input
    }
    return VQKey::None;
}

bool CVQDownloadRun::ConfirmOutdated(const CVQOutdatedQuestion&, const CVQStopSignal&) {
    // The log line that follows says what stayed and why.
    m_outdatedKept = !m_forceOutdated;
    return m_forceOutdated;
}

void CVQDownloadRun::Refused(const std::string& text, bool) {
    m_context.Fail(text);
}

bool CVQDownloadRun::FollowUpCountdown(int seconds, const std::string& text) {
    return Countdown(seconds, text, m_doc.Run().stopRequest);
}

CVQDownloadRunResult CVQDownloadRun::Run(CVQStartRequest request) {
    CVQDownloadRunResult result;
    CVQDownloadSession session(m_doc, m_context.ras, m_context.options, *this);
    session.SetCommandLine(m_commandLine);
    session.SetFollowUp(m_followUp);
    // Progress is saved every few seconds, so that a run that is killed (a second Ctrl+C,
    // kill -9, a crash) loses little: the next run takes up what the file holds.
    session.SetProgressSaves(true);

    request.unattended = true;
    const int interrupts = CVQInterruptGuard::Count();
    switch (session.Start(request)) {
    case VQSessionStart::kStarted:
        break;
    case VQSessionStart::kNotStarted:
        m_context.Fail(VQText(IDS_CLI_NOT_STARTED));
        return result;
    default:
        return result;
    }
    result.started = true;
    if (m_speedLevel > 0)
        m_doc.Run().speedLevel = m_speedLevel;

    const Clock::time_point start = Clock::now();
    m_observer.BeginProgress(start);
    // The progress line is drawn from the notices gathered since the last tick.
    while (!session.WaitUntilEnded(kTick)) {
        const Clock::time_point now = Clock::now();
        m_observer.Tick(now);
        if (!result.stoppedByUser && CVQInterruptGuard::Count() != interrupts) {
            result.stoppedByUser = true;
            session.Stop();
        }
        session.Tick(now);
    }
    m_observer.EndProgress(Summary());
    if (m_outdatedKept)
        m_observer.Line(VQText(IDS_CLI_OUTDATED_KEPT));

    // The run state is 1 after a stop, so that the next run continues where this one ended.
    const CVQSessionEnd end = session.RunEnded();
    if (end.outcome)
        result.outcome = *end.outcome;
    if (!end.saved) {
        m_context.Fail(VQFormat(IDS_CLI_NOT_SAVED, m_doc.PathName().c_str()) + FullDisk());
        result.exitCode = kExitError;
        return result;
    }
    if (result.stoppedByUser)
        result.exitCode = kExitStopped;
    else if (result.outcome.stopReason != kStopNone)
        result.exitCode = kExitLimit;
    else if (result.outcome.runState == kRunStopped)
        result.exitCode = m_context.Fail(VQText(IDS_CLI_STOPPED_BY_FAILURE) + FullDisk());
    else if (m_doc.Run().filesStored == 0 && m_doc.Run().filesFailed > 0)
        result.exitCode = m_context.Fail(VQText(IDS_CLI_NOTHING_STORED));
    else
        result.exitCode = kExitCompleted;
    return result;
}

// The disk a write failed on for want of room, so that the user knows what to free.
std::string CVQDownloadRun::FullDisk() const {
    if (!m_doc.Run().diskFull)
        return {};
    return '\n' + VQFormat(IDS_DISK_FULL_AT, m_doc.SaveDirInUse().c_str());
}

std::string CVQDownloadRun::Summary() {
    const CVQDownloadState& run = m_doc.Run();
    const auto elapsed =
        std::chrono::seconds(std::max<std::int64_t>(0, std::time(nullptr) - run.startTime));
    // Files and bytes of one scope: what came from the server in this run.
    const std::uint64_t transferred = run.filesTransferred;
    const std::uint64_t kept = run.filesStored > transferred ? run.filesStored - transferred : 0;
    // "Completed..." reads on into the counts; any other status ends first.
    std::string status = m_observer.LastStatus();
    if (!status.empty() && status.back() != '.')
        status += '.';
    return VQFormat(IDS_CLI_SUMMARY, status.c_str(), Number(transferred).c_str(),
                    vq::SizeText(run.bytesStored).c_str(), Number(kept).c_str(),
                    Number(run.filesFailed).c_str(), Number(run.filesFiltered).c_str(),
                    CVQTerminalObserver::ElapsedText(elapsed).c_str());
}
