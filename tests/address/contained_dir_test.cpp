// Files of a copy reached from its folder: links planted inside the copy lead nowhere.
#include "core/address/contained_dir.h"
#include "tests/support/temp_dir.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads a whole file as text, to show that a file outside the copy kept its content.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only a path strictly below the base as written passes: absolute, without "." or ".." segments or
// "//", and not the base itself; "/sx" is not below "/s/", and an empty base holds nothing.
TEST(ContainedDir, PlainlyBelow) {
    EXPECT_TRUE(vq::IsPlainlyBelow("/s/a/b.htm", "/s/"));
    EXPECT_TRUE(vq::IsPlainlyBelow("/s/a", "/s"));
    EXPECT_TRUE(vq::IsPlainlyBelow("/a", "/"));
    EXPECT_FALSE(vq::IsPlainlyBelow("/s/", "/s/"));
    EXPECT_FALSE(vq::IsPlainlyBelow("/s/../etc/passwd", "/s/"));
    EXPECT_FALSE(vq::IsPlainlyBelow("/s/a/./b", "/s/"));
    EXPECT_FALSE(vq::IsPlainlyBelow("/s/a//b", "/s/"));
    EXPECT_FALSE(vq::IsPlainlyBelow("/sx/a", "/s/"));
    EXPECT_FALSE(vq::IsPlainlyBelow("relative/a", "/s/"));
    EXPECT_FALSE(vq::IsPlainlyBelow("/s/a", ""));
}

// "sub -> outside" and "file.txt -> outside/victim.txt" inside the copy: nothing is written,
// renamed, re-dated or removed through either, while plain files and folders work.
TEST(ContainedDir, LinksBelowTheFolderAreNeverFollowed) {
    CVQTempDir dir;
    const std::string copy = dir.File("copy");
    const std::string outside = dir.File("outside");
    fs::create_directories(copy);
    fs::create_directories(outside);
    std::ofstream(outside + "/victim.txt") << "victim";
    std::ofstream(outside + "/gone.htm") << "gone";
    fs::create_directory_symlink(outside, copy + "/sub");
    fs::create_symlink(outside + "/victim.txt", copy + "/file.txt");

    // The folder of a path that passes through the link "sub" is refused with ELOOP, and
    // FailedDirectory names the link itself.
    const CVQContainedDir throughFolderLink(copy, copy + "/sub/gone.htm", true);
    EXPECT_FALSE(throughFolderLink.IsOpen());
    EXPECT_EQ(throughFolderLink.Error(), ELOOP);
    EXPECT_EQ(throughFolderLink.FailedDirectory(), copy + "/sub");

    // A link as the last name still opens its folder, but opening, removing and re-dating through
    // it all fail.
    const CVQContainedDir fileLink(copy, copy + "/file.txt", true);
    ASSERT_TRUE(fileLink.IsOpen());
    EXPECT_LT(fileLink.OpenFile(O_WRONLY | O_TRUNC), 0);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(fileLink.RemoveFile());
    EXPECT_FALSE(fileLink.MoveModificationTime(-60));
    // A temporary made in the folder and renamed over the name replaces the link, so its target
    // outside is never written.
    std::string temp;
    const int fd = fileLink.CreateTemporary(temp);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(fileLink.RenameOver(temp)); // the link itself is replaced, not its target
    EXPECT_FALSE(fs::is_symlink(copy + "/file.txt"));

    EXPECT_EQ(Read(outside + "/victim.txt"), "victim");
    EXPECT_TRUE(fs::exists(outside + "/gone.htm"));
    // A path leaving the base through ".." is refused before anything is opened.
    EXPECT_FALSE(CVQContainedDir(copy, copy + "/../outside/gone.htm", false).IsOpen());

    // With the third argument true the missing folders "a" and "b" are created; Name holds only
    // the last segment.
    const CVQContainedDir made(copy, copy + "/a/b/c.htm", true);
    ASSERT_TRUE(made.IsOpen());
    EXPECT_EQ(made.Name(), "c.htm");
    const int file = made.OpenFile(O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(file, 0);
    ::close(file);
    EXPECT_TRUE(fs::is_regular_file(copy + "/a/b/c.htm"));
    // The time is set in whole seconds and read back exactly through stat.
    EXPECT_TRUE(made.SetModificationTime(1000000000));
    struct stat info {};
    ASSERT_EQ(::stat((copy + "/a/b/c.htm").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
    // RemoveDirectory removes only an empty folder, and never a link to one.
    EXPECT_FALSE(CVQContainedDir(copy, copy + "/a/b", false).RemoveDirectory()); // not empty
    EXPECT_TRUE(made.RemoveFile());
    EXPECT_TRUE(CVQContainedDir(copy, copy + "/a/b", false).RemoveDirectory());
    EXPECT_FALSE(CVQContainedDir(copy, copy + "/sub", false).RemoveDirectory()); // a link
    EXPECT_TRUE(fs::is_symlink(copy + "/sub"));
}

// Only temporary files of programs that are gone go, and only below the folder: a link in the
// copy leads the walk nowhere.
TEST(ContainedDir, LeftOverTemporariesGoOnlyBelowTheFolder) {
    CVQTempDir dir;
    const std::string copy = dir.File("copy");
    const std::string gone = ".vq:part-2147483000-abc123";
    fs::create_directories(copy + "/sub");
    fs::create_directories(dir.File("outside"));
    for (const std::string& path :
         {copy + "/sub/" + gone, copy + "/.vq:spare-2147483000-x1y2z3", dir.File("outside/") + gone,
          copy + "/.vq:part-" + std::to_string(::getpid()) + "-abc123", copy + "/.vqabcdef"})
        std::ofstream(path) << "x";
    fs::create_directory_symlink(dir.File("outside"), copy + "/link");

    // Two files go: the part file in "sub" and the spare file, both named with process number
    // 2147483000. The same name reached only through the link stays, as do the file named with
    // this process's own number and a name not in that form.
    EXPECT_EQ(vq::RemoveLeftOverTemporaries(copy), 2u);
    EXPECT_FALSE(fs::exists(copy + "/sub/" + gone));
    EXPECT_TRUE(fs::exists(dir.File("outside/") + gone));
    EXPECT_TRUE(fs::exists(copy + "/.vq:part-" + std::to_string(::getpid()) + "-abc123"));
    EXPECT_TRUE(fs::exists(copy + "/.vqabcdef"));
}

} // namespace
