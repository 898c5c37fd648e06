// Whether a newer version of the program exists: the small XML file "vq_pocketpc_version.xml"
// in the maker's downloads folder names the newest version, what it brings and where to get it.
// The fetch and the reading run on any thread (the window runs them on a thread of their own);
// what to show is the window's business.
#pragma once

#include "core/project/program_options.h"
#include "core/project/project_settings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CVQDoc;

// What the version file says.
struct CVQVersionInfo {
    std::string version;
    std::string features;
    std::string download;    // the page that offers the new version
    std::string alternative; // a further address, fetched and not used
};

class CVQVersion {
public:
    static constexpr std::string_view kOwnVersion = "5.0";
    static constexpr std::string_view kFileName = "vq_pocketpc_version.xml";

    enum class VQOutcome {
        kNewer,         // info names a newer version
        kLatest,        // info names this version or an older one
        kOffline,       // an automatic check on a computer without a network: nothing fetched
        kNotDownloaded, // the file could not be fetched
        kNotValid,      // the file is not version information
        kStopped,       // the check was stopped (the window closed)
    };
    struct Result {
        VQOutcome outcome = VQOutcome::kNotDownloaded;
        std::string address; // of the version file
        CVQVersionInfo info;
    };

    // The program options and the project settings the fetch uses (proxy, agent, time-out);
    // both are copied.
    CVQVersion(const CVQProgramOptions& options, const CVQPrjSettings& settings);
    ~CVQVersion();
    CVQVersion(const CVQVersion&) = delete;
    CVQVersion& operator=(const CVQVersion&) = delete;

    // Fetches and reads the version file of the downloads folder. An automatic check fetches
    // only while the computer is online; a manual one always tries.
    Result Check(const std::string& folderAddress, bool automatic);
    // Ends a running Check soon, from any thread.
    void Stop();

    // The folder's address, "/" when it does not end with one, and the file name.
    static std::string FileAddress(std::string_view folderAddress);
    // The version file at path; none when it does not load or names no version.
    static std::optional<CVQVersionInfo> ReadFile(const std::string& path);
    // Both texts trimmed, cut at their first space and read as decimal numbers.
    static bool IsNewer(std::string_view fileVersion, std::string_view ownVersion = kOwnVersion);
    // Whether an automatic check is due on today: the whole days since "VersionUpdated" exceed
    // 0 ("Once a day"), 6 ("Once a week") or 29 ("Once a month"); always without a date.
    static bool IsCheckDue(const CVQProgramOptions& options, const CVQDate& today);
    static CVQDate Today();

private:
    bool Fetch(const std::string& address, std::string& path);

    CVQProgramOptions m_options;
    std::unique_ptr<CVQDoc> m_project; // a private project: its settings and its stop request
};
