// Updates ask the server only for files that changed: If-Modified-Since from the stored file's
// time, and a 304 keeps the stored file as it is.
#include "core/net/client.h"
#include "core/net/file_writer.h"
#include "core/net/response_check.h"
#include "core/net/response_headers.h"
#include "core/project/doc.h"
#include "core/project/download_state.h"
#include "tests/support/http_test_server.h"
#include "tests/support/project_fixture.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using vq::test::ReadFile;
using vq::test::WriteFile;

constexpr std::int64_t kStored = 784111777; // Sun, 06 Nov 1994 08:49:37 GMT

TEST(HttpDate, WrittenAsServersReadIt) {
    EXPECT_EQ(vq::HttpDateText(kStored), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(vq::HttpDateText(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    for (const std::int64_t seconds : {kStored, std::int64_t{951782400}, std::int64_t{2145916799}})
        EXPECT_EQ(vq::ParseHttpDate(vq::HttpDateText(seconds)), seconds);
}

class ConditionalRequestTest : public CVQProjectTest {
protected:
    void SetUp() override {
        doc.Log().SetPath(dir.File("project.log"));
        // The server's file last changed at kStored + changedAfter; it answers as servers do.
        server.Get("/f.bin", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string since = req.get_header_value("If-Modified-Since");
            const auto date = vq::ParseHttpDate(since);
            if (!since.empty() && date && kStored + changedAfter <= *date) {
                res.status = 304;
                return;
            }
            res.set_content("fresh contents", "application/octet-stream");
        });
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(inet.OpenSession(doc, false));
    }

    // The stored file of an earlier run, with the time its transfer gave it.
    void Stored() {
        WriteFile(Save("f.bin"), "stored bytes");
        ASSERT_TRUE(vq::SetFileModificationTime(Save("f.bin"), kStored));
    }

    bool Fetch(std::uint64_t knownSize, bool resume = false) {
        address = server.Url("/f.bin");
        local = Save("f.bin");
        server.ClearRequests();
        const CVQDownloadResult result = inet.Download(
            {.address = address, .localPath = local, .knownSize = knownSize, .resume = resume},
            doc);
        address = result.address;
        local = result.localPath;
        return result.ok;
    }
    std::string SentSince() const {
        const auto requests = server.Requests();
        return requests.empty() ? "(none)" : requests.back().Header("If-Modified-Since");
    }

    CVQTestHttpServer server;
    CVQInet inet;
    std::string address, local;
    std::int64_t changedAfter = 0;
};

TEST_F(ConditionalRequestTest, AnUnchangedFileMovesNoBody) {
    Stored();
    ASSERT_TRUE(Fetch(12));
    EXPECT_EQ(SentSince(), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(inet.Disposition(), kDispDone);
    EXPECT_EQ(inet.HttpStatus(), 304);
    EXPECT_EQ(inet.Size(), 12u); // what the tree knew, not a length of the converted page
    EXPECT_EQ(ReadFile(local), "stored bytes");
    EXPECT_EQ(vq::FileModificationTime(local), kStored);
    EXPECT_EQ(ReadFile(dir.File("project.log")), ""); // an unchanged file is no error

    changedAfter = 10;
    ASSERT_TRUE(Fetch(12));
    EXPECT_EQ(inet.Disposition(), kDispTransferred);
    EXPECT_EQ(ReadFile(local), "fresh contents");
}

// Only a file the tree knows as complete is left to the server's word; every other case asks
// for the whole file.
TEST_F(ConditionalRequestTest, WhenTheRequestIsNotConditional) {
    struct Case {
        const char* name;
        std::uint64_t knownSize;
        bool resume;
        int uMethod;
        int downloadType;
        bool stored;
    } const cases[] = {
        {"the tree knows no size", 0, false, 0, kDownloadNew, true},
        {"a partial file is continued", 12, true, 0, kDownloadNew, true},
        {"updates fetch every file", 12, false, 1, kDownloadNew, true},
        {"selected files are fetched", 12, false, 0, kDownloadSelected, true},
        {"nothing is stored", 12, false, 0, kDownloadNew, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Save("f.bin"));
        if (c.stored)
            Stored();
        doc.EditSettings([&](CVQPrjSettings& s) { s.uMethod = c.uMethod; });
        doc.Run().downloadType = c.downloadType;
        Fetch(c.knownSize, c.resume);
        EXPECT_EQ(SentSince(), "");
        EXPECT_NE(ReadFile(local), "stored bytes");
    }
}

} // namespace
