// A failed host look-up is remembered for the run: later addresses on the host fail at once with
// the same error, and the resolver is asked once.
#include "core/net/client.h"
#include "core/net/host_failures.h"
#include "core/net/transfer.h"
#include "core/project/doc.h"
#include "tests/support/project_fixture.h"
#include "tests/support/test_files.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

struct NoBody : CVQTransferHandler {
    VQBodyAction OnResponse(const CVQResponseHeaders&) override { return VQBodyAction::kIgnore; }
    bool OnBody(const char*, std::size_t) override { return true; }
};

TEST(HostFailures, OneLookUpPerHostForTheWholeRun) {
    CVQHostFailures failures;
    CVQTransferSetup setup;
    setup.hostFailures = &failures;
    CVQTransfer first, second; // two workers of one run
    ASSERT_TRUE(first.Open(setup));
    ASSERT_TRUE(second.Open(setup));
    NoBody handler;
    const auto get = [&](CVQTransfer& transfer, const char* url) {
        CVQTransferRequest request;
        request.url = url;
        return transfer.Perform(request, handler);
    };

    const CVQTransferResult asked = get(first, "http://nohost.invalid/a.html");
    EXPECT_EQ(asked.end, CVQTransferResult::kFailed);
    EXPECT_EQ(asked.curlCode, CURLE_COULDNT_RESOLVE_HOST);
    EXPECT_FALSE(asked.remembered);
    for (const char* url : {"http://nohost.invalid/b.html", "https://NoHost.invalid:8443/c",
                            "ftp://nohost.invalid/pub/d.zip"}) {
        SCOPED_TRACE(url);
        const CVQTransferResult again = get(second, url);
        EXPECT_TRUE(again.remembered); // the resolver was not asked
        EXPECT_EQ(again.end, CVQTransferResult::kFailed);
        EXPECT_EQ(again.curlCode, asked.curlCode);
        EXPECT_EQ(again.errorText, asked.errorText);
        EXPECT_FALSE(again.answered);
    }
    EXPECT_EQ(failures.Count(), 1u);
    EXPECT_FALSE(get(first, "http://other.invalid/").remembered); // another host is asked
    EXPECT_EQ(failures.Count(), 2u);
}

// The client logs and reports a remembered failure as it did the first one, so that the tree
// records the same status and reason for every address on the host.
TEST(HostFailures, TheClientReportsTheSameFailure) {
    CVQTestProject project;
    project.doc.Log().SetPath(project.dir.File("project.log"));
    CVQHostFailures failures;
    CVQInet inet;
    ASSERT_TRUE(inet.OpenSession(project.doc, false, nullptr, &failures));
    for (const char* name : {"a.html", "b.html"}) {
        SCOPED_TRACE(name);
        const CVQDownloadResult result =
            inet.Download({.address = std::string("http://nohost.invalid/") + name,
                           .localPath = project.Save(name)},
                          project.doc);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.canRetry);
        EXPECT_EQ(inet.ErrorCode(), CURLE_COULDNT_RESOLVE_HOST);
    }
    const std::string log = vq::test::ReadFile(project.dir.File("project.log"));
    for (const char* name : {"a.html", "b.html"})
        EXPECT_NE(log.find(" Error ('Host not found: nohost.invalid') - 'http://nohost.invalid/" +
                           std::string(name) + "'"),
                  std::string::npos)
            << log;
    EXPECT_EQ(failures.Count(), 1u);
}

} // namespace
