// Reading robots.txt as servers write it: groups of user-agent lines with their rules, comments,
// CR LF or LF, unknown lines ignored; nothing in it can make the reader fail.
#include "core/engine/robots_rules.h"

#include "core/address/text_util.h"

#include <charconv>
#include <cmath>

namespace {

// Longer patterns are left out: no sound rule needs them, and a hostile file could make every
// match slow with them.
constexpr std::size_t kMaxPattern = 4096;

struct Group {
    std::vector<std::string> agents; // lower case, "*" for every agent
    std::vector<std::pair<std::string, bool>> rules;
    std::optional<double> crawlDelay;
};

std::vector<Group> ReadGroups(std::string_view text) {
    std::vector<Group> groups;
    bool readingAgents = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        line = line.substr(0, line.find('#'));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string key = vq::ToLowerAscii(vq::TrimBlanks(line.substr(0, colon)));
        const std::string_view value = vq::TrimBlanks(line.substr(colon + 1));
        if (key == "user-agent") {
            if (!readingAgents)
                groups.emplace_back();
            readingAgents = true;
            // The product token only: "Example/2.1 (info)" stands for "example".
            const std::string_view token = value.substr(0, value.find_first_of("/ \t"));
            if (!token.empty())
                groups.back().agents.push_back(vq::ToLowerAscii(token));
            continue;
        }
        if (groups.empty())
            continue; // rules before any user-agent line belong to no group
        if (key == "allow" || key == "disallow") {
            readingAgents = false;
            if (!value.empty() && value.size() <= kMaxPattern)
                groups.back().rules.emplace_back(std::string(value), key == "allow");
        } else if (key == "crawl-delay") {
            readingAgents = false;
            double seconds = 0;
            const auto [ptr, ec] =
                std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (ec == std::errc() && ptr == value.data() + value.size() && std::isfinite(seconds) &&
                seconds >= 0)
                groups.back().crawlDelay = seconds;
        }
    }
    return groups;
}

} // namespace

CVQRobotsRules CVQRobotsRules::Parse(std::string_view text, std::string_view agentToken) {
    const std::vector<Group> groups = ReadGroups(text.substr(0, kMaxFileBytes));
    const std::string token = vq::ToLowerAscii(agentToken);
    // The longest user-agent value the token starts with; 0 stands for "*".
    std::optional<std::size_t> best;
    for (const Group& group : groups)
        for (const std::string& agent : group.agents) {
            const bool matches = agent == "*" || (!token.empty() && token.starts_with(agent));
            const std::size_t length = agent == "*" ? 0 : agent.size();
            if (matches && (!best || length > *best))
                best = length;
        }
    CVQRobotsRules rules;
    if (!best)
        return rules;
    // Every group naming the chosen value counts, as if it were one.
    for (const Group& group : groups) {
        bool chosen = false;
        for (const std::string& agent : group.agents)
            chosen = chosen || (*best == 0 ? agent == "*"
                                           : agent.size() == *best && token.starts_with(agent));
        if (!chosen)
            continue;
        for (const auto& [pattern, allow] : group.rules)
            rules.m_rules.push_back({pattern, allow});
        if (group.crawlDelay && !rules.m_crawlDelay)
            rules.m_crawlDelay = group.crawlDelay;
    }
    return rules;
}

bool CVQRobotsRules::Allows(std::string_view pathAndQuery) const {
    if (pathAndQuery == "/robots.txt")
        return true;
    const Rule* winner = nullptr;
    for (const Rule& rule : m_rules) {
        if (!vq::RobotsPatternMatches(rule.pattern, pathAndQuery))
            continue;
        const bool longer = !winner || rule.pattern.size() > winner->pattern.size();
        const bool tieAllows =
            winner && rule.pattern.size() == winner->pattern.size() && rule.allow;
        if (longer || tieAllows)
            winner = &rule;
    }
    return !winner || winner->allow;
}

namespace vq {

bool RobotsPatternMatches(std::string_view pattern, std::string_view path) {
    const bool anchored = pattern.ends_with('$');
    if (anchored)
        pattern.remove_suffix(1);
    std::size_t p = 0, s = 0;
    std::size_t starAt = std::string_view::npos, starPath = 0;
    while (s < path.size()) {
        if (p == pattern.size() && !anchored)
            return true; // the pattern matched the start of the path
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starPath = s;
        } else if (p < pattern.size() && pattern[p] == path[s]) {
            ++p;
            ++s;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            s = ++starPath;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace vq
