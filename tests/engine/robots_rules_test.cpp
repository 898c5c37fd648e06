// robots.txt as servers write it: which group speaks for the program, which rule wins.
#include "core/engine/robots_rules.h"

#include <gtest/gtest.h>

namespace {

// Each case goes to vq::RobotsPatternMatches alone, with no group parsing. A pattern matches a
// prefix of the path, "*" matches any run of characters, and a final "$" anchors the end. So
// "/fish" covers "/fish.html", but "/fish$" rejects "/fishes".
TEST(RobotsRules, PatternMatching) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    } const cases[] = {
        {"/", "/anything", true},
        {"/fish", "/fish.html", true},
        {"/fish", "/Fish.html", false}, // paths are compared exactly
        {"/fish/", "/fish", false},
        {"/*.php", "/index.php", true},
        {"/*.php", "/dir/index.php?x=1", true},
        {"/*.php$", "/index.php", true},
        {"/*.php$", "/index.php?x=1", false},
        {"/fish*", "/fish", true},
        {"/fish$", "/fish", true},
        {"/fish$", "/fishes", false},
        {"/*/private/", "/a/b/private/x", true},
        {"/a*b*c", "/aXXbYYc", true},
        {"/a*b*c", "/aXXbYY", false},
        {"*", "/", true},
        {"/$x", "/$x", true}, // "$" inside stands for itself
    };
    // The streamed pattern and path name the failing case in the output.
    for (const Case& c : cases)
        EXPECT_EQ(vq::RobotsPatternMatches(c.pattern, c.path), c.matches)
            << c.pattern << " " << c.path;
}

// Parse is called anew for each agent, so every Allows answer comes from the group that this agent
// selects.
TEST(RobotsRules, GroupsAndRules) {
    // The file mixes CRLF and LF endings, a full-line and an inline comment, and two agent lines
    // that share one group. It ends with a lower-case "velloquin" group that the cases expect to
    // be merged with the "Velloquin/3.0" group.
    const char* const file = "# a comment\r\n"
                             "User-agent: *\r\n"
                             "Disallow: /private/\r\n"
                             "Crawl-delay: 5\r\n"
                             "\r\n"
                             "User-agent: Velloquin/3.0\r\n"
                             "User-agent: otherbot\r\n"
                             "Disallow: /\r\n"
                             "Allow: /public/\r\n"
                             "Allow: /page$\r\n"
                             "Disallow: /public/secret # inline comment\r\n"
                             "Crawl-delay: 0.5\r\n"
                             "Sitemap: /sitemap.xml\r\n"
                             "User-agent: vell\r\n"
                             "Disallow: /short-token/\r\n"
                             "user-agent: VELLOQUIN\n"
                             "disallow: /merged/\n";
    // For Velloquin, "Allow: /public/" beats "Disallow: /" on "/public/a.html" because it is the
    // longer rule. "/robots.txt" is expected to be allowed even though "/" is disallowed.
    struct Case {
        const char* agent;
        const char* path;
        bool allowed;
    } const cases[] = {
        {"Velloquin", "/index.html", false},
        {"Velloquin", "/public/a.html", true},
        {"Velloquin", "/public/secret/x", false}, // the longer rule wins
        {"Velloquin", "/page", true},
        {"Velloquin", "/page2", false},
        {"Velloquin", "/robots.txt", true},
        {"Velloquin", "/short-token/", false}, // from the merged group of the same value
        {"Velloquin", "/merged/a", false},
        {"Vell", "/short-token/x", false}, // "vell" is the longest value this token starts with
        {"Vell", "/index.html", true},
        {"SomeBot", "/index.html", true}, // "*" group
        {"SomeBot", "/private/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.agent) + " " + c.path);
        EXPECT_EQ(CVQRobotsRules::Parse(file, c.agent).Allows(c.path), c.allowed);
    }
    // Crawl-delay follows the selected group: 0.5 from the Velloquin group, 5 from "*", and none
    // for "vell", whose group sets no delay.
    EXPECT_EQ(CVQRobotsRules::Parse(file, "Velloquin").CrawlDelay(), 0.5);
    EXPECT_EQ(CVQRobotsRules::Parse(file, "SomeBot").CrawlDelay(), 5.0);
    EXPECT_EQ(CVQRobotsRules::Parse(file, "Vell").CrawlDelay(), std::nullopt);
}

// Every case is parsed for "Velloquin", and no group in these files names it, so only "*" groups
// can apply.
TEST(RobotsRules, OddFiles) {
    // Subtracting one from sizeof drops only the literal's terminating zero and keeps the embedded
    // zero bytes. After the junk line, a "*" group disallows everything, and the case expects "/x"
    // to be refused.
    static constexpr char kGarbage[] = "\0\xff\xfe\n"
                                       "User-agent: *\nDisallow: /\n\0";
    // Rules before any User-agent line apply to nobody, and an empty Disallow forbids nothing. On
    // equal lengths the Allow rule wins. The last case places its Disallow after kMaxFileBytes
    // newlines, beyond what Parse reads, so "/x" stays allowed.
    struct Case {
        const char* name;
        std::string file;
        const char* path;
        bool allowed;
    } const cases[] = {
        {"empty", "", "/x", true},
        {"rules without a group", "Disallow: /\n", "/x", true},
        {"empty disallow allows all", "User-agent: *\nDisallow:\n", "/x", true},
        {"equal lengths: allow wins", "User-agent: *\nDisallow: /a\nAllow: /a\n", "/a", true},
        {"no colon lines ignored", "User-agent *\nDisallow /\nUser-agent: *\nDisallow: /b\n", "/a",
         true},
        {"binary garbage", std::string(kGarbage, sizeof kGarbage - 1), "/x", false},
        {"bad crawl-delay", "User-agent: *\nCrawl-delay: soon\nDisallow: /x\n", "/x", false},
        {"past the read limit",
         "User-agent: *\n" + std::string(CVQRobotsRules::kMaxFileBytes, '\n') + "Disallow: /\n",
         "/x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CVQRobotsRules::Parse(c.file, "Velloquin").Allows(c.path), c.allowed);
    }
    // A negative delay gives no delay at all, not a zero one.
    EXPECT_EQ(CVQRobotsRules::Parse("User-agent: *\nCrawl-delay: -1\n", "x").CrawlDelay(),
              std::nullopt);
}

} // namespace
