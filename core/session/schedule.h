// The schedule: an ordered list of projects, each with a rule for when it is downloaded
// unattended. The rules take the current time as an argument, so that they are tried without
// waiting; the window calls Tick once a second.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

class CVQRegistry;

enum VQInterval : int {
    kIntervalDisabled = 0,
    kIntervalDaily = 1,
    kIntervalWeekly = 2,
    kIntervalMonthly = 3,
    kIntervalYearly = 4,
    kIntervalEvery = 5,     // the time is a period
    kIntervalFollowing = 6, // after each completed run of the entry before it
};

struct CVQScheduleEntry {
    enum VQState : int { kWaiting = 0, kRunning = 1, kDone = 2 };

    std::string file; // the project file's full path
    int interval = kIntervalDisabled;
    int hour = 0; // the time of day, or the period of kIntervalEvery
    int minute = 0;
    int second = 0;
    int day = 0;             // day of the month minus 1 (monthly, yearly)
    int weekday = 0;         // 0 Sunday ... 6 Saturday (weekly)
    int month = 0;           // 0 January ... 11 December (yearly)
    bool disconnect = false; // "Auto Disconnect" after its download
    bool shutdown = false;   // "Auto Shutdown" after its download
    // Not stored: every run of the program starts with waiting entries.
    int state = kWaiting;
    int runCount = 0; // scheduled runs completed since the program started
    std::optional<std::time_t> lastStart;

    int PeriodSeconds() const { return hour * 3600 + minute * 60 + second; }
};

class CVQSchedule {
public:
    static constexpr std::size_t kMaxEntries = 100;
    static constexpr std::time_t kWindowSeconds = 5; // a due entry fires up to this late
    static constexpr int kMaxPeriods = 100;          // "Every" looks this many periods ahead

    std::vector<CVQScheduleEntry>& Entries() { return m_entries; }
    const std::vector<CVQScheduleEntry>& Entries() const { return m_entries; }

    // Section "Schedule": "ProjectQuant", then "FieName%02i", "Data%02i", "Time%02i" and
    // "Other%02i" per entry. Values out of their range read as 0.
    void Load(const CVQRegistry& registry);
    void Save(CVQRegistry& registry) const;
    // Takes the entries of another schedule (all but their last start): the dialog's copy.
    void CopyFrom(const CVQSchedule& other);

    // Whether the one-second tick is needed: an entry with a rule that is not done, or an
    // "Every" entry.
    bool IsActive() const;
    // The tick starts: "Every" measures its periods from now.
    void StartTimer(std::time_t now) { m_base = now; }

    // The entry that fires at now, if any (the first due one): its last start is now, it runs,
    // and an entry still marked running is done.
    std::optional<std::size_t> Tick(std::time_t now);
    // The entry whose download runs, if any, and its place.
    const CVQScheduleEntry* Running() const;
    std::optional<std::size_t> RunningIndex() const { return m_running; }
    // The end of its download: the running entry is done and counts one more run.
    void MarkDone();
    // Its project could not be opened or started: done without a run.
    void Abandon();

    // The moment the entry is due at the day of now, as the local calendar says; none when its
    // rule gives none that day (disabled, another weekday, a day the month does not have).
    static std::optional<std::time_t> DueMoment(const CVQScheduleEntry& entry, std::time_t now);

private:
    bool Eligible(CVQScheduleEntry& entry, std::time_t now) const;
    bool Fires(std::size_t index, std::time_t now) const;
    bool EveryFires(const CVQScheduleEntry& entry, std::time_t now) const;
    void Fire(std::size_t index, std::time_t now);

    std::vector<CVQScheduleEntry> m_entries;
    std::optional<std::size_t> m_running;
    std::time_t m_base = 0;
};
