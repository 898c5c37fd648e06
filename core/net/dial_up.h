// The dial-up connection. A download dials the connection the program options name when the
// connection type asks for a modem, and may hang it up again when it ends; the options dialog
// and the connection wizard list the connections to choose from. On this system NetworkManager
// stands for dial-up networking: its connection profiles are the entries.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CVQDoc;
struct CVQProgramOptions;

class CVQRas {
public:
    // "ConnType" 1: "Using a modem (dial-up connection)".
    static constexpr int kDialUp = 1;
    // The countdown before hanging up after a download.
    static constexpr int kDisconnectSeconds = 5;

    // Counts seconds down showing text (its "%d" the seconds left); false when cancelled.
    using Countdown = std::function<bool(int seconds, const std::string& text)>;

    // Reads "ConnType", "RasEntry", "RasUserID" and "RasUserPsw" from options when it dials;
    // the options outlive the object. Whether dial-up is there at all is learnt here.
    explicit CVQRas(const CVQProgramOptions& options);
    virtual ~CVQRas() = default;
    CVQRas(const CVQRas&) = delete;
    CVQRas& operator=(const CVQRas&) = delete;

    // False when the system has no dial-up networking (nmcli is missing): then no entry is
    // listed and no download dials.
    bool IsAvailable() const { return m_available; }
    // The names of the entries, for the entry lists of the options dialog and the wizard.
    bool EnumEntries(std::vector<std::string>& list);
    // The entry's active connection (its name as the system writes it), matched ignoring case.
    std::optional<std::string> FindConnection(std::string_view entry);

    // Dials the entry with "RasUserID" and "RasUserPsw" and waits for the system's answer,
    // showing "Connecting..." on the project's status line; the project's stop request ends
    // the wait. An entry that is connected already succeeds at once, without counting as
    // dialed by the program. False with TakeLastError's text otherwise.
    bool Dial(std::string_view entry, CVQDoc& doc);
    // Hangs up the entry's active connection, showing "Disconnecting..." and then the outcome
    // of the finished run (unless a new one has begun). False when it has none.
    bool HangUp(std::string_view entry, CVQDoc& doc);

    // When a download starts: dials "RasEntry" when "ConnType" asks for a modem and there are
    // entries. True when nothing was to be done or the line is up.
    bool ConnectForDownload(CVQDoc& doc);
    // When a download ends: when asked (the command line's, the schedule entry's or the
    // program's "Auto Disconnect") and the program dialed the line, hangs up after the
    // countdown unless it is cancelled.
    void DisconnectAfterDownload(bool asked, const Countdown& countdown, CVQDoc& doc);

    // The text of the last failure; reading it empties it.
    std::string TakeLastError();
    bool ConnectedByUs() const { return m_connectedByUs; }
    // Set by a successful dial: what lets a download end hang up.
    bool DialledInThisRun() const { return m_dialledInThisRun; }

private:
    void Fail(std::string text);

    const CVQProgramOptions& m_options;
    const bool m_available;
    std::atomic<bool> m_connectedByUs{false};
    std::atomic<bool> m_dialledInThisRun{false};
    std::mutex m_errorLock;
    std::string m_lastError;
};
