// The schedule's rules against a clock the test sets, its registry values, and its entries as
// systemd timers (texts only: nothing is installed).
#include "core/resources/string_table.h"
#include "core/session/schedule.h"
#include "core/session/schedule_timer.h"
#include "platform/registry.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

CVQScheduleEntry Entry(int interval, int hour, int minute = 0, int second = 0, int day = 0,
                       int weekday = 0, int month = 0) {
    CVQScheduleEntry e;
    e.file = "/p.vqp";
    e.interval = interval;
    e.hour = hour;
    e.minute = minute;
    e.second = second;
    e.day = day;
    e.weekday = weekday;
    e.month = month;
    return e;
}

class ScheduleTest : public ::testing::Test {
protected:
    // A zone with changes of the clocks: 29 March 2026 02:00 -> 03:00, 25 October 03:00 -> 02:00.
    ScheduleTest() {
        if (const char* tz = std::getenv("TZ"))
            m_oldTz = tz;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    ~ScheduleTest() override {
        if (m_oldTz.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_oldTz.c_str(), 1);
        tzset();
    }

    static std::time_t At(int year, int month, int day, int hour = 0, int minute = 0,
                          int second = 0) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        t.tm_isdst = -1;
        return std::mktime(&t);
    }

    // Ticks once a second from `from` to `to`; each download takes runSeconds. The moments at
    // which entries fired, with the entry's index.
    static std::vector<std::pair<std::time_t, std::size_t>>
    Run(CVQSchedule& schedule, std::time_t from, std::time_t to, std::time_t runSeconds = 2) {
        std::vector<std::pair<std::time_t, std::size_t>> fired;
        std::time_t ends = 0; // 0: no download runs
        for (std::time_t now = from; now <= to; ++now) {
            if (ends != 0 && now >= ends) {
                schedule.MarkDone();
                ends = 0;
            }
            if (const auto index = schedule.Tick(now)) {
                fired.emplace_back(now, *index);
                ends = now + runSeconds;
            }
        }
        return fired;
    }

    static std::vector<std::time_t>
    Moments(const std::vector<std::pair<std::time_t, std::size_t>>& fired) {
        std::vector<std::time_t> out;
        for (const auto& f : fired)
            out.push_back(f.first);
        return out;
    }

private:
    std::string m_oldTz;
};

// The moment a time-of-day rule is due on a given day, across month ends, leap years and the
// changes of the clocks.
TEST_F(ScheduleTest, TimeOfDayRulesFollowTheCalendar) {
    auto weekly = Entry(kIntervalWeekly, 10);
    weekly.weekday = 3; // Wednesday
    auto day31 = Entry(kIntervalMonthly, 2);
    day31.day = 30;
    auto feb29 = Entry(kIntervalYearly, 2);
    feb29.month = 1;
    feb29.day = 28;
    auto dst = Entry(kIntervalDaily, 2, 30);
    struct {
        const char* what;
        CVQScheduleEntry entry;
        std::time_t day;
        std::optional<std::time_t> due;
    } const cases[] = {
        {"daily", Entry(kIntervalDaily, 23, 59, 59), At(2026, 3, 7, 12),
         At(2026, 3, 7, 23, 59, 59)},
        {"weekly on its day", weekly, At(2026, 3, 4, 1), At(2026, 3, 4, 10)},
        {"weekly on another day", weekly, At(2026, 3, 5, 1), std::nullopt},
        {"monthly 31 in March", day31, At(2026, 3, 2), At(2026, 3, 31, 2)},
        {"monthly 31 in April", day31, At(2026, 4, 30, 12), std::nullopt},
        {"monthly 31 in February", day31, At(2026, 2, 3), std::nullopt},
        {"29 February in a leap year", feb29, At(2028, 1, 1), At(2028, 2, 29, 2)},
        {"29 February in a common year", feb29, At(2026, 3, 1, 2), std::nullopt},
        {"disabled", Entry(kIntervalDisabled, 2), At(2026, 3, 1), std::nullopt},
        // 02:30 does not exist on 29 March: the clocks say 03:30 an hour after 01:30.
        {"a time the spring change skips", dst, At(2026, 3, 29, 1), At(2026, 3, 29, 1, 30) + 3600},
        // 02:30 comes twice on 25 October: the second one, in standard time.
        {"a time the autumn change repeats", dst, At(2026, 10, 25, 1),
         At(2026, 10, 25, 1, 30) + 7200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVQSchedule::DueMoment(c.entry, c.day), c.due) << c.what;
}

TEST_F(ScheduleTest, ADailyEntryFiresOnceADayInsideItsWindow) {
    CVQSchedule schedule;
    schedule.Entries() = {Entry(kIntervalDaily, 2, 30)};
    // Three days with both kinds of day around the change of the clocks in spring.
    const auto fired = Moments(Run(schedule, At(2026, 3, 28), At(2026, 3, 30, 12)));
    EXPECT_EQ(fired, (std::vector<std::time_t>{At(2026, 3, 28, 2, 30), At(2026, 3, 29, 3, 30),
                                               At(2026, 3, 30, 2, 30)}));
    // The autumn change repeats 02:30: one download that day all the same.
    EXPECT_EQ(Run(schedule, At(2026, 10, 25), At(2026, 10, 25, 12)).size(), 1u);
}

TEST_F(ScheduleTest, AMissedTimeIsNotMadeUp) {
    CVQSchedule schedule;
    schedule.Entries() = {Entry(kIntervalDaily, 2)};
    // Started 6 seconds after the time: nothing that day, the next day on time.
    EXPECT_EQ(Moments(Run(schedule, At(2026, 3, 7, 2, 0, 6), At(2026, 3, 8, 3))),
              (std::vector<std::time_t>{At(2026, 3, 8, 2)}));
    // Started 5 seconds after it: still inside the window.
    CVQSchedule late;
    late.Entries() = {Entry(kIntervalDaily, 2)};
    EXPECT_EQ(Moments(Run(late, At(2026, 3, 7, 2, 0, 5), At(2026, 3, 7, 3))),
              (std::vector<std::time_t>{At(2026, 3, 7, 2, 0, 5)}));
}

TEST_F(ScheduleTest, EveryCountsItsPeriodsFromTheLastFiring) {
    const std::time_t start = At(2026, 3, 7, 12);
    CVQSchedule schedule;
    schedule.Entries() = {Entry(kIntervalEvery, 0, 30)};
    schedule.StartTimer(start);
    EXPECT_EQ(Moments(Run(schedule, start, start + 5500, 10)),
              (std::vector<std::time_t>{start + 1800, start + 3600, start + 5400}));

    // Still running when a period ends: that firing is skipped, the next one comes.
    CVQSchedule busy;
    busy.Entries() = {Entry(kIntervalEvery, 0, 30)};
    busy.StartTimer(start);
    EXPECT_EQ(Moments(Run(busy, start, start + 5500, 2000)),
              (std::vector<std::time_t>{start + 1800, start + 5400}));

    // A period of nothing would fire every second: it never fires.
    CVQSchedule zero;
    zero.Entries() = {Entry(kIntervalEvery, 0)};
    zero.StartTimer(start);
    EXPECT_TRUE(Run(zero, start, start + 100).empty());

    // Up to 100 periods after the base: a program that slept longer waits for a new start.
    CVQSchedule asleep;
    asleep.Entries() = {Entry(kIntervalEvery, 0, 0, 10)};
    asleep.StartTimer(start);
    EXPECT_TRUE(asleep.Tick(start + 1000).has_value());
    asleep.MarkDone();
    EXPECT_FALSE(asleep.Tick(start + 1000 + 1010).has_value());
}

TEST_F(ScheduleTest, FollowingPreviousRunsOnceAfterEachCompletedRun) {
    CVQSchedule schedule;
    auto first = Entry(kIntervalFollowing, 0);
    schedule.Entries() = {first, Entry(kIntervalDaily, 2), Entry(kIntervalFollowing, 0),
                          Entry(kIntervalFollowing, 0)};
    // The chain: 1 at 02:00, 2 when 1 is done, 3 when 2 is done; the first entry never.
    const auto fired = Run(schedule, At(2026, 3, 7, 1, 59), At(2026, 3, 8, 2, 1), 60);
    const std::vector<std::pair<std::time_t, std::size_t>> expected = {{At(2026, 3, 7, 2), 1},
                                                                       {At(2026, 3, 7, 2, 1), 2},
                                                                       {At(2026, 3, 7, 2, 2), 3},
                                                                       {At(2026, 3, 8, 2), 1},
                                                                       {At(2026, 3, 8, 2, 1), 2}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(schedule.Entries()[1].runCount, 2);
    EXPECT_EQ(schedule.Entries()[0].runCount, 0);
}

TEST_F(ScheduleTest, ASecondDueEntryTakesOverTheFirst) {
    CVQSchedule schedule;
    schedule.Entries() = {Entry(kIntervalDaily, 2), Entry(kIntervalDaily, 2)};
    const std::time_t two = At(2026, 3, 7, 2);
    EXPECT_EQ(schedule.Tick(two), 0u);
    EXPECT_EQ(schedule.Tick(two + 1), 1u);
    // The first was stopped: done, without a completed run.
    EXPECT_EQ(schedule.Entries()[0].state, CVQScheduleEntry::kDone);
    EXPECT_EQ(schedule.Entries()[0].runCount, 0);
    EXPECT_EQ(schedule.Running(), &schedule.Entries()[1]);
    schedule.MarkDone();
    EXPECT_EQ(schedule.Entries()[1].runCount, 1);
    EXPECT_EQ(schedule.Running(), nullptr);
    EXPECT_FALSE(schedule.Tick(two + 2).has_value());
}

TEST_F(ScheduleTest, ActiveWhileARuleWaits) {
    CVQSchedule schedule;
    EXPECT_FALSE(schedule.IsActive());
    schedule.Entries() = {Entry(kIntervalDisabled, 2)};
    EXPECT_FALSE(schedule.IsActive());
    schedule.Entries().push_back(Entry(kIntervalDaily, 2));
    EXPECT_TRUE(schedule.IsActive());
    schedule.Entries()[1].state = CVQScheduleEntry::kDone;
    EXPECT_FALSE(schedule.IsActive());
    schedule.Entries().push_back(Entry(kIntervalEvery, 1));
    schedule.Entries()[2].state = CVQScheduleEntry::kDone;
    EXPECT_TRUE(schedule.IsActive());
}

TEST(ScheduleRegistry, EntriesSurviveASaveAndARestart) {
    CVQTempDir dir;
    const std::string path = dir.File("Velloquin.conf");
    CVQSchedule schedule;
    for (int i = 0; i < 3; ++i) {
        CVQScheduleEntry e;
        e.file = "/home/ann/site " + std::to_string(i) + ".vqp";
        e.interval = kIntervalFollowing - i;
        e.hour = 23 - i;
        e.minute = 59 - i;
        e.second = 58 - i;
        e.day = 30 - i;
        e.weekday = 6 - i;
        e.month = 11 - i;
        e.disconnect = i % 2 == 0;
        e.shutdown = i % 2 == 1;
        e.state = CVQScheduleEntry::kDone; // not stored
        e.runCount = 4;
        schedule.Entries().push_back(e);
    }
    {
        CVQRegistry registry(path);
        schedule.Save(registry);
        ASSERT_TRUE(registry.Flush());
        EXPECT_EQ(registry.ReadInt("Schedule", "ProjectQuant", 0), 3);
        EXPECT_EQ(registry.ReadInt("Schedule", "Data01", 0), 6 | 30 << 8 | 6 << 16 | 11 << 24);
        EXPECT_EQ(registry.ReadInt("Schedule", "Time01", 0), 58 | 59 << 8 | 23 << 16);
        EXPECT_EQ(registry.ReadInt("Schedule", "Other02", 0), 1 << 8);
    }
    CVQSchedule loaded;
    loaded.Load(CVQRegistry(path));
    ASSERT_EQ(loaded.Entries().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        CVQScheduleEntry expected = schedule.Entries()[i];
        expected.state = CVQScheduleEntry::kWaiting;
        expected.runCount = 0;
        const CVQScheduleEntry& got = loaded.Entries()[i];
        EXPECT_EQ(got.file, expected.file);
        EXPECT_EQ(std::tie(got.interval, got.hour, got.minute, got.second, got.day, got.weekday,
                           got.month, got.disconnect, got.shutdown, got.state, got.runCount),
                  std::tie(expected.interval, expected.hour, expected.minute, expected.second,
                           expected.day, expected.weekday, expected.month, expected.disconnect,
                           expected.shutdown, expected.state, expected.runCount));
    }

    // A shorter schedule leaves no values of the removed entries behind.
    loaded.Entries().resize(1);
    CVQRegistry registry(path);
    loaded.Save(registry);
    EXPECT_FALSE(registry.HasValue("Schedule", "FieName02"));
}

TEST(ScheduleRegistry, ForeignValuesAreBounded) {
    CVQTempDir dir;
    CVQRegistry registry(dir.File("Velloquin.conf"));
    registry.WriteInt("Schedule", "ProjectQuant", 150);
    for (int i = 1; i <= 150; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "FieName%02i", i);
        registry.WriteString("Schedule", name, "/p" + std::to_string(i));
    }
    // Out of range: interval 9, day 31, weekday 7, month 12; 25:61:61; Time and Other missing
    // for the second entry.
    registry.WriteInt("Schedule", "Data01", 9 | 31 << 8 | 7 << 16 | 12 << 24);
    registry.WriteInt("Schedule", "Time01", 61 | 61 << 8 | 25 << 16);
    registry.WriteInt("Schedule", "Data02", 3 | 14 << 8);
    CVQSchedule schedule;
    schedule.Load(registry);
    ASSERT_EQ(schedule.Entries().size(), 100u);
    const CVQScheduleEntry& bad = schedule.Entries()[0];
    EXPECT_EQ(
        std::tie(bad.interval, bad.day, bad.weekday, bad.month, bad.hour, bad.minute, bad.second),
        std::make_tuple(0, 0, 0, 0, 0, 0, 0));
    const CVQScheduleEntry& partial = schedule.Entries()[1];
    EXPECT_EQ(std::tie(partial.interval, partial.day, partial.hour, partial.disconnect),
              std::make_tuple(3, 14, 0, false));

    registry.WriteInt("Schedule", "ProjectQuant", -5);
    schedule.Load(registry);
    EXPECT_TRUE(schedule.Entries().empty());
}

// --- systemd timers -------------------------------------------------------------------------

TEST(ScheduleTimer, EachRuleTheCalendarCanSay) {
    struct {
        CVQScheduleEntry entry;
        std::optional<std::string> lines;
    } const cases[] = {
        {Entry(kIntervalDaily, 2, 5, 0), "OnCalendar=*-*-* 02:05:00\n"},
        {Entry(kIntervalWeekly, 23, 0, 9, 0, 6), "OnCalendar=Sat *-*-* 23:00:09\n"},
        {Entry(kIntervalMonthly, 2, 0, 0, 30), "OnCalendar=*-*-31 02:00:00\n"},
        {Entry(kIntervalYearly, 2, 0, 0, 28, 0, 1), "OnCalendar=*-02-29 02:00:00\n"},
        {Entry(kIntervalEvery, 1, 30, 5), "OnActiveSec=5405s\nOnUnitActiveSec=5405s\n"},
        {Entry(kIntervalEvery, 0, 0, 0), std::nullopt},
        {Entry(kIntervalDisabled, 2, 0, 0), std::nullopt},
        {Entry(kIntervalFollowing, 2, 0, 0), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVQScheduleTimer::TimerLines(c.entry), c.lines) << c.entry.interval;
}

TEST(ScheduleTimer, UnitsRunTheTerminalProgramOnTheProject) {
    CVQScheduleEntry e;
    e.file = "/home/ann/My \"100%\" $site\\.vqp";
    e.interval = kIntervalDaily;
    e.hour = 2;
    const auto units = CVQScheduleTimer::Units(e, "/usr/bin/velloquin-cli");
    ASSERT_TRUE(units);
    EXPECT_EQ(units->name.rfind("velloquin-My__100____site_-", 0), 0u) << units->name;
    EXPECT_EQ(units->name, CVQScheduleTimer::UnitName(e.file));
    EXPECT_NE(units->name, CVQScheduleTimer::UnitName("/home/bob/My \"100%\" $site\\.vqp"));
    EXPECT_NE(units->service.find("Type=oneshot\n"), std::string::npos);
    EXPECT_NE(units->service.find("ExecStart=\"/usr/bin/velloquin-cli\" download "
                                  "\"/home/ann/My \\\"100%%\\\" $$site\\\\.vqp\"\n"),
              std::string::npos)
        << units->service;
    EXPECT_NE(units->timer.find("[Timer]\nOnCalendar=*-*-* 02:00:00\nAccuracySec=1s\nUnit=" +
                                units->name + ".service\n"),
              std::string::npos)
        << units->timer;
    EXPECT_NE(units->timer.find("[Install]\nWantedBy=timers.target\n"), std::string::npos);

    e.file = "/a\nExecStart=/bin/evil";
    EXPECT_FALSE(CVQScheduleTimer::Units(e, "/usr/bin/velloquin-cli"));
}

// A systemctl that answers as the script says, first on the PATH; the user's units in a folder of
// the test's own.
class FakeSystemctl {
public:
    explicit FakeSystemctl(const std::string& script) {
        WriteProgram(m_dir.File("bin/systemctl"), "#!/bin/sh\n" + script);
        m_path = std::getenv("PATH");
        m_config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("PATH", (m_dir.File("bin") + ":" + m_path).c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_dir.File("config").c_str(), 1);
    }
    ~FakeSystemctl() {
        setenv("PATH", m_path.c_str(), 1);
        if (m_config.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
    }
    std::size_t UnitFiles() const {
        std::error_code code;
        std::size_t count = 0;
        for (std::filesystem::directory_iterator it(m_dir.File("config/systemd/user"), code), end;
             !code && it != end; it.increment(code))
            ++count;
        return count;
    }
    static void WriteProgram(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

private:
    CVQTempDir m_dir;
    std::string m_path;
    std::string m_config;
};

TEST(ScheduleTimer, AFailedInstallSaysWhyAndLeavesNoUnit) {
    CVQScheduleEntry e;
    e.file = "/home/ann/site.vqp";
    e.interval = kIntervalDaily;
    const auto units = CVQScheduleTimer::Units(e, "/usr/bin/velloquin-cli");
    ASSERT_TRUE(units);
    const std::string noBus = "echo 'Failed to connect to bus: No medium found' >&2; exit 1\n";
    struct {
        const char* what;
        std::string script;
        bool installed;
        std::size_t unitFiles;
    } const cases[] = {
        {"no user service manager", noBus, false, 0},
        {"the timer refused", "case \"$2\" in enable) echo 'Unit is masked.' >&2; exit 1;; esac\n",
         false, 0},
        {"installed", "exit 0\n", true, 2},
    };
    for (const auto& c : cases) {
        const FakeSystemctl systemctl(c.script);
        std::string error;
        EXPECT_EQ(CVQScheduleTimer::Install(*units, error), c.installed) << c.what;
        EXPECT_EQ(systemctl.UnitFiles(), c.unitFiles) << c.what;
        if (c.script == noBus) {
            EXPECT_EQ(error, VQText(IDS_SCHEDULE_NO_USER_MANAGER));
        } else if (!c.installed) {
            EXPECT_NE(error.find("masked"), std::string::npos) << error;
        }
    }
}

TEST(ScheduleTimer, TheTimerRunsTheTerminalProgramBesideTheDesktopProgram) {
    const CVQTempDir programs;
    FakeSystemctl::WriteProgram(programs.File("velloquin-cli"), "#!/bin/sh\n");
    EXPECT_EQ(CVQScheduleTimer::TerminalProgram(programs.Path()), programs.File("velloquin-cli"));
    // Elsewhere the build tree's or the PATH's, never a name that is not there.
    const std::string found = CVQScheduleTimer::TerminalProgram(programs.File("none"));
    EXPECT_TRUE(found.empty() || std::filesystem::is_regular_file(found)) << found;
}

} // namespace
