/*
 * Checks for a newer program version. Check skips the fetch when an automatic check finds no
 * network. Otherwise it fetches the version file into a temporary path, reads it, deletes it and
 * compares its version with the program's own. The private CVQDoc supplies the constructor's
 * settings to the fetch and holds the stop request that Stop sets from another thread. Check reads
 * that request to tell a stopped fetch from a failed one.
 */
#include "desktop/model/version.h"

#include "core/address/text_util.h"
#include "core/content/xml_util.h"
#include "core/net/client.h"
#include "core/project/doc.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <unistd.h>

CVQVersion::CVQVersion(const CVQProgramOptions& options, const CVQPrjSettings& settings)
    : m_options(options), m_project(std::make_unique<CVQDoc>(m_options)) {
    m_project->SetSettings(settings);
}

CVQVersion::~CVQVersion() = default;

void CVQVersion::Stop() {
    m_project->Run().stopRequest.Set();
}

std::string CVQVersion::FileAddress(std::string_view folderAddress) {
    std::string address(folderAddress);
    if (!address.ends_with('/'))
        address += '/';
    return address + std::string(kFileName);
}

std::optional<CVQVersionInfo> CVQVersion::ReadFile(const std::string& path) {
    CVQXmlUtil xml;
    CVQVersionInfo info;
    if (!xml.ReadVersionFile(path, info.version, info.features, info.download, info.alternative))
        return std::nullopt;
    return info;
}

namespace {

// The number at the start of a version text, as the C library reads one: 0 when there is none.
double VersionNumber(std::string_view text) {
    text = vq::TrimBlanks(text);
    // Only the first word counts, so "5.0 beta" reads as 5.0; from_chars leaves number at 0 when
    // the text does not start with a number.
    text = text.substr(0, text.find(' '));
    double number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// A day beyond the month's end (31 April) counts on into the next month, as the C library does.
int DaysSinceEpoch(const CVQDate& date) {
    using namespace std::chrono;
    const sys_days first{year(date.year) / month(static_cast<unsigned>(date.month)) / 1};
    // Adding day - 1 days to the first of the month lets an overflowing day roll on, so 31 April
    // gives 1 May.
    return static_cast<int>((first + days(date.day - 1)).time_since_epoch().count());
}

} // namespace

bool CVQVersion::IsNewer(std::string_view fileVersion, std::string_view ownVersion) {
    return VersionNumber(ownVersion) < VersionNumber(fileVersion);
}

bool CVQVersion::IsCheckDue(const CVQProgramOptions& options, const CVQDate& today) {
    if (!options.versionUpdated)
        return true;
    // Interval 0 needs one whole day to have passed, 2 needs 30 and any other value needs 7; a
    // weekly check last made on 1 March is due on 8 March, since 7 > 6.
    const int limit = options.checkInterval == 0 ? 0 : options.checkInterval == 2 ? 29 : 6;
    return DaysSinceEpoch(today) - DaysSinceEpoch(*options.versionUpdated) > limit;
}

CVQDate CVQVersion::Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool CVQVersion::Fetch(const std::string& address, std::string& path) {
    CVQInet inet;
    std::uint64_t bytes = 0;
    return inet.FetchToFile(address, *m_project, path, bytes);
}

CVQVersion::Result CVQVersion::Check(const std::string& folderAddress, bool automatic) {
    Result result;
    result.address = FileAddress(folderAddress);
    if (automatic && !CVQInet::IsConnected()) {
        result.outcome = VQOutcome::kOffline;
        return result;
    }
    std::string path;
    if (!Fetch(result.address, path)) {
        result.outcome =
            m_project->Run().stopRequest ? VQOutcome::kStopped : VQOutcome::kNotDownloaded;
        return result;
    }
    std::optional<CVQVersionInfo> info = ReadFile(path);
    ::unlink(path.c_str());
    if (!info) {
        result.outcome = VQOutcome::kNotValid;
        return result;
    }
    // The further address is fetched as the maker's site expects; what it holds is not used.
    if (!info->alternative.empty()) {
        std::string other;
        if (Fetch(info->alternative, other))
            ::unlink(other.c_str());
    }
    result.outcome = IsNewer(info->version) ? VQOutcome::kNewer : VQOutcome::kLatest;
    result.info = std::move(*info);
    return result;
}
