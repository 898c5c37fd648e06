#include "core/address/contained_dir.h"
#include "core/content/spare_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using vq::test::ReadFile;
using vq::test::WriteFile;

namespace {

struct stat StatOf(const std::string& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// The names in folder (not below it).
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The inode numbers of every file below folder.
std::multiset<ino_t> Inodes(const std::string& folder) {
    std::multiset<ino_t> inodes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            inodes.insert(StatOf(entry.path().string()).st_ino);
    return inodes;
}

// A process id that no process has: a child that has ended and been waited for.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

class SpareFileTest : public ::testing::Test {
protected:
    SpareFileTest() : folder(dir.Path() + "/") {
        std::filesystem::create_directories(folder + "d");
    }

    CVQSpareFile::VQReplaced Replace(const std::string& rest, std::string_view text) {
        const CVQContainedDir contained(folder, folder + rest, false);
        return spare.Replace(folder, contained, text);
    }

    CVQTempDir dir;
    std::string folder;
    CVQSpareFile spare;
};

// Pages get their new text with their permissions and times, and the old file of each becomes
// the file of the next: the files of the copy are the ones it had, no file is made per page,
// and none is left once the spare is removed. A page may come opened and read already.
TEST_F(SpareFileTest, PagesTakeTheirNewTextInTheOldFilesOfOthers) {
    const std::vector<std::string> pages = {"a.htm", "d/b.htm", "d/c.htm", "a2.htm"};
    const std::vector<mode_t> modes = {0640, 0640, 0604, 0600};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string& page = pages[i];
        WriteFile(folder + page, "old text of " + page);
        ::chmod((folder + page).c_str(), modes[i]);
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, (folder + page).c_str(), times, 0);
    }
    ASSERT_EQ(Replace(pages[0], "new"), CVQSpareFile::VQReplaced::kDone);
    // The first page's new text went into the one file that was made: the spare.
    const std::multiset<ino_t> withSpare = Inodes(folder);
    ASSERT_EQ(withSpare.size(), pages.size() + 1);
    // Longer and shorter texts than the spare's last.
    const std::string longer(20000, 'x');
    ASSERT_EQ(Replace(pages[1], longer), CVQSpareFile::VQReplaced::kDone);
    const CVQContainedDir opened(folder, folder + pages[2], false);
    const CVQSpareFile::VQPage page = CVQSpareFile::OpenPage(opened);
    ASSERT_GE(page.fd, 0);
    EXPECT_TRUE(page.writable);
    ASSERT_EQ(spare.Replace(folder, opened, page, "short"), CVQSpareFile::VQReplaced::kDone);
    ASSERT_EQ(Replace(pages[3], ""), CVQSpareFile::VQReplaced::kDone);
    EXPECT_EQ(Inodes(folder), withSpare);

    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string& page = pages[i];
        const struct stat status = StatOf(folder + page);
        EXPECT_EQ(status.st_mode & 07777, modes[i]) << page;
        EXPECT_EQ(status.st_mtime, 1000000000) << page;
        EXPECT_EQ(status.st_atime, 1000000000) << page;
    }
    EXPECT_EQ(ReadFile(folder + pages[0]), "new");
    EXPECT_EQ(ReadFile(folder + pages[1]), longer);
    EXPECT_EQ(ReadFile(folder + pages[2]), "short");
    EXPECT_EQ(ReadFile(folder + pages[3]), "");
    spare.Remove();
    EXPECT_EQ(Names(folder), (std::set<std::string>{"a.htm", "a2.htm", "d"}));
    EXPECT_EQ(Names(folder + "d"), (std::set<std::string>{"b.htm", "c.htm"}));
}

// Another name of a page's old file (a backup's hard link) keeps the old text: that file is
// not written into as the spare. A page that is not a regular file, or is missing, fails and
// stays as it is.
TEST_F(SpareFileTest, SharedOldFilesAndOddPagesStayAsTheyWere) {
    WriteFile(folder + "a.htm", "old a");
    ASSERT_EQ(::link((folder + "a.htm").c_str(), (folder + "backup.htm").c_str()), 0);
    WriteFile(folder + "b.htm", "old b");
    ASSERT_EQ(Replace("a.htm", "new a"), CVQSpareFile::VQReplaced::kDone);
    ASSERT_EQ(Replace("b.htm", "new b"), CVQSpareFile::VQReplaced::kDone);
    EXPECT_EQ(ReadFile(folder + "a.htm"), "new a");
    EXPECT_EQ(ReadFile(folder + "b.htm"), "new b");
    EXPECT_EQ(ReadFile(folder + "backup.htm"), "old a");

    ASSERT_EQ(::mkfifo((folder + "pipe.htm").c_str(), 0644), 0);
    ASSERT_EQ(::symlink((folder + "b.htm").c_str(), (folder + "link.htm").c_str()), 0);
    for (const char* odd : {"pipe.htm", "link.htm", "missing.htm", "d"})
        EXPECT_EQ(Replace(odd, "x"), CVQSpareFile::VQReplaced::kFailed) << odd;
    EXPECT_EQ(ReadFile(folder + "b.htm"), "new b");
    EXPECT_TRUE(S_ISFIFO(StatOf(folder + "pipe.htm").st_mode));
    spare.Remove();
    EXPECT_EQ(Names(folder),
              (std::set<std::string>{"a.htm", "b.htm", "backup.htm", "d", "link.htm", "pipe.htm"}));
}

// A new text the disk has no room for leaves the page as it was.
TEST_F(SpareFileTest, AFailedWriteLeavesThePage) {
    WriteFile(folder + "a.htm", "old a");
    WriteFile(folder + "b.htm", "old b");
    ASSERT_EQ(Replace("a.htm", "new a"), CVQSpareFile::VQReplaced::kDone);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{100, limit.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const CVQSpareFile::VQReplaced tooBig = Replace("b.htm", std::string(1000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(tooBig, CVQSpareFile::VQReplaced::kFailed);
    EXPECT_EQ(ReadFile(folder + "b.htm"), "old b");
    ASSERT_EQ(Replace("b.htm", "new b"), CVQSpareFile::VQReplaced::kDone);
    EXPECT_EQ(ReadFile(folder + "b.htm"), "new b");
}

// Spares of processes that are gone are removed; a running program's spare, names that only
// look alike and a directory of a spare's name stay.
TEST_F(SpareFileTest, LeftOverSparesOfEndedProcessesAreRemoved) {
    const std::string gone = ".vq:spare-" + std::to_string(EndedProcess()) + "-abc123";
    const std::string running = ".vq:spare-" + std::to_string(::getpid()) + "-abc123";
    const std::vector<std::string> alike = {".vq:spare-", ".vq:spare-x1-abc", ".vq:spare-12",
                                            ".vqspare-1-abc", "vq:spare-1-abc"};
    WriteFile(folder + gone, "old text");
    WriteFile(folder + running, "old text");
    for (const std::string& name : alike)
        WriteFile(folder + name, "page");
    const std::string goneDir = ".vq:spare-" + std::to_string(EndedProcess()) + "-dir000";
    std::filesystem::create_directory(folder + goneDir);

    EXPECT_TRUE(CVQSpareFile::IsSpareName(gone));
    for (const std::string& name : alike)
        EXPECT_FALSE(CVQSpareFile::IsSpareName(name)) << name;
    CVQSpareFile::RemoveLeftOver(folder);
    std::set<std::string> expected(alike.begin(), alike.end());
    expected.insert({running, goneDir, "d"});
    EXPECT_EQ(Names(folder), expected);
}

} // namespace
