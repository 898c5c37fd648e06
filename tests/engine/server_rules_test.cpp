// A server's own rules in a run: robots.txt, Retry-After and the per-server connection cap.
#include "core/net/response_headers.h"
#include "core/net/retry_after.h"
#include "core/project/doc_node.h"
#include "core/project/project_file.h"
#include "tests/engine/engine_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Serves a small site and points a run at it with robots.txt reading switched on.
struct ServerRules : EngineTest {
    // A start page below a forbidden folder that links into and out of it.
    void ServeRobotsSite(const std::string& robots) {
        // The start page links out of /private/ to "../a.htm" and into it to "p.htm" and "q.gif".
        // a.htm links back into /private/, so forbidden addresses are reached from both sides.
        Serve("/robots.txt", robots, "text/plain");
        Serve("/private/start.htm", Page({"../a.htm", "p.htm", "q.gif"}));
        Serve("/a.htm", Page({"private/p.htm", "b.htm"}));
        Serve("/b.htm", Page({}));
        Serve("/private/p.htm", Page({}));
        Serve("/private/q.gif", "GIF89a q", "image/gif");
        ASSERT_TRUE(m_server.Start());
        m_doc.EditSettings([&](CVQPrjSettings& s) {
            s.startUrl = {m_server.Url("/private/start.htm")};
            // Even with three workers, the test below expects robots.txt to be requested exactly
            // once.
            s.threads = 3;
            s.robots = 1;
        });
    }
};

// The "other" group forbids everything but names another agent, so the "*" group applies.
// /private/ is refused, yet the start address inside it is fetched.
TEST_F(ServerRules, RobotsTxtForbidsAllButTheStartAddressAndIsAskedOnce) {
    ServeRobotsSite("User-agent: other\nDisallow: /\n\n"
                    "User-agent: *\nDisallow: /private/\nCrawl-delay: 0.1\n");
    Run();
    EXPECT_EQ(m_server.CountRequests("/robots.txt"), 1u);
    EXPECT_EQ(m_server.CountRequests("/private/start.htm"), 1u); // typed by the user
    EXPECT_EQ(m_server.CountRequests("/a.htm"), 1u);
    EXPECT_EQ(m_server.CountRequests("/b.htm"), 1u);
    EXPECT_EQ(m_server.CountRequests("/private/p.htm"), 0u);
    EXPECT_EQ(m_server.CountRequests("/private/q.gif"), 0u);

    for (const char* path : {"/private/p.htm", "/private/q.gif"}) {
        const CVQDocNode* node = Node(path);
        ASSERT_TRUE(node) << path;
        EXPECT_EQ(node->status, kStatusFiltered) << path;
        EXPECT_EQ(node->reason, kSkipRobots) << path;
        // The status text shown for each refused node must mention robots.txt.
        EXPECT_NE(vq::StatusText(*node).find("robots.txt"), std::string::npos);
    }
    const std::string log = LogText();
    const std::string origin = m_server.Url("");
    // The log line names the server's origin and the full refused address.
    EXPECT_NE(log.find("Skipped: the robots.txt of " + origin + " forbids '" +
                       m_server.Url("/private/p.htm") + "'"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("asks for 0.1 seconds between requests"), std::string::npos);
    // Only the two refused files count as filtered; the start page below /private/ does not.
    EXPECT_EQ(m_doc.Run().filesFiltered, 2u);
}

TEST_F(ServerRules, WithTheSettingOffEverythingIsFetchedAndRobotsTxtNeverAsked) {
    ServeRobotsSite("User-agent: *\nDisallow: /\n");
    // Set after ServeRobotsSite, because that helper turns the setting on.
    m_doc.EditSettings([](CVQPrjSettings& s) { s.robots = 0; });
    Run();
    EXPECT_EQ(m_server.CountRequests("/robots.txt"), 0u);
    for (const char* path : {"/a.htm", "/b.htm", "/private/p.htm", "/private/q.gif"}) {
        EXPECT_EQ(m_server.CountRequests(path), 1u) << path;
        EXPECT_EQ(Node(path)->status, kStatusDownloaded) << path;
    }
}

TEST_F(ServerRules, AServerErrorOnRobotsTxtLeavesOnlyTheStartAddress) {
    // Registered before ServeRobotsSite. The test expects this handler to answer, so the "unused"
    // content passed below is never served.
    m_server.Get("/robots.txt", [](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        res.set_content("down", "text/plain");
    });
    ServeRobotsSite("unused");
    Run();
    EXPECT_EQ(m_server.CountRequests("/private/start.htm"), 1u);
    EXPECT_EQ(m_server.CountRequests("/a.htm"), 0u);
    // a.htm is never requested, yet its node is marked kSkipRobots: with robots.txt answering 503,
    // only start addresses are allowed.
    EXPECT_EQ(Node("/a.htm")->reason, kSkipRobots);
    EXPECT_NE(LogText().find("answered 503: only the start addresses are fetched"),
              std::string::npos);
}

TEST_F(ServerRules, AMissingRobotsTxtAllowsEverything) {
    // No handler serves /robots.txt. It is still asked for once, and a missing file allows
    // everything.
    Serve("/private/start.htm", Page({"p.htm"}));
    Serve("/private/p.htm", Page({}));
    ASSERT_TRUE(m_server.Start());
    m_doc.EditSettings([&](CVQPrjSettings& s) {
        s.startUrl = {m_server.Url("/private/start.htm")};
        s.robots = 1;
    });
    Run();
    EXPECT_EQ(m_server.CountRequests("/robots.txt"), 1u);
    EXPECT_EQ(Node("/private/p.htm")->status, kStatusDownloaded);
}

// 429 with Retry-After, then 200: the server gets its pause and the file comes on the next turn,
// whatever the retries setting says.
TEST_F(ServerRules, RetryAfterIsWaitedForThenTheAddressIsTriedAgain) {
    // asked counts handler calls and times records when each call arrived. The handler can run on
    // server threads, so the vector is guarded by a mutex.
    std::atomic<int> asked{0};
    std::mutex timesLock;
    std::vector<Clock::time_point> times;
    m_server.Get("/a.htm", [&](const httplib::Request&, httplib::Response& res) {
        {
            std::lock_guard lock(timesLock);
            times.push_back(Clock::now());
        }
        // Only the first request gets 429 with a one-second Retry-After; later requests get the
        // page.
        if (asked++ == 0) {
            res.status = 429;
            res.set_header("Retry-After", "1");
            res.set_content("slow down", "text/plain");
            return;
        }
        res.set_content(Page({}), "text/html");
    });
    Serve("/index.htm", Page({"a.htm"}));
    ASSERT_TRUE(m_server.Start());
    m_doc.EditSettings([&](CVQPrjSettings& s) {
        s.startUrl = {m_server.Url("/index.htm")};
        // With retries at 0, the second request can only come from the Retry-After handling.
        s.retries = 0;
    });
    Run();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Node("/a.htm")->status, kStatusDownloaded);
    ASSERT_EQ(times.size(), 2u);
    // About the second asked for must pass between the two requests, with 50 ms of slack.
    EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(950));
    EXPECT_NE(LogText().find(m_server.Url("/a.htm") + " answered 429: the server is asked again "
                                                      "in 1 seconds"),
              std::string::npos);
}

// A server that asks for an hour: the stop ends the wait at once.
TEST_F(ServerRules, AStopEndsAServersWaitAtOnce) {
    // Every request gets 503 asking for an hour, and retryWaitMax 3600 lets that whole wait be
    // honoured, so only the stop can end it.
    std::atomic<int> asked{0};
    m_server.Get("/a.htm", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.status = 503;
        res.set_header("Retry-After", "3600");
        res.set_content("maintenance", "text/plain");
    });
    Serve("/index.htm", Page({"a.htm"}));
    ASSERT_TRUE(m_server.Start());
    m_doc.EditSettings([&](CVQPrjSettings& s) {
        s.startUrl = {m_server.Url("/index.htm")};
        s.retryWaitMax = 3600;
    });
    // Started without blocking, so the test can stop the engine while a worker waits.
    Start(Unattended());
    while (asked == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(800)); // a worker waits its turn now
    const Clock::time_point stop = Clock::now();
    m_engine->Stop();
    m_engine->WaitUntilEnded();
    // Five seconds, far below the hour asked for, shows the stop cut the wait short. asked staying
    // at 1 shows no second request was made.
    EXPECT_LT(Clock::now() - stop, std::chrono::seconds(5));
    EXPECT_EQ(asked, 1);
}

// Twelve slow pictures on one page; the most transfers the server saw at once.
struct ServerCap : EngineTest {
    // Serves index.htm linking f0.gif to f11.gif, each held for 150 ms, and runs with six workers
    // and the given hostCap. Returns the largest number of picture handlers seen running at the
    // same time.
    int MostAtOnce(int cap) {
        std::atomic<int> running{0};
        std::atomic<int> most{0};
        std::vector<std::string> links;
        for (int i = 0; i < 12; ++i) {
            std::string name("f"); // appended: GCC 12's Release build warns falsely on "f" + ...
            name += std::to_string(i);
            links.push_back(name + ".gif");
        }
        Serve("/index.htm", Page(links));
        m_server.Get(R"(/f\d+\.gif)", [&](const httplib::Request&, httplib::Response& res) {
            // running rises on entry. The loop raises most to now only if now is larger.
            // compare_exchange_weak reloads seen when another thread changed most in between, and
            // the loop then tries again.
            const int now = ++running;
            int seen = most;
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // The pause keeps transfers overlapping long enough to be counted together.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            --running;
            res.set_content("GIF89a", "image/gif");
        });
        EXPECT_TRUE(m_server.Start());
        m_doc.EditSettings([&](CVQPrjSettings& s) {
            s.startUrl = {m_server.Url("/index.htm")};
            s.threads = 6;
            s.hostCap = cap;
        });
        Run();
        // 13 files: the index page plus the twelve pictures.
        EXPECT_EQ(m_doc.Run().filesStored, 13u);
        return most;
    }
};

TEST_F(ServerCap, AtMostTheCapOfTransfersToOneServerAtOnce) {
    // With cap 2 and six workers, exactly 2 at once: the cap is reached and never passed.
    EXPECT_EQ(MostAtOnce(2), 2);
}

TEST_F(ServerCap, WithoutACapTheConnectionsAllWork) {
    // hostCap 0 sets no cap, so more than two of the six workers reach the server together.
    EXPECT_GT(MostAtOnce(0), 2); // the count sees more when nothing holds them back
}

TEST(RetryAfter, SecondsAndDates) {
    // The value is dereferenced unchecked; every date case is measured from this parsed time.
    const std::int64_t now = *vq::ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT");
    // A value is either seconds or an HTTP date, and a date gives its distance from now, e.g.
    // 08:50:07 against 08:49:37 is 30. A past date gives 0, and a number too large for 64 bits
    // clamps to INT64_MAX. Empty, negative, trailing letters and words give nullopt.
    struct Case {
        const char* value;
        std::optional<std::int64_t> seconds;
    } const cases[] = {
        {"120", 120},
        {" 0 ", 0},
        {"Sun, 06 Nov 1994 08:50:07 GMT", 30},
        {"Sunday, 06-Nov-94 08:49:47 GMT", 10},
        {"Sun, 06 Nov 1994 08:00:00 GMT", 0}, // already past
        {"99999999999999999999999", INT64_MAX},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"12abc", std::nullopt},
        {"soon", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vq::RetryAfterSeconds(c.value, now), c.seconds) << c.value;
}

// A project file written before the server's rules: robots.txt stays unread for it; a new one
// keeps what was chosen.
TEST(ServerRulesSettings, OlderProjectFilesReadWithRobotsOff) {
    const std::string dir = "/home/u/Projects/";
    CVQDocTree tree;
    tree.CreateRoot("Site");
    CVQPrjSettings chosen;
    chosen.robots = 1;
    chosen.hostCap = 4;
    chosen.retryWaitMax = 30;
    // The three server-rule settings get non-default values, so a correct round trip can be told
    // apart from defaults.
    const std::string bytes = CVQProjectFile::WriteBytes(chosen, tree, dir);

    CVQPrjSettings read;
    CVQDocTree readTree;
    ASSERT_EQ(CVQProjectFile::ReadBytes(bytes, dir, read, readTree), VQFileResult::Ok);
    EXPECT_EQ(read.robots, 1);
    EXPECT_EQ(read.hostCap, 4);
    EXPECT_EQ(read.retryWaitMax, 30);

    CVQPrjSettings older;
    CVQDocTree olderTree;
    // Written before the server's rules, and so before the seal that follows them.
    std::string olderBytes = bytes.substr(0, bytes.size() - 8 - 3 * 4);
    // With the marker zeroed and the trailing bytes gone, the read must still succeed and fall
    // back to robots off, no cap and a 120-second wait maximum.
    olderBytes.replace(olderBytes.find("SEAL"), 4, std::string(4, '\0'));
    ASSERT_EQ(CVQProjectFile::ReadBytes(olderBytes, dir, older, olderTree), VQFileResult::Ok);
    EXPECT_EQ(older.robots, 0);
    EXPECT_EQ(older.hostCap, 0);
    EXPECT_EQ(older.retryWaitMax, 120);
    // A fresh CVQPrjSettings has robots on, so the 0 above comes from reading the older file, not
    // from the default.
    EXPECT_EQ(CVQPrjSettings().robots, 1); // new projects read robots.txt
}

} // namespace
