// Per-server waits of a run. Waits are timed waits on the stop signal's wake-up, taken with no
// lock of this class held: a stop ends them at once, and a change here wakes them through it.
#include "core/engine/host_courtesy.h"

#include "core/address/text_util.h"
#include "core/project/stop_signal.h"

#include <algorithm>

namespace {

// A waiter for a transfer slot looks again at least this often.
constexpr std::chrono::milliseconds kLongestLook{1000};

std::string Key(const std::string& name) {
    // Lower-cased keys let host names that differ only in ASCII case share one entry.
    return vq::ToLowerAscii(name);
}

} // namespace

std::shared_ptr<const CVQRobotsRules>
CVQHostCourtesy::Robots(const std::string& origin, const std::function<CVQRobotsRules()>& fetch) {
    const std::string key = Key(origin);
    // The first caller marks the origin as fetching and runs fetch with no lock held. Later
    // callers note the serial and sleep until Changed bumps it, a second passes, or stop is set,
    // then look again.
    for (;;) {
        if (m_stop.IsSet())
            return nullptr;
        std::uint64_t serial = 0;
        {
            std::lock_guard lock(m_lock);
            Origin& entry = m_origins[key];
            if (entry.rules)
                return entry.rules;
            if (!entry.fetching) {
                entry.fetching = true;
                break;
            }
            serial = m_serial;
        }
        m_stop.WaitFor(kLongestLook, [&] { return m_serial != serial; });
    }
    auto rules = std::make_shared<const CVQRobotsRules>(fetch());
    {
        std::lock_guard lock(m_lock);
        Origin& entry = m_origins[key];
        entry.rules = rules;
        // Clearing fetching and calling Changed after the rules are stored wakes the waiters, and
        // they find the rules on their next look.
        entry.fetching = false;
    }
    Changed();
    return rules;
}

void CVQHostCourtesy::SetDelay(const std::string& host, std::chrono::milliseconds delay) {
    std::lock_guard lock(m_lock);
    m_hosts[Key(host)].delay = delay;
}

bool CVQHostCourtesy::Enter(const std::string& host, int cap) {
    const std::string key = Key(host);
    for (;;) {
        if (m_stop.IsSet())
            return false;
        std::chrono::milliseconds wait = kLongestLook;
        std::uint64_t serial = 0;
        {
            std::lock_guard lock(m_lock);
            Host& entry = m_hosts[key];
            const Clock::time_point now = Clock::now();
            const bool slotFree = cap <= 0 || entry.running < cap;
            // A transfer starts only when a slot is free and the pause has passed. nextStart then
            // moves by the delay: with a 2000 ms delay, a start at time t holds the next start
            // until t plus 2 s.
            if (slotFree && now >= entry.nextStart) {
                ++entry.running;
                entry.nextStart = now + entry.delay;
                return true;
            }
            // The wait is rounded up so it does not wake before nextStart. A full host with no
            // pause waits up to a second or until a Leave calls Changed.
            if (now < entry.nextStart)
                wait = std::min(
                    wait, std::chrono::ceil<std::chrono::milliseconds>(entry.nextStart - now));
            serial = m_serial;
        }
        m_stop.WaitFor(wait, [&] { return m_serial != serial; });
    }
}

void CVQHostCourtesy::Leave(const std::string& host) {
    {
        std::lock_guard lock(m_lock);
        Host& entry = m_hosts[Key(host)];
        // The count never drops below zero.
        entry.running = std::max(0, entry.running - 1);
    }
    Changed();
}

bool CVQHostCourtesy::Defer(const std::string& host, std::chrono::seconds wait) {
    std::lock_guard lock(m_lock);
    Host& entry = m_hosts[Key(host)];
    // Defers are counted per host for the whole run. nextStart only moves later, so a shorter
    // Retry-After never shortens an earlier wait.
    if (entry.defers >= kMaxDefers)
        return false;
    ++entry.defers;
    entry.nextStart = std::max(entry.nextStart, Clock::now() + wait);
    return true;
}

void CVQHostCourtesy::Changed() {
    // The serial is raised before the wake, so the waiters' predicates see the change.
    ++m_serial;
    m_stop.Wake();
}
