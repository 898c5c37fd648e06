// The schedule's rules and its registry values.
#include "core/session/schedule.h"

#include "platform/registry.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::string_view kSection = "Schedule";
constexpr const char* kCount = "ProjectQuant";

// Appends the number with at least two digits: Name("Data", 3) gives "Data03", and Name("Data",
// 12) gives "Data12".
std::string Name(const char* prefix, std::size_t number) {
    char text[8];
    std::snprintf(text, sizeof text, "%02i", static_cast<int>(number));
    return prefix + std::string(text);
}

// Byte 0 is the lowest: for a value whose bytes from the lowest are 5, 59, 23 and 0, index 2 gives
// 23.
int Byte(std::uint32_t value, int index) {
    return static_cast<int>((value >> (8 * index)) & 0xFF);
}

// A stored byte outside its range reads as 0.
int InRange(int value, int last) {
    return value <= last ? value : 0;
}

// The inverse of Byte, each part cut to its low eight bits, b0 lowest; a b3 of 128 or more may
// give a negative int, which ReadEntry's cast back to a 32-bit unsigned value turns into the same
// bytes.
int Pack(int b0, int b1, int b2, int b3) {
    const std::uint32_t value =
        static_cast<std::uint32_t>(b0 & 0xFF) | static_cast<std::uint32_t>(b1 & 0xFF) << 8 |
        static_cast<std::uint32_t>(b2 & 0xFF) << 16 | static_cast<std::uint32_t>(b3 & 0xFF) << 24;
    return static_cast<int>(value);
}

CVQScheduleEntry ReadEntry(const CVQRegistry& registry, std::size_t number) {
    CVQScheduleEntry entry;
    // A value missing from the registry reads as 0, so an entry without values has an empty file
    // and every packed field 0.
    entry.file = registry.ReadString(kSection, Name("FieName", number), "");
    const auto data =
        static_cast<std::uint32_t>(registry.ReadInt(kSection, Name("Data", number), 0));
    entry.interval = InRange(Byte(data, 0), kIntervalFollowing);
    // Day and month are stored from 0 (DueMoment adds 1 to the day); weekday counts as std::tm
    // does, 0 for Sunday.
    entry.day = InRange(Byte(data, 1), 30);
    entry.weekday = InRange(Byte(data, 2), 6);
    entry.month = InRange(Byte(data, 3), 11);
    const auto time =
        static_cast<std::uint32_t>(registry.ReadInt(kSection, Name("Time", number), 0));
    entry.second = InRange(Byte(time, 0), 59);
    entry.minute = InRange(Byte(time, 1), 59);
    entry.hour = InRange(Byte(time, 2), 23);
    const auto other =
        static_cast<std::uint32_t>(registry.ReadInt(kSection, Name("Other", number), 0));
    entry.disconnect = Byte(other, 0) != 0;
    entry.shutdown = Byte(other, 1) != 0;
    return entry;
}

// The offset is seconds past the due moment: a due time counts from that second up to
// kWindowSeconds later, both ends included, never before.
bool InWindow(std::time_t offset) {
    return offset >= 0 && offset <= CVQSchedule::kWindowSeconds;
}

} // namespace

void CVQSchedule::Load(const CVQRegistry& registry) {
    // The count is held to 0..kMaxEntries; the running index is dropped because it pointed into
    // the old list.
    const int count =
        std::clamp(registry.ReadInt(kSection, kCount, 0), 0, static_cast<int>(kMaxEntries));
    m_entries.clear();
    m_running.reset();
    for (std::size_t number = 1; number <= static_cast<std::size_t>(count); ++number)
        m_entries.push_back(ReadEntry(registry, number));
}

void CVQSchedule::Save(CVQRegistry& registry) const {
    registry.WriteInt(kSection, kCount, static_cast<int>(m_entries.size()));
    std::size_t number = 1;
    for (const CVQScheduleEntry& e : m_entries) {
        registry.WriteString(kSection, Name("FieName", number), e.file);
        registry.WriteInt(kSection, Name("Data", number),
                          Pack(e.interval, e.day, e.weekday, e.month));
        registry.WriteInt(kSection, Name("Time", number), Pack(e.second, e.minute, e.hour, 0));
        registry.WriteInt(kSection, Name("Other", number), Pack(e.disconnect, e.shutdown, 0, 0));
        ++number;
    }
    // The values of entries that were removed go too.
    for (; number <= kMaxEntries; ++number) {
        for (const char* prefix : {"FieName", "Data", "Time", "Other"})
            registry.Remove(kSection, Name(prefix, number));
    }
}

void CVQSchedule::CopyFrom(const CVQSchedule& other) {
    m_entries.resize(other.m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // Settings, state and run count come from other; each position keeps its own last start,
        // and a new position keeps a new entry's.
        const std::optional<std::time_t> kept = m_entries[i].lastStart;
        m_entries[i] = other.m_entries[i];
        m_entries[i].lastStart = kept;
    }
    if (m_running && *m_running >= m_entries.size())
        m_running.reset();
}

bool CVQSchedule::IsActive() const {
    return std::any_of(m_entries.begin(), m_entries.end(), [](const CVQScheduleEntry& e) {
        // An Every entry counts in any state; any other counts while enabled and not yet done.
        return (e.interval != kIntervalDisabled && e.state != CVQScheduleEntry::kDone) ||
               e.interval == kIntervalEvery;
    });
}

std::optional<std::size_t> CVQSchedule::Tick(std::time_t now) {
    // At most one entry fires per call, the first in list order; a running entry is not eligible,
    // so it is not fired again.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (Eligible(m_entries[i], now) && Fires(i, now)) {
            Fire(i, now);
            return i;
        }
    }
    return std::nullopt;
}

const CVQScheduleEntry* CVQSchedule::Running() const {
    return m_running ? &m_entries[*m_running] : nullptr;
}

void CVQSchedule::MarkDone() {
    if (!m_running)
        return;
    CVQScheduleEntry& entry = m_entries[*m_running];
    entry.state = CVQScheduleEntry::kDone;
    // The run count is what a Following entry just behind this one compares with.
    ++entry.runCount;
    m_running.reset();
}

// Today's date at the entry's time: Weekly only on its weekday, Monthly on its day, Yearly on its
// month and day; other intervals have no moment.
std::optional<std::time_t> CVQSchedule::DueMoment(const CVQScheduleEntry& entry, std::time_t now) {
    std::tm today{};
    localtime_r(&now, &today);
    std::tm due = today;
    switch (entry.interval) {
    case kIntervalDaily:
        break;
    case kIntervalWeekly:
        if (today.tm_wday != entry.weekday)
            return std::nullopt;
        break;
    case kIntervalMonthly:
        due.tm_mday = entry.day + 1;
        break;
    case kIntervalYearly:
        due.tm_mon = entry.month;
        due.tm_mday = entry.day + 1;
        break;
    default:
        return std::nullopt;
    }
    // Taken before mktime, which normalizes due: Yearly with month 1 and day 28 asks for 29
    // February, which in a common year becomes 1 March and fails the check below.
    const int wantedMonth = due.tm_mon;
    due.tm_hour = entry.hour;
    due.tm_min = entry.minute;
    due.tm_sec = entry.second;
    due.tm_isdst = -1; // the day's own offset, also across a change of the clocks
    const std::time_t moment = std::mktime(&due);
    // A day the month lacks (31 April, 29 February of a common year) rolls into the next
    // month: no such day, no download that month.
    if (moment == static_cast<std::time_t>(-1) || due.tm_mon != wantedMonth)
        return std::nullopt;
    return moment;
}

bool CVQSchedule::Eligible(CVQScheduleEntry& entry, std::time_t now) const {
    const bool timeOfDay = entry.interval >= kIntervalDaily && entry.interval <= kIntervalYearly;
    // A finished time-of-day entry waits again only once more than the window has passed since its
    // last start, so it cannot fire twice in one window.
    if (entry.state == CVQScheduleEntry::kDone && timeOfDay && entry.lastStart &&
        now - *entry.lastStart > kWindowSeconds)
        entry.state = CVQScheduleEntry::kWaiting;
    if (entry.state == CVQScheduleEntry::kWaiting)
        return true;
    // A finished Every or Following entry stays eligible; its own timing decides in Fires.
    return entry.state == CVQScheduleEntry::kDone &&
           (entry.interval == kIntervalEvery || entry.interval == kIntervalFollowing);
}

bool CVQSchedule::Fires(std::size_t index, std::time_t now) const {
    const CVQScheduleEntry& entry = m_entries[index];
    switch (entry.interval) {
    case kIntervalEvery:
        return EveryFires(entry, now);
    case kIntervalFollowing: {
        // The first entry has nothing to follow; a later one fires once its predecessor is not
        // running and has completed more runs, as 2 against 1.
        if (index == 0)
            return false;
        const CVQScheduleEntry& previous = m_entries[index - 1];
        return previous.state != CVQScheduleEntry::kRunning && previous.runCount > entry.runCount;
    }
    default: {
        const std::optional<std::time_t> due = DueMoment(entry, now);
        return due && InWindow(now - *due);
    }
    }
}

// Fires k periods after the base (k = 1..100), up to the window late. A period of 0 never fires:
// it would fire every second.
bool CVQSchedule::EveryFires(const CVQScheduleEntry& entry, std::time_t now) const {
    const std::time_t period = entry.PeriodSeconds();
    // m_base is the last start of any Every entry, shared by all of them: period 3600 with 7250
    // seconds elapsed gives k 2 and offset 50, firing when 50 is within the window.
    const std::time_t elapsed = now - m_base;
    if (period <= 0 || elapsed < period)
        return false;
    const std::time_t k = std::min<std::time_t>(elapsed / period, kMaxPeriods);
    return InWindow(elapsed - k * period);
}

void CVQSchedule::Fire(std::size_t index, std::time_t now) {
    CVQScheduleEntry& entry = m_entries[index];
    entry.lastStart = now;
    // Starting another entry marks the one still running done, without adding to its run count.
    if (m_running && *m_running != index)
        m_entries[*m_running].state = CVQScheduleEntry::kDone;
    m_running = index;
    entry.state = CVQScheduleEntry::kRunning;
    // An Every start moves the shared base, so each Every entry counts its periods from the latest
    // such start.
    if (entry.interval == kIntervalEvery)
        m_base = now;
}
