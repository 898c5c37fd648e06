/*
 * Tests moving files into a trash folder that keeps the items in files/ and a matching .trashinfo
 * record for each in info/. Every trashed item gets a name unique in both folders, and its record
 * holds the original absolute, percent-encoded path and the deletion time. The fixture gives each
 * test a fresh temporary directory whose data/Trash is the home trash of the current user. The
 * cases cover name clashes, symbolic links, missing sources and a file on another device, which
 * goes to that device's .Trash-<uid> folder.
 */
#include "platform/trash.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using vq::test::ReadFile;
using vq::test::WriteFile;

class TrashTest : public ::testing::Test {
protected:
    CVQTempDir m_dir;
    // Members are initialised in declaration order, so m_dir already exists here; the trash is
    // bound to the current user id, which also names the per-device trash folders.
    std::string m_trashDir = m_dir.File("data/Trash");
    CVQTrash m_trash{m_trashDir, ::getuid()};
};

TEST_F(TrashTest, AFileGoesToFilesWithItsInfo) {
    fs::create_directories(m_dir.File("copy/a b"));
    // The space and the percent sign are the characters the record has to encode: ' ' becomes %20
    // and '%' becomes %25 in the expected Path below.
    const std::string file = m_dir.File("copy/a b/page%1.htm");
    WriteFile(file, "old page");

    ASSERT_EQ(m_trash.MoveToTrash(file), VQTrashResult::Moved);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadFile(m_trashDir + "/files/page%1.htm"), "old page");
    const std::string info = ReadFile(m_trashDir + "/info/page%1.htm.trashinfo");
    // The path is absolute and percent-encoded; the date is local time without a zone.
    const std::string path = m_dir.File("copy/a%20b/page%251.htm");
    // regex_match must cover the whole record: the header, the Path line and the DeletionDate
    // line, each ending in a newline, with nothing before or after.
    EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=" + path +
                                                  "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:"
                                                  "\\d\\d:\\d\\d\n")))
        << info;
}

TEST_F(TrashTest, NameClashesGetTheirOwnNames) {
    for (const char* dir : {"one", "two", "three"}) {
        fs::create_directories(m_dir.File(dir));
        WriteFile(m_dir.File(std::string(dir) + "/index.htm"), dir);
        // The first index.htm keeps its name, and later ones get .2 and .3 appended, as the checks
        // below expect.
        ASSERT_EQ(m_trash.MoveToTrash(m_dir.File(std::string(dir) + "/index.htm")),
                  VQTrashResult::Moved);
    }
    // A name whose info is left over (a file restored by hand) stays taken too.
    WriteFile(m_trashDir + "/info/other.htm.trashinfo", "[Trash Info]\n");
    WriteFile(m_dir.File("one/other.htm"), "x");
    ASSERT_EQ(m_trash.MoveToTrash(m_dir.File("one/other.htm")), VQTrashResult::Moved);

    EXPECT_EQ(ReadFile(m_trashDir + "/files/index.htm"), "one");
    EXPECT_EQ(ReadFile(m_trashDir + "/files/index.htm.2"), "two");
    EXPECT_EQ(ReadFile(m_trashDir + "/files/index.htm.3"), "three");
    // The record of a suffixed name still holds the original path of three/index.htm.
    EXPECT_NE(ReadFile(m_trashDir + "/info/index.htm.3.trashinfo")
                  .find("Path=" + m_dir.File("three/index.htm")),
              std::string::npos);
    // other.htm is taken only by its leftover record, yet the new file still gets the .2 suffix.
    EXPECT_EQ(ReadFile(m_trashDir + "/files/other.htm.2"), "x");
}

TEST_F(TrashTest, ALinkGoesAsItselfAndAMissingFileFails) {
    WriteFile(m_dir.File("target"), "kept");
    fs::create_symlink(m_dir.File("target"), m_dir.File("link"));
    // The link itself is moved; the file it points at stays where it is, unchanged.
    ASSERT_EQ(m_trash.MoveToTrash(m_dir.File("link")), VQTrashResult::Moved);
    EXPECT_TRUE(fs::is_symlink(m_trashDir + "/files/link"));
    EXPECT_EQ(ReadFile(m_dir.File("target")), "kept");

    // A move that fails leaves no record behind in info/.
    EXPECT_EQ(m_trash.MoveToTrash(m_dir.File("missing")), VQTrashResult::Failed);
    EXPECT_FALSE(fs::exists(m_trashDir + "/info/missing.trashinfo"));
}

TEST_F(TrashTest, AFileOnAnotherDeviceGoesToItsTopFolder) {
    struct stat shm {};
    struct stat here {};
    // Skips unless /dev/shm can be read, is writable and lies on another device than the temporary
    // directory, compared by st_dev.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(m_dir.Path().c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable device";
    const std::string top = "/dev/shm/.Trash-" + std::to_string(::getuid());
    // Remembered so the cleanup removes the top trash folder only when this test created it.
    const bool hadTrash = fs::exists(top);
    const std::string folder = "/dev/shm/vq-trash-test-" + std::to_string(::getpid());
    fs::create_directories(folder);
    WriteFile(folder + "/gone.htm", "x");

    const VQTrashResult result = m_trash.MoveToTrash(folder + "/gone.htm");
    const std::string moved = top + "/files/gone.htm";
    const bool there = fs::exists(moved);
    std::string info;
    if (fs::exists(top + "/info/gone.htm.trashinfo"))
        info = ReadFile(top + "/info/gone.htm.trashinfo");
    // Cleanup runs before the expectations and uses the non-throwing error_code overloads, so a
    // failing check still leaves nothing in /dev/shm.
    std::error_code ec;
    fs::remove(moved, ec);
    fs::remove(top + "/info/gone.htm.trashinfo", ec);
    fs::remove_all(folder, ec);
    if (!hadTrash)
        fs::remove_all(top, ec);

    EXPECT_EQ(result, VQTrashResult::Moved);
    EXPECT_TRUE(there);
    // Relative to the top folder of the device, which may be mounted elsewhere later.
    EXPECT_NE(info.find("\nPath=vq-trash-test-"), std::string::npos) << info;
    // The home trash must not receive a copy as well.
    EXPECT_FALSE(fs::exists(m_trashDir + "/files/gone.htm"));
}

} // namespace
