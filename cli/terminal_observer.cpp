// Messages, log lines and the progress line of the terminal front end.
#include "cli/terminal_observer.h"

#include "core/address/text_util.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Speed is recomputed only once at least three seconds have passed since the last sample. It is
// the average over that span, not per tick.
constexpr std::chrono::seconds kSpeedWindow{3};

// The bytes this run brought: a continued run's totals count the project's earlier ones too.
std::uint64_t RunBytes(const CVQDownloadTotals& totals) {
    // The min keeps the subtraction from wrapping if carried bytes exceed stored bytes. Stored
    // 5000 with 3000 carried gives 2000.
    return totals.bytesStored - std::min(totals.carriedBytes, totals.bytesStored);
}

std::string_view WithoutLineEnd(std::string_view line) {
    // Strips any mix of trailing CR and LF characters.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// The width a redrawn line may take without wrapping (which would break the redraw).
std::size_t TerminalWidth() {
    winsize size{};
    // Uses one column less than the reported width, so 80 columns give 79. A failed query, or a
    // width of 0 or 1, falls back to 79.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col - 1u;
    return 79;
}

} // namespace

CVQTerminalObserver::CVQTerminalObserver(std::ostream& out, std::ostream& err, bool terminal)
    : m_out(out), m_err(err), m_terminal(terminal) {}

void CVQTerminalObserver::WorkerRow(int /*worker*/, const CVQWorkerRow& row) {
    // Only finished rows with an address print, and only in verbose mode. The progress line is
    // cleared first so the row gets a line of its own.
    const bool finished = row.state == VQRowState::kDone || row.state == VQRowState::kUnchanged ||
                          row.state == VQRowState::kFromCache;
    if (!m_verbose || !finished || row.address.empty())
        return;
    std::lock_guard lock(m_lock);
    ClearLine();
    m_out << vq::RowStateText(row.state) << "  " << vq::PrintableText(row.address) << "  "
          << vq::RowSizeText(row.size) << std::endl;
}

bool CVQTerminalObserver::StdoutIsTerminal() {
    const char* term = std::getenv("TERM");
    // Both conditions must hold: stdout is a tty and TERM is not "dumb". An unset TERM counts as
    // capable.
    return ::isatty(STDOUT_FILENO) == 1 && !(term && std::string_view(term) == "dumb");
}

void CVQTerminalObserver::ShowMessage(const std::string& text, VQIcon /*icon*/) {
    std::lock_guard lock(m_lock);
    ClearLine();
    // Messages go to the error stream whatever the icon.
    m_err << vq::PrintableText(text, true) << std::endl;
}

VQAnswer CVQTerminalObserver::Ask(const std::string& text, bool /*withCancel*/,
                                  VQAnswer /*preselected*/) {
    std::lock_guard lock(m_lock);
    ClearLine();
    // Nothing is read from the user. The preset answer, No unless SetAnswer changed it, is printed
    // after the question and returned.
    m_err << vq::PrintableText(text, true) << ' '
          << VQText(m_answer == VQAnswer::Yes ? IDS_CLI_ANSWER_YES : IDS_CLI_ANSWER_NO)
          << std::endl;
    return m_answer;
}

void CVQTerminalObserver::LogLine(const std::string& line) {
    std::lock_guard lock(m_lock);
    // The log's entries end their lines in CR LF, some inside too; a terminal wants LF alone.
    std::string text(WithoutLineEnd(line));
    // CRs inside the text go too, and a line made only of line ends prints nothing.
    std::erase(text, '\r');
    if (text.empty())
        return;
    ClearLine();
    m_out << vq::PrintableText(text, true) << std::endl;
}

void CVQTerminalObserver::StatusText(const std::string& text) {
    // Called from the download's threads, this only stores into the change set without m_lock.
    // TakeChanges picks the text up later.
    m_changes.Status(text);
}

std::string CVQTerminalObserver::LastStatus() {
    std::lock_guard lock(m_lock);
    // Pending changes are taken first, so a status sent since the last tick is included.
    TakeChanges();
    return m_status;
}

void CVQTerminalObserver::Totals(const CVQDownloadTotals& totals) {
    m_changes.Totals(totals);
}

void CVQTerminalObserver::TakeChanges() {
    CVQChanges changes = m_changes.Take();
    // Only what was sent since the last take replaces the held values. With no new status the
    // previous one stays.
    if (changes.status)
        m_status = std::move(*changes.status);
    if (changes.totals)
        m_totals = *changes.totals;
}

void CVQTerminalObserver::ShowCountdown(const std::string& text) {
    std::lock_guard lock(m_lock);
    const bool first = m_countdown.empty();
    m_countdown = text;
    // On a terminal every call redraws. Otherwise only a countdown's first text prints, and later
    // texts only update m_countdown until EndCountdown clears it.
    if (m_terminal) {
        DrawText(text);
        return;
    }
    if (first) {
        ClearLine();
        m_out << text << std::endl;
    }
}

void CVQTerminalObserver::EndCountdown(const std::string& outcome) {
    std::lock_guard lock(m_lock);
    m_countdown.clear();
    ClearLine();
    if (!outcome.empty())
        m_out << outcome << std::endl;
}

void CVQTerminalObserver::BeginProgress(Clock::time_point now) {
    std::lock_guard lock(m_lock);
    TakeChanges();
    m_progress = true;
    m_start = m_lastPlain = m_sampleTime = now;
    // The sample starts at the bytes known now, so the first speed counts only bytes that arrive
    // after this call.
    m_sampleBytes = RunBytes(m_totals);
    m_speed = 0;
}

void CVQTerminalObserver::Tick(Clock::time_point now) {
    std::lock_guard lock(m_lock);
    TakeChanges();
    if (!m_progress)
        return;
    if (now - m_sampleTime >= kSpeedWindow) {
        // Speed is bytes gained over the elapsed seconds: 600 KB over 3 s gives 200 KB/s.
        const double seconds = std::chrono::duration<double>(now - m_sampleTime).count();
        m_speed = static_cast<double>(RunBytes(m_totals) - m_sampleBytes) / seconds;
        m_sampleTime = now;
        m_sampleBytes = RunBytes(m_totals);
    }
    if (!m_countdown.empty())
        return; // the countdown has the line
    // A terminal redraws on every tick; plain output adds a line at most once per kPlainInterval.
    if (m_terminal) {
        DrawLine(now);
        return;
    }
    if (now - m_lastPlain >= kPlainInterval) {
        m_lastPlain = now;
        DrawLine(now);
    }
}

void CVQTerminalObserver::EndProgress(const std::string& summary) {
    std::lock_guard lock(m_lock);
    ClearLine();
    m_progress = false;
    if (!summary.empty())
        m_out << summary << std::endl;
}

void CVQTerminalObserver::ClearLine() {
    if (!m_lineShown)
        return;
    // Erases only if a line was drawn. "\r\033[K" returns to the first column and clears to the
    // end of the line.
    m_out << "\r\033[K" << std::flush;
    m_lineShown = false;
}

void CVQTerminalObserver::DrawLine(Clock::time_point now) {
    std::string text = ProgressText(
        m_totals, m_speed, std::chrono::duration_cast<std::chrono::seconds>(now - m_start));
    if (!m_terminal) {
        m_out << text << std::endl;
        return;
    }
    DrawText(std::move(text));
}

void CVQTerminalObserver::DrawText(std::string text) {
    // The text is cut to the width so the line never wraps, since "\r" alone could not erase a
    // wrapped line.
    if (text.size() > TerminalWidth())
        text.resize(TerminalWidth());
    m_out << "\r\033[K" << text << std::flush;
    m_lineShown = true;
}

std::string CVQTerminalObserver::ProgressText(const CVQDownloadTotals& totals,
                                              double bytesPerSecond, std::chrono::seconds elapsed) {
    // A failed file is done too; a filtered one is never to be done.
    const std::uint64_t doneCount = totals.processed + totals.errors;
    // The total to do is found minus filtered, floored at zero. The shown total is the larger of
    // that and the done count, so "32 of 30" never appears. Found 40, filtered 5, processed 30,
    // errors 2 gives "32 of 35".
    const std::uint64_t toDo = totals.found > totals.filtered ? totals.found - totals.filtered : 0;
    const std::string done = std::to_string(doneCount);
    const std::string found = std::to_string(std::max(toDo, doneCount));
    const std::string failed = std::to_string(totals.errors);
    const std::string bytes = vq::SizeText(totals.bytesStored);
    const std::string speed =
        vq::SizeText(bytesPerSecond > 0 ? static_cast<std::uint64_t>(bytesPerSecond) : 0);
    return VQFormat(IDS_CLI_PROGRESS, done.c_str(), found.c_str(), failed.c_str(), bytes.c_str(),
                    speed.c_str(), ElapsedText(elapsed).c_str());
}

std::string CVQTerminalObserver::ElapsedText(std::chrono::seconds elapsed) {
    // Negative times show as 0:00, and hours appear only when nonzero: 3723 s gives "1:02:03" and
    // 750 s gives "12:30".
    const long long total = elapsed.count() < 0 ? 0 : elapsed.count();
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    const long long seconds = total % 60;
    return hours > 0 ? VQFormatText("%lld:%02lld:%02lld", hours, minutes, seconds)
                     : VQFormatText("%lld:%02lld", minutes, seconds);
}
