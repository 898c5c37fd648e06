// What a server's robots.txt allows this program: the group for its agent token (the longest
// user-agent value the token starts with, "*" otherwise), its Allow and Disallow rules (the
// longest matching path wins, Allow on a tie; "*" matches any run of characters, "$" the end)
// and its Crawl-delay.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CVQRobotsRules {
public:
    // Only this much of a file is read; the rest is ignored.
    static constexpr std::size_t kMaxFileBytes = 512 * 1024;

    // No rules: everything allowed.
    CVQRobotsRules() = default;
    // agentToken: the program's product token ("Velloquin"), compared ignoring case.
    static CVQRobotsRules Parse(std::string_view text, std::string_view agentToken);

    // pathAndQuery: the address's path with its query ("/a/b.html?x=1"), as sent to the server.
    bool Allows(std::string_view pathAndQuery) const;
    // Seconds between two requests to the server, when the group asks for a pause.
    std::optional<double> CrawlDelay() const { return m_crawlDelay; }

private:
    struct Rule {
        std::string pattern;
        bool allow = false;
    };

    std::vector<Rule> m_rules;
    std::optional<double> m_crawlDelay;
};

namespace vq {

// Whether pattern (with "*" and a final "$") matches the start of path, or all of it with "$".
bool RobotsPatternMatches(std::string_view pattern, std::string_view path);

} // namespace vq
