// A schedule entry as a systemd user timer, so that the download also runs while the desktop
// program is closed: a service that runs "velloquin-cli download PROJECT" and a timer with the
// entry's rule. Only the rules the calendar can say are offered: daily, weekly, monthly, yearly
// and "Every".
#pragma once

#include "core/session/schedule.h"

#include <optional>
#include <string>

struct CVQTimerUnits {
    std::string name;    // the units' common name, without ".service" / ".timer"
    std::string service; // the service unit's text
    std::string timer;   // the timer unit's text
};

class CVQScheduleTimer {
public:
    // The units of entry for the terminal program at cliPath; none for a rule the timer cannot
    // say ("Disabled", "Following Previous", a period of 0) or a path with a line break.
    static std::optional<CVQTimerUnits> Units(const CVQScheduleEntry& entry,
                                              const std::string& cliPath);
    // The timer's schedule lines: "OnCalendar=..." or the "Every" period's two lines.
    static std::optional<std::string> TimerLines(const CVQScheduleEntry& entry);
    // A unit name of the project file: its base name in safe characters and a hash of its path.
    static std::string UnitName(const std::string& projectPath);
    // A word of an ExecStart line: quoted, with the characters systemd reads specially escaped.
    static std::string ExecWord(const std::string& word);

    // The folder of the user's own units: $XDG_CONFIG_HOME/systemd/user.
    static std::string UnitFolder();
    // The terminal program a timer runs, for a program in programFolder: beside it (installed),
    // else the build tree's, else the first on the PATH; empty when there is none.
    static std::string TerminalProgram(const std::string& programFolder);
    // Writes both units and enables the timer with "systemctl --user"; false with the reason. A
    // session without a user service manager is told in words, and a failure leaves no unit.
    static bool Install(const CVQTimerUnits& units, std::string& error);
    // Disables the timer and removes both units; false with the reason.
    static bool Uninstall(const std::string& name, std::string& error);
};
