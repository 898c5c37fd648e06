// Dialing and hanging up through the system's connection profiles.
#include "core/net/dial_up.h"

#include "core/address/text_util.h"
#include "core/project/doc.h"
#include "core/resources/string_table.h"
#include "platform/network_manager.h"

namespace {

// The system's message is cut to what the dialer's error buffer holds.
constexpr std::size_t kErrorBytes = 511;

} // namespace

CVQRas::CVQRas(const CVQProgramOptions& options)
    : m_options(options), m_available(CVQNetworkManager::IsAvailable()) {}

// Holds at most 511 bytes. The lock lets Fail and TakeLastError be called from different threads.
void CVQRas::Fail(std::string text) {
    if (text.size() > kErrorBytes)
        text.resize(kErrorBytes);
    const std::lock_guard lock(m_errorLock);
    m_lastError = std::move(text);
}

std::string CVQRas::TakeLastError() {
    const std::lock_guard lock(m_errorLock);
    return std::exchange(m_lastError, std::string());
}

bool CVQRas::EnumEntries(std::vector<std::string>& list) {
    list.clear();
    std::vector<CVQNmProfile> profiles;
    std::string error;
    // When dial-up is unavailable, error is still empty, so the last error becomes empty text.
    if (!m_available || !CVQNetworkManager::Profiles(profiles, error)) {
        Fail(error);
        return false;
    }
    for (const CVQNmProfile& profile : profiles)
        list.push_back(profile.name);
    return true;
}

// A failed listing gives nullopt, just as an entry that is not connected does. A hit returns the
// system's spelling of the name.
std::optional<std::string> CVQRas::FindConnection(std::string_view entry) {
    std::vector<std::string> active;
    std::string error;
    if (!m_available || !CVQNetworkManager::ActiveProfiles(active, error))
        return std::nullopt;
    for (const std::string& name : active)
        if (vq::EqualsIgnoreCase(name, entry))
            return name;
    return std::nullopt;
}

bool CVQRas::Dial(std::string_view entry, CVQDoc& doc) {
    if (entry.empty()) {
        Fail(VQText(IDS_RAS_NO_ENTRY));
        return false;
    }
    // An entry that is already up sets neither flag, so DisconnectAfterDownload leaves that line
    // alone.
    if (FindConnection(entry))
        return true;
    // The profile's type decides how the user name and password are handed over.
    CVQNmProfile profile{std::string(entry), {}};
    std::vector<CVQNmProfile> profiles;
    std::string error;
    if (CVQNetworkManager::Profiles(profiles, error))
        for (const CVQNmProfile& p : profiles)
            if (vq::EqualsIgnoreCase(p.name, entry))
                profile = p;
    doc.Status(VQText(IDS_RAS_CONNECTING));
    // Up polls this, so the project's stop request ends the wait.
    const auto stopped = [&doc] { return doc.Run().stopRequest.IsSet(); };
    if (!CVQNetworkManager::Up(profile, m_options.rasUserId, m_options.rasUserPsw, stopped,
                               error)) {
        // After a stop, the cancellation text replaces the system's error.
        Fail(stopped() ? VQText(IDS_RAS_CANCELLED) : error);
        return false;
    }
    m_connectedByUs = true;
    m_dialledInThisRun = true;
    return true;
}

bool CVQRas::HangUp(std::string_view entry, CVQDoc& doc) {
    const std::optional<std::string> connection = FindConnection(entry);
    if (!connection)
        return false;
    doc.Status(VQText(IDS_RAS_DISCONNECTING));
    // Cleared before the hang-up is attempted, so it is false even when Down fails.
    m_connectedByUs = false;
    // nmcli returns once the line is released: no further wait is needed for it.
    std::string error;
    const bool ok = CVQNetworkManager::Down(*connection, error);
    if (!ok)
        Fail(error);
    // When the run is over, the status line goes back from "Disconnecting..." to the run's
    // outcome.
    if (!doc.Run().running)
        doc.Status(VQText(doc.Settings()->runState == kRunStopped ? IDS_ENGINE_STOPPED
                                                                  : IDS_ENGINE_COMPLETED));
    return ok;
}

bool CVQRas::ConnectForDownload(CVQDoc& doc) {
    // When the connection type is not a modem, or there is no dial-up, there is nothing to do, and
    // the download goes ahead.
    if (m_options.connType != kDialUp || !m_available)
        return true;
    std::vector<std::string> entries;
    // When the listing fails or there are no entries, the error is dropped and the download
    // proceeds without dialing.
    if (!EnumEntries(entries) || entries.empty()) {
        TakeLastError();
        return true;
    }
    return Dial(m_options.rasEntry, doc);
}

void CVQRas::DisconnectAfterDownload(bool asked, const Countdown& countdown, CVQDoc& doc) {
    // Hangs up only a line this object dialed; a line that was already up is left connected.
    if (!asked || m_options.connType != kDialUp || !m_available || !m_dialledInThisRun)
        return;
    // An empty countdown hangs up at once. A cancelled one keeps the line up.
    if (countdown && !countdown(kDisconnectSeconds, VQText(IDS_COUNTDOWN_DISCONNECT)))
        return;
    HangUp(m_options.rasEntry, doc);
}
