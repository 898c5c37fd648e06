// What the servers of a run asked of it, shared by the workers: each server's robots.txt (read
// once per run), the pause between two requests that its Crawl-delay or a Retry-After sets, and
// how many transfers to it run at once.
#pragma once

#include "core/engine/robots_rules.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class CVQStopSignal;

class CVQHostCourtesy {
public:
    using Clock = std::chrono::steady_clock;

    // Waits end at once when stop is set: they wait on its wake-up.
    explicit CVQHostCourtesy(const CVQStopSignal& stop) : m_stop(stop) {}

    // The rules of origin ("http://host:port"): read by fetch on the first call, the one caller
    // that fetches, while later callers wait for it. Null when the stop ended the wait.
    std::shared_ptr<const CVQRobotsRules> Robots(const std::string& origin,
                                                 const std::function<CVQRobotsRules()>& fetch);

    // The pause between two requests to host.
    void SetDelay(const std::string& host, std::chrono::milliseconds delay);
    // Waits until a transfer to host may begin: its pause has passed and fewer than cap transfers
    // to it run (cap 0: no limit). False when the stop ended the wait; else Leave follows.
    bool Enter(const std::string& host, int cap);
    void Leave(const std::string& host);
    // The Retry-After answers of one server honoured in a run: a server that keeps asking for
    // waits cannot hold the run for ever.
    static constexpr int kMaxDefers = 10;
    // host asked for a wait: no transfer to it begins before it has passed. False, and no wait,
    // once the server has had its kMaxDefers.
    bool Defer(const std::string& host, std::chrono::seconds wait);

private:
    struct Host {
        Clock::time_point nextStart{};
        std::chrono::milliseconds delay{0};
        int running = 0;
        int defers = 0;
    };
    struct Origin {
        std::shared_ptr<const CVQRobotsRules> rules;
        bool fetching = false;
    };

    // Lets the waiters look again.
    void Changed();

    const CVQStopSignal& m_stop;
    std::mutex m_lock; // a leaf: nothing else is taken under it
    std::unordered_map<std::string, Host> m_hosts;
    std::unordered_map<std::string, Origin> m_origins;
    std::atomic<std::uint64_t> m_serial{0};
};
