// A stored file is replaced only by a whole new one: a transfer that ends short leaves the
// stored file as it was, and a stored file that is not known whole is not kept on a server's
// "not modified".
#include "core/net/client.h"
#include "core/net/file_writer.h"
#include "core/net/response_check.h"
#include "core/project/doc.h"
#include "core/project/file_types.h"
#include "tests/support/fault_http_server.h"
#include "tests/support/project_fixture.h"
#include "tests/support/test_files.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using vq::test::ReadFile;
using vq::test::WriteFile;

constexpr std::int64_t kOld = 1600000000;
constexpr std::int64_t kNew = 1700000000;

// Every name in folder and below it.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    return names;
}

class SafeReplaceTest : public CVQProjectTest {
protected:
    void SetUp() override {
        doc.Log().SetPath(dir.File("project.log"));
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(inet.OpenSession(doc, false));
    }

    // One Download of path into the save directory as the engine makes it.
    bool Fetch(const std::string& path, std::uint64_t knownSize, CVQDocNode* node = nullptr) {
        local = Save(path.substr(1));
        const CVQDownloadResult result = inet.Download(
            {.address = server.Url(path), .localPath = local, .knownSize = knownSize, .node = node},
            doc);
        local = result.localPath;
        canRetry = result.canRetry;
        interrupted = result.interrupted;
        resume = result.incomplete;
        return result.ok;
    }

    CVQFaultHttpServer server;
    CVQInet inet;
    std::string local;
    bool canRetry = false, interrupted = false, resume = false;
};

TEST_F(SafeReplaceTest, AnAnswerCutShortLeavesTheStoredFile) {
    const std::string before = "the stored file, whole " + std::string(3000, 'o');
    const std::string after = "the changed file " + std::string(5000, 'n');
    const struct {
        const char* path;
        VQFault fault;
    } cases[] = {
        {"/cut.bin", VQFault::kCutShort},
        {"/empty.htm", VQFault::kEmptyBody},
        {"/long.bin", VQFault::kLongLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.Serve(c.path, before, kOld, "application/octet-stream");
        ASSERT_TRUE(Fetch(c.path, 0));
        ASSERT_EQ(ReadFile(local), before);

        server.Serve(c.path, after, kNew, "application/octet-stream");
        server.SetFault(c.path, c.fault);
        EXPECT_FALSE(Fetch(c.path, before.size()));
        EXPECT_TRUE(canRetry);
        EXPECT_FALSE(resume) << "the stored file is no beginning of the new one";
        EXPECT_EQ(ReadFile(local), before);

        server.SetFault(c.path, VQFault::kNone);
        ASSERT_TRUE(Fetch(c.path, before.size()));
        EXPECT_EQ(ReadFile(local), after);
        EXPECT_EQ(vq::FileModificationTime(local), kNew);
    }
    // No spare file stays beside the stored ones.
    EXPECT_EQ(Names(Save("")).size(), std::size(cases));
}

// A file cut short on its first transfer is continued where it ends; a whole one takes the
// place of the partial one.
TEST_F(SafeReplaceTest, AFirstTransferCutShortIsContinued) {
    const std::string body(4000, 'x');
    server.Serve("/f.bin", body, kOld, "application/octet-stream");
    server.SetFault("/f.bin", VQFault::kCutShort);
    EXPECT_FALSE(Fetch("/f.bin", 0));
    EXPECT_TRUE(resume);
    EXPECT_EQ(ReadFile(local), body.substr(0, 2000));
}

// The server answers "not modified" to any file time after its own; only a stored file that a
// whole transfer left may stand for the server's. A file the conversion never rewrites has the
// length the tree recorded; a page need not (its links were converted).
TEST_F(SafeReplaceTest, OnlyAWholeStoredFileIsKeptAsNotModified) {
    const std::string served = "<html>" + std::string(500, 's') + "</html>";
    const struct {
        const char* path;
        int group;
        std::string stored;
        long nanoseconds; // of the stored file's time, kOld's second
        bool kept;
    } cases[] = {
        {"/whole.bin", vq::kGroupArchive, served, 0, true},
        {"/half.bin", vq::kGroupArchive, served.substr(0, 200), 0, false},
        {"/written.bin", vq::kGroupArchive, served, 250000000, false},
        {"/converted.htm", vq::kGroupHtml, "<html>converted</html>", 0, true},
        {"/half.htm", vq::kGroupHtml, served.substr(0, 200), 250000000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.Serve(c.path, served, kOld);
        WriteFile(Save(c.path + 1), c.stored);
        const struct timespec times[2] = {{0, UTIME_OMIT}, {kOld, c.nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Save(c.path + 1).c_str(), times, 0), 0);
        CVQDocNode node(kNodeFile, "", server.Url(c.path), Save(c.path + 1));
        node.group = static_cast<std::uint16_t>(c.group);
        ASSERT_TRUE(Fetch(c.path, served.size(), &node));
        EXPECT_EQ(ReadFile(local), c.kept ? c.stored : served);
        EXPECT_EQ(server.Bodies(c.path), c.kept ? 0 : 1);
    }
}

// The same without a conditional request: a server that names no time makes the length alone
// the unchanged test, which a half file must not pass.
TEST_F(SafeReplaceTest, AHalfFileIsNotUnchangedForAServerWithoutTimes) {
    const std::string served(900, 'a');
    server.Serve("/f.bin", served, 0, "application/octet-stream");
    WriteFile(Save("f.bin"), served.substr(0, 300));
    ASSERT_TRUE(Fetch("/f.bin", served.size()));
    EXPECT_EQ(ReadFile(local), served);
    // and a whole one is, once its transfer marked it
    ASSERT_TRUE(Fetch("/f.bin", served.size()));
    EXPECT_EQ(inet.Disposition(), kDispDone);
}

} // namespace
