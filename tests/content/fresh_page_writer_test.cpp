#include "core/content/fresh_page_writer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using vq::test::ReadFile;
using vq::test::WriteFile;

namespace {

struct stat StatusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

class FreshPageWriterTest : public ::testing::Test {
protected:
    FreshPageWriterTest() {
        std::filesystem::create_directories(dir.File("s1"));
        WriteFile(page, kStored);
        // The server's time, as the transfer leaves it on the page.
        const struct timespec times[2] = {{1000, 0}, {1600000000, 0}};
        ::utimensat(AT_FDCWD, page.c_str(), times, 0);
    }

    static constexpr std::string_view kStored = "<a href=\"/s1/p2.html\">two</a> and some more";
    CVQTempDir dir;
    const std::string page = dir.File("s1/p1.html");
};

// The same file takes the new text whether it grows or shrinks, and keeps the time that the
// next update's unchanged test compares with the server.
TEST_F(FreshPageWriterTest, TheSameFileTakesTheTextAndKeepsItsTime) {
    const std::string longer = std::string(kStored) + std::string(5000, 'x');
    for (const std::string& text : {longer, std::string("<a href=\"p2.html\">two</a>")}) {
        const std::string before = ReadFile(page);
        const ino_t inode = StatusOf(page).st_ino;
        ASSERT_TRUE(vq::OverwriteFreshPage(dir.Path(), page, before, text));
        EXPECT_EQ(ReadFile(page), text);
        const struct stat after = StatusOf(page);
        EXPECT_EQ(after.st_ino, inode);
        EXPECT_EQ(after.st_mtim.tv_sec, 1600000000);
    }
}

// A link or a pipe planted under the page's name is neither written through nor waited on; a
// page outside the folder is not reached.
TEST_F(FreshPageWriterTest, OnlyARegularFileBelowTheFolderIsWritten) {
    const std::string outside = dir.File("outside.html");
    WriteFile(outside, "outside");
    ASSERT_EQ(::unlink(page.c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), page.c_str()), 0);
    EXPECT_FALSE(vq::OverwriteFreshPage(dir.Path(), page, kStored, "new"));
    EXPECT_EQ(ReadFile(outside), "outside");

    ASSERT_EQ(::unlink(page.c_str()), 0);
    ASSERT_EQ(::mkfifo(page.c_str(), 0600), 0);
    EXPECT_FALSE(vq::OverwriteFreshPage(dir.Path(), page, kStored, "new"));

    EXPECT_FALSE(vq::OverwriteFreshPage(dir.File("s1"), outside, "outside", "new"));
    EXPECT_EQ(ReadFile(outside), "outside");
}

// A disk that fills up halfway through the new text: the page the download stored is there
// again, whole.
TEST_F(FreshPageWriterTest, AFullDiskLeavesTheStoredText) {
    const std::string text = std::string(kStored) + std::string(4096, 'x');
    {
        const CVQFileSizeLimit full(kStored.size() + 100);
        EXPECT_FALSE(vq::OverwriteFreshPage(dir.Path(), page, kStored, text));
    }
    EXPECT_EQ(ReadFile(page), kStored);
    EXPECT_EQ(StatusOf(page).st_mtim.tv_sec, 1600000000);
}

} // namespace
