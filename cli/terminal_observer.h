// The terminal front end's view of a project: messages on the error stream, log lines as they
// come, and one progress line during a download.
#pragma once

#include "core/project/change_set.h"
#include "core/project/doc_observer.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>

class CVQTerminalObserver : public CVQDocObserver {
public:
    using Clock = std::chrono::steady_clock;
    // Without a terminal a plain line is printed this often instead of a redrawn one.
    static constexpr std::chrono::seconds kPlainInterval{5};

    // terminal: the output is a terminal that understands "\r" and clearing to the end of a line.
    CVQTerminalObserver(std::ostream& out, std::ostream& err, bool terminal);

    // Whether standard output is such a terminal.
    static bool StdoutIsTerminal();

    // The answer to every question, for commands that must not change a project.
    void SetAnswer(VQAnswer answer) { m_answer = answer; }
    // Every file is printed as it is done ("Done  http://x/a.htm  1.2 KB").
    void SetVerbose(bool verbose) { m_verbose = verbose; }

    void ShowMessage(const std::string& text, VQIcon icon) override;
    VQAnswer Ask(const std::string& text, bool withCancel, VQAnswer preselected) override;
    void LogLine(const std::string& line) override;
    void WorkerRow(int worker, const CVQWorkerRow& row) override;
    void StatusText(const std::string& text) override;
    void Totals(const CVQDownloadTotals& totals) override;

    // A line of the program's own, printed like a log line.
    void Line(const std::string& text) { LogLine(text); }
    // A countdown ("Converting Links in 5 seconds ..."): redrawn in place of the progress line
    // on a terminal, printed once otherwise. EndCountdown clears it and prints outcome, if any.
    void ShowCountdown(const std::string& text);
    void EndCountdown(const std::string& outcome);
    // The engine's last status text ("Completed...", "Stopped - ...").
    std::string LastStatus();

    // The progress line of a download, from its start to its summary; each tick takes the
    // totals and the status gathered since the last one.
    void BeginProgress(Clock::time_point now);
    void Tick(Clock::time_point now);
    void EndProgress(const std::string& summary);

    // "12 of 40 files, 1 failed, 1.5 MB, 350.0 KB/s, 0:12".
    static std::string ProgressText(const CVQDownloadTotals& totals, double bytesPerSecond,
                                    std::chrono::seconds elapsed);
    // "0:07", "12:30", "1:02:03".
    static std::string ElapsedText(std::chrono::seconds elapsed);

private:
    void ClearLine();
    void DrawLine(Clock::time_point now);
    void DrawText(std::string text);
    // Takes what the download's threads sent; under m_lock.
    void TakeChanges();

    // Totals and status texts come from the workers; the main thread takes them at its tick.
    CVQChangeSet m_changes;
    std::mutex m_lock;
    std::ostream& m_out;
    std::ostream& m_err;
    const bool m_terminal;
    VQAnswer m_answer = VQAnswer::No;
    bool m_verbose = false;

    CVQDownloadTotals m_totals;
    std::string m_status;
    std::string m_countdown; // shown instead of the progress while set
    bool m_progress = false;
    bool m_lineShown = false;
    Clock::time_point m_start{};
    Clock::time_point m_lastPlain{};
    // Speed over the last few seconds: the bytes and time of the previous sample.
    Clock::time_point m_sampleTime{};
    std::uint64_t m_sampleBytes = 0;
    double m_speed = 0;
};
