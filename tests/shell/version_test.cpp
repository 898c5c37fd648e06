// The version check against a loopback server serving the version file, and when a check is due.
#include "desktop/model/version.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using O = CVQVersion::VQOutcome;

// The first product carries the given version, two-line features, a download address and the
// alternative inside CDATA with blanks around it. The second product, version 9.9, is ignored,
// since "5.0" still comes out as kLatest.
std::string VersionFile(const std::string& version, const std::string& alternative = {}) {
    return "<?xml version=\"1.0\"?>\n<versions>\n <product name=\"Velloquin\" version=\"" +
           version +
           "\">\n  <features>Faster downloads.\nA dark theme.</features>\n"
           "  <download url=\"https://example.org/get\"/>\n"
           "  <alternative> <![CDATA[" +
           alternative +
           "]]> </alternative>\n </product>\n"
           " <product version=\"9.9\"/>\n</versions>\n";
}

class VersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler reads m_body while Serve may be writing it from the test's thread, so both
        // take m_lock.
        server.Get("/downloads/vq_pocketpc_version.xml",
                   [this](const httplib::Request&, httplib::Response& response) {
                       const std::lock_guard lock(m_lock);
                       response.set_content(m_body, "text/xml");
                   });
        ASSERT_TRUE(server.Start());
    }
    void Serve(std::string body) {
        const std::lock_guard lock(m_lock);
        m_body = std::move(body);
    }

    // Builds a new CVQVersion on each call, so a change to settings made before the call takes
    // effect. It passes only the directory, and FileAddress adds the file name.
    CVQVersion::Result Check(bool automatic = false) {
        CVQVersion version(options, settings);
        return version.Check(server.Url("/downloads"), automatic);
    }

    CVQTestHttpServer server;
    CVQProgramOptions options;
    CVQPrjSettings settings;

private:
    std::mutex m_lock;
    std::string m_body;
};

TEST_F(VersionCheckTest, NewerSameAndOlderVersions) {
    struct Case {
        std::string version;
        O outcome;
    } cases[] = {{"5.1 beta", O::kNewer},
                 {"5.0", O::kLatest},
                 {" 4.9", O::kLatest},
                 {"12", O::kNewer},
                 {"x", O::kLatest}};
    for (const Case& c : cases) {
        Serve(VersionFile(c.version, server.Url("/alt.txt")));
        // Clears the request log so each pass counts exactly its own request to /alt.txt.
        server.ClearRequests();
        const CVQVersion::Result result = Check();
        EXPECT_EQ(result.outcome, c.outcome) << c.version;
        EXPECT_EQ(result.info.version, c.version);
        EXPECT_EQ(result.info.features, "Faster downloads.\nA dark theme.");
        EXPECT_EQ(result.info.download, "https://example.org/get");
        // The alternative address is fetched too; what it holds is not used.
        EXPECT_EQ(result.info.alternative, server.Url("/alt.txt"));
        EXPECT_EQ(server.CountRequests("/alt.txt"), 1U);
    }
    EXPECT_EQ(CVQVersion::FileAddress("http://h/d"), "http://h/d/vq_pocketpc_version.xml");
    EXPECT_EQ(CVQVersion::FileAddress("http://h/d/"), "http://h/d/vq_pocketpc_version.xml");
}

TEST_F(VersionCheckTest, MalformedFilesAreNotVersionInformation) {
    for (const char* body :
         {"<versions><product name=\"no version\"><features>x</features></product></versions>",
          "<versions><product version=\"5.1\">", "not xml at all", ""}) {
        Serve(body);
        // A file that downloads but has no versioned product, is cut off, is not XML or is empty
        // gives kNotValid rather than kNotDownloaded.
        EXPECT_EQ(Check().outcome, O::kNotValid) << body;
    }
    // A missing file is an HTTP error: nothing downloaded.
    CVQVersion version(options, settings);
    EXPECT_EQ(version.Check(server.Url("/nowhere"), false).outcome, O::kNotDownloaded);
}

TEST_F(VersionCheckTest, UnreachableAndSlowServersEndTheCheck) {
    CVQVersion unreachable(options, settings);
    const std::string address =
        "http://127.0.0.1:" + std::to_string(CVQTestHttpServer::UnusedPort()) + "/";
    // Nothing listens on UnusedPort's port, so the connection fails and nothing is downloaded.
    EXPECT_EQ(unreachable.Check(address, false).outcome, O::kNotDownloaded);

    // A server that never answers: the project's time-out ends the wait.
    server.Get("/slow/.*", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        response.set_content(VersionFile("6.0"), "text/xml");
    });
    // The handler sleeps 3 s and the time-out is 1 s, so finishing under 3 s shows the time-out
    // ended the wait. The time-out is set before slow is built.
    settings.timeout = 1;
    CVQVersion slow(options, settings);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(slow.Check(server.Url("/slow"), false).outcome, O::kNotDownloaded);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    // A stop (the window closing) ends the wait at once.
    settings.timeout = 60;
    CVQVersion stopped(options, settings);
    start = std::chrono::steady_clock::now();
    // Stop comes from another thread after 200 ms, while Check is still blocked on the slow
    // server.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stopped.Stop();
    });
    EXPECT_EQ(stopped.Check(server.Url("/slow"), false).outcome, O::kStopped);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(VersionRulesTest, WhenAnAutomaticCheckIsDue) {
    const CVQDate today{2026, 3, 1};
    struct Case {
        int interval;
        std::optional<CVQDate> updated;
        bool due;
    } cases[] = {
        {0, std::nullopt, true},
        {1, std::nullopt, true},
        {0, CVQDate{2026, 3, 1}, false},
        {0, CVQDate{2026, 2, 28}, true},
        {1, CVQDate{2026, 2, 23}, false},
        {1, CVQDate{2026, 2, 22}, true},
        {2, CVQDate{2026, 1, 31}, false},
        {2, CVQDate{2026, 1, 30}, true},
        // An interval out of range counts as a week; a date in the future is not due.
        {7, CVQDate{2026, 2, 23}, false},
        {1, CVQDate{2027, 1, 1}, false},
        // 31 February counts on into March, as the C library reads it.
        {0, CVQDate{2026, 2, 31}, false},
    };
    for (const Case& c : cases) {
        CVQProgramOptions options;
        options.checkInterval = c.interval;
        options.versionUpdated = c.updated;
        EXPECT_EQ(CVQVersion::IsCheckDue(options, today), c.due)
            << c.interval << " " << vq::FormatVersionDate(c.updated);
    }
    // The version file's own check: "5.0" equals the running version and is not newer, and neither
    // is an empty string.
    EXPECT_TRUE(CVQVersion::IsNewer("5.1 beta"));
    EXPECT_FALSE(CVQVersion::IsNewer("5.0"));
    EXPECT_FALSE(CVQVersion::IsNewer("4.9"));
    EXPECT_FALSE(CVQVersion::IsNewer(""));
}

} // namespace
