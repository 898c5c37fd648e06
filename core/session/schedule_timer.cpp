// Schedule entries as systemd user timers.
#include "core/session/schedule_timer.h"

#include "core/resources/string_table.h"
#include "platform/process.h"
#include "platform/user_dirs.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Indexed by the entry's weekday, 0 for Sunday, giving the names an OnCalendar line accepts.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Zero-pads to at least two digits for the calendar fields, e.g. 7 gives "07".
std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The entry's time of day as HH:MM:SS, e.g. hour 9, minute 5, second 0 gives "09:05:00".
std::string TimeOfDay(const CVQScheduleEntry& e) {
    return TwoDigits(e.hour) + ":" + TwoDigits(e.minute) + ":" + TwoDigits(e.second);
}

// A 32-bit hash of the path's bytes, each XORed in and then multiplied; UnitName uses it so that
// projects with the same base name in different folders get different units.
std::uint32_t Fnv1a(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Truncates any old unit; true only when both the write and the flush succeed.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return out.write(text.data(), static_cast<std::streamsize>(text.size())) && out.flush();
}

// Runs systemctl with "--user" before args; success needs a started process and exit code 0. On
// failure error gets systemctl's error output, or, when it wrote none, the command with its first
// argument, so args must not be empty.
bool Systemctl(const std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> all = {"--user"};
    all.insert(all.end(), args.begin(), args.end());
    const CVQProcessResult result = CVQProcess::Run("systemctl", all);
    if (result.started && result.exitCode == 0)
        return true;
    error = !result.err.empty() ? result.err : "systemctl --user " + args.front();
    return false;
}

// A session without a user service manager (no session bus: a server, a container, a login
// without systemd) answers every "systemctl --user" with a bus error; the timer would never run.
bool UserManagerRuns() {
    const CVQProcessResult result = CVQProcess::Run("systemctl", {"--user", "show-environment"});
    return result.started && result.exitCode == 0;
}

void RemoveUnits(const std::filesystem::path& folder, const std::string& name) {
    std::error_code code;
    std::filesystem::remove(folder / (name + ".timer"), code);
    std::filesystem::remove(folder / (name + ".service"), code);
}

// Executable for this user and a regular file, so a searchable directory of that name does not
// count.
bool IsProgram(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0 &&
           std::filesystem::is_regular_file(path);
}

// Tries each PATH folder in order and returns the first match, or empty. Empty folders are
// skipped, so "/usr/bin::/bin" tries only /usr/bin and /bin; an unset PATH finds nothing.
std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && IsProgram(folder + "/" + name))
            return folder + "/" + name;
        start = end + 1;
    }
    return {};
}

} // namespace

// Each calendar rule becomes one OnCalendar line; e.g. weekly, weekday 1, 06:30:00 gives
// "OnCalendar=Mon *-*-* 06:30:00".
std::optional<std::string> CVQScheduleTimer::TimerLines(const CVQScheduleEntry& e) {
    switch (e.interval) {
    case kIntervalDaily:
        return "OnCalendar=*-*-* " + TimeOfDay(e) + "\n";
    case kIntervalWeekly:
        return "OnCalendar=" + std::string(kWeekdays[e.weekday % 7]) + " *-*-* " + TimeOfDay(e) +
               "\n";
    case kIntervalMonthly:
        // A day the month lacks never matches, as in the program's own tick.
        return "OnCalendar=*-*-" + TwoDigits(e.day + 1) + " " + TimeOfDay(e) + "\n";
    case kIntervalYearly:
        // Month and day are stored from 0, so month 2, day 14 at 08:00:00 gives "*-03-15
        // 08:00:00".
        return "OnCalendar=*-" + TwoDigits(e.month + 1) + "-" + TwoDigits(e.day + 1) + " " +
               TimeOfDay(e) + "\n";
    case kIntervalEvery: {
        if (e.PeriodSeconds() <= 0)
            return std::nullopt;
        const std::string period = std::to_string(e.PeriodSeconds()) + "s";
        // OnActiveSec fires one period after the timer starts, OnUnitActiveSec one period after
        // each run; e.g. 1 hour 30 minutes gives "5400s".
        return "OnActiveSec=" + period + "\nOnUnitActiveSec=" + period + "\n";
    }
    default:
        return std::nullopt;
    }
}

// Keeps the stem's letters, digits, '-' and '_', turns any other byte into '_', cuts it to 40
// characters and appends the path's hash in 8 hex digits; e.g. "/p/My Site.x" gives
// "velloquin-My_Site-" followed by the hash.
std::string CVQScheduleTimer::UnitName(const std::string& projectPath) {
    std::string base = std::filesystem::path(projectPath).stem().string();
    for (char& c : base) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            c = '_';
    }
    if (base.size() > 40)
        base.resize(40);
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x", static_cast<unsigned>(Fnv1a(projectPath)));
    return "velloquin-" + base + "-" + hash;
}

// Wraps word in quotes, backslash-escapes '"' and '\' and doubles '%' and '$' so systemd expands
// no specifier or variable; e.g. a"b%c gives "a\"b%%c".
std::string CVQScheduleTimer::ExecWord(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '%' || c == '$')
            out += c; // "%%" and "$$" stand for the character itself
        out += c;
    }
    return out + "\"";
}

std::optional<CVQTimerUnits> CVQScheduleTimer::Units(const CVQScheduleEntry& entry,
                                                     const std::string& cliPath) {
    const std::optional<std::string> lines = TimerLines(entry);
    // A line break in either path would end the unit's line early, so such an entry gets no units.
    if (!lines || entry.file.find_first_of("\r\n") != std::string::npos ||
        cliPath.find_first_of("\r\n") != std::string::npos)
        return std::nullopt;
    CVQTimerUnits units;
    units.name = UnitName(entry.file);
    units.service = "[Unit]\n"
                    "Description=Velloquin: scheduled download of " +
                    ExecWord(entry.file) +
                    "\n"
                    "\n"
                    "[Service]\n"
                    "Type=oneshot\n"
                    "ExecStart=" +
                    ExecWord(cliPath) + " download " + ExecWord(entry.file) + "\n";
    // AccuracySec=1s keeps systemd from shifting the run within its default accuracy window;
    // WantedBy=timers.target lets enable hook the timer into the user's manager.
    units.timer = "[Unit]\n"
                  "Description=Velloquin: when " +
                  ExecWord(entry.file) +
                  " is downloaded\n"
                  "\n"
                  "[Timer]\n" +
                  *lines +
                  "AccuracySec=1s\n"
                  "Unit=" +
                  units.name +
                  ".service\n"
                  "\n"
                  "[Install]\n"
                  "WantedBy=timers.target\n";
    return units;
}

std::string CVQScheduleTimer::UnitFolder() {
    return vq::ConfigHome() + "/systemd/user";
}

std::string CVQScheduleTimer::TerminalProgram(const std::string& programFolder) {
    if (const std::string beside = programFolder + "/velloquin-cli"; IsProgram(beside))
        return beside;
    // The build tree keeps the terminal program in a folder of its own.
    if (IsProgram(VQ_BUILD_CLI_PATH))
        return VQ_BUILD_CLI_PATH;
    return OnPath("velloquin-cli");
}

bool CVQScheduleTimer::Install(const CVQTimerUnits& units, std::string& error) {
    if (!UserManagerRuns()) {
        error = VQText(IDS_SCHEDULE_NO_USER_MANAGER);
        return false;
    }
    const std::filesystem::path folder = UnitFolder();
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (!WriteFile(folder / (units.name + ".service"), units.service) ||
        !WriteFile(folder / (units.name + ".timer"), units.timer)) {
        RemoveUnits(folder, units.name);
        error = folder.string();
        return false;
    }
    // The reload makes the manager read the new files before enable; "--now" also starts the timer
    // at once.
    if (Systemctl({"daemon-reload"}, error) &&
        Systemctl({"enable", "--now", units.name + ".timer"}, error))
        return true;
    // On failure the files go and a second reload makes the manager forget them; its error is
    // ignored, so error keeps the first failure's text.
    RemoveUnits(folder, units.name);
    std::string ignored;
    Systemctl({"daemon-reload"}, ignored);
    return false;
}

bool CVQScheduleTimer::Uninstall(const std::string& name, std::string& error) {
    const std::filesystem::path folder = UnitFolder();
    // Disabled while the unit files still exist; the files are removed and the manager reloaded
    // even when this fails.
    const bool disabled = Systemctl({"disable", "--now", name + ".timer"}, error);
    RemoveUnits(folder, name);
    // The reload runs whatever disable returned; error is written only on a failure, so it holds
    // the last failing command's text.
    return Systemctl({"daemon-reload"}, error) && disabled;
}
