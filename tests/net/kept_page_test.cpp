// What a Download keeps for the reader that follows it: a page's bytes in memory when they are
// the whole stored file, and the directory of the last file for the next one of its folder.
#include "core/net/client.h"
#include "core/project/doc.h"
#include "tests/support/http_test_server.h"
#include "tests/support/project_fixture.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using vq::test::ReadFile;
using vq::test::WriteFile;

constexpr const char* kLastModifiedText = "Sun, 06 Nov 1994 08:49:37 GMT";
constexpr std::int64_t kLastModified = 784111777;

std::int64_t ModificationTime(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mtim.tv_sec : -1;
}

class KeptPageTest : public CVQProjectTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(inet.OpenSession(doc, false));
        inet.KeepPagesUpTo(kLimit);
    }

    bool Fetch(const std::string& path, const std::string& local, bool resume = false) {
        return inet
            .Download({.address = server.Url(path), .localPath = local, .resume = resume}, doc)
            .ok;
    }

    static constexpr std::size_t kLimit = 4000;
    CVQTestHttpServer server;
    CVQInet inet;
};

TEST_F(KeptPageTest, APageIsKeptOnlyWhenItsBytesAreTheWholeStoredFile) {
    const std::string page = "<html><body>" + std::string(3000, 'p') + "</body></html>";
    const std::string large = "<html><body>" + std::string(9000, 'l') + "</body></html>";
    server.Content("/page.html", page, "text/html", kLastModifiedText);
    server.Content("/large.html", large, "text/html");
    server.Content("/picture.gif", "GIF89a....", "image/gif");
    server.Content("/part.html", "<p>ABCDEFGHIJ</p>", "text/html");
    server.Get("/cut.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(2000, "text/html",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset >= 1000)
                                         return false;
                                     const std::string half(1000, 'c');
                                     return sink.write(half.data(), half.size());
                                 });
    });
    struct Case {
        const char* path;
        const char* partial; // a file to continue; nullptr: a new file
        bool stored;
        bool kept;
    } const cases[] = {
        {"/page.html", nullptr, true, true},
        {"/large.html", nullptr, true, false},  // more than the limit: read from the file
        {"/picture.gif", nullptr, true, false}, // not a page
        {"/part.html", "<p>ABCD", true, false}, // continued: the file holds more than came
        {"/cut.html", nullptr, false, false},
        {"/page.html", nullptr, true, false}, // the same size and time: unchanged, not fetched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string local = Save(std::string("files") + c.path);
        if (c.partial)
            WriteFile(local, c.partial);
        EXPECT_EQ(Fetch(c.path, local, c.partial != nullptr), c.stored);
        std::string* received = inet.ReceivedPage();
        ASSERT_EQ(received != nullptr, c.kept);
        if (received) {
            EXPECT_EQ(*received, ReadFile(local));
        }
        if (c.stored) {
            EXPECT_EQ(ReadFile(local).size(), inet.Size());
        }
    }
    // The server's time was set on the file while it was open.
    EXPECT_EQ(ModificationTime(Save("files/page.html")), kLastModified);
}

// A folder removed while the run goes on (a stored file deleted, its folder with it, or the
// user's own clean-up) is made again for the next file of it, not written into as it was.
TEST_F(KeptPageTest, AFolderRemovedBetweenTwoFilesIsMadeAgain) {
    server.Content("/s1/a.html", "<p>a</p>", "text/html", kLastModifiedText);
    server.Content("/s1/b.html", "<p>b</p>", "text/html", kLastModifiedText);
    server.Content("/s2/c.html", "<p>c</p>", "text/html", kLastModifiedText);
    ASSERT_TRUE(Fetch("/s1/a.html", Save("s1/a.html")));
    std::filesystem::remove_all(Save("s1"));
    ASSERT_TRUE(Fetch("/s1/b.html", Save("s1/b.html")));
    EXPECT_EQ(ReadFile(Save("s1/b.html")), "<p>b</p>");
    EXPECT_EQ(ModificationTime(Save("s1/b.html")), kLastModified);
    ASSERT_TRUE(Fetch("/s2/c.html", Save("s2/c.html")));
    EXPECT_EQ(ReadFile(Save("s2/c.html")), "<p>c</p>");
}

} // namespace
