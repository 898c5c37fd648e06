// schedule: list the entries; --units N prints entry N's units, --install N installs them with
// "systemctl --user", --uninstall N removes them.
#include "cli/schedule_command.h"

#include "cli/cli_context.h"
#include "core/resources/string_table.h"
#include "core/session/schedule.h"
#include "core/session/schedule_timer.h"
#include "platform/registry.h"

#include <CLI/CLI.hpp>
#include <climits>
#include <memory>
#include <ostream>
#include <unistd.h>

namespace {

// Entry numbers are 1-based, and 0 means the option was not given.
struct CVQScheduleArgs {
    int units = 0;
    int install = 0;
    int uninstall = 0;
};

// The terminal program beside this one: the one the timer runs.
std::string ThisProgram() {
    char path[PATH_MAX];
    // readlink does not add a terminator, so the string is built from the returned length. One
    // byte is kept spare, and a failure (-1) falls back to the bare program name.
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    return size > 0 ? std::string(path, static_cast<std::size_t>(size)) : "velloquin-cli";
}

std::string RuleText(const CVQScheduleEntry& e) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", e.hour, e.minute, e.second);
    // The interval's text is found by offset from IDS_INTERVAL_DISABLED. Weekdays count from
    // IDS_SUNDAY and months from IDS_JANUARY.
    std::string text = VQText(IDS_INTERVAL_DISABLED + e.interval);
    switch (e.interval) {
    case kIntervalDaily:
    case kIntervalEvery:
        return text + " " + time;
    case kIntervalWeekly:
        return text + " " + VQText(IDS_SUNDAY + e.weekday) + " " + time;
    case kIntervalMonthly:
        // Days are stored from 0 and shown from 1: day 0 prints "1".
        return text + " " + std::to_string(e.day + 1) + " " + time;
    case kIntervalYearly:
        return text + " " + std::to_string(e.day + 1) + " " + VQText(IDS_JANUARY + e.month) + " " +
               time;
    default:
        return text;
    }
}

int RunSchedule(const CVQCliContext& context, const CVQScheduleArgs& args) {
    CVQSchedule schedule;
    schedule.Load(CVQRegistry());
    const auto& entries = schedule.Entries();
    // The first option given wins, in the order units, install, uninstall. With --install 2
    // --uninstall 3, entry 2 is installed.
    const int number = args.units ? args.units : args.install ? args.install : args.uninstall;
    if (number == 0) {
        if (entries.empty())
            context.Info() << VQText(IDS_CLI_SCHEDULE_EMPTY) << '\n';
        for (std::size_t i = 0; i < entries.size(); ++i)
            context.out << (i + 1) << "  " << RuleText(entries[i]) << "  " << entries[i].file
                        << '\n';
        return kExitCompleted;
    }
    // Negative numbers fail here as well.
    if (number < 1 || number > static_cast<int>(entries.size()))
        return context.Fail(VQFormat(IDS_CLI_SCHEDULE_NO_ENTRY, number));
    const CVQScheduleEntry& entry = entries[static_cast<std::size_t>(number - 1)];
    std::string error;
    // Uninstalling needs only the unit name derived from the file, so no units are built and an
    // entry whose rule cannot be turned into a timer can still be removed.
    if (!args.units && !args.install) {
        if (!CVQScheduleTimer::Uninstall(CVQScheduleTimer::UnitName(entry.file), error))
            return context.Fail(VQFormat(IDS_SCHEDULE_TIMER_FAILED, error.c_str()));
        return kExitCompleted;
    }
    const std::optional<CVQTimerUnits> units = CVQScheduleTimer::Units(entry, ThisProgram());
    if (!units)
        return context.Fail(VQText(IDS_SCHEDULE_TIMER_RULE));
    if (args.units) {
        // Both unit files are printed, each under a comment line naming it.
        context.out << "# " << units->name << ".service\n"
                    << units->service << "\n# " << units->name << ".timer\n"
                    << units->timer;
        return kExitCompleted;
    }
    if (!CVQScheduleTimer::Install(*units, error))
        return context.Fail(VQFormat(IDS_SCHEDULE_TIMER_FAILED, error.c_str()));
    context.Info() << VQFormat(IDS_SCHEDULE_TIMER_DONE, units->name.c_str()) << '\n';
    return kExitCompleted;
}

} // namespace

namespace vq {

void AddScheduleCommand(CLI::App& app, CVQCliContext& context, int& exitCode) {
    auto args = std::make_shared<CVQScheduleArgs>();
    CLI::App* schedule = app.add_subcommand("schedule", VQText(IDS_CLI_SCHEDULE));
    // One of the three at a time: --units before --install, --install before --uninstall.
    schedule->add_option("--units", args->units, VQText(IDS_CLI_SCHEDULE_UNITS))->type_name("N");
    schedule->add_option("--install", args->install, VQText(IDS_CLI_SCHEDULE_INSTALL))
        ->type_name("N");
    schedule->add_option("--uninstall", args->uninstall, VQText(IDS_CLI_SCHEDULE_UNINSTALL))
        ->type_name("N");
    schedule->callback([&context, &exitCode, args] { exitCode = RunSchedule(context, *args); });
}

} // namespace vq
