// The directory of the last stored file, lent again only for a file of the same folder.
#include "core/address/kept_directory.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Writes name's text through a directory lent by kept and hands it back.
bool Store(CVQKeptDirectory& kept, const std::string& base, const std::string& path,
           bool& wasKept) {
    std::unique_ptr<CVQContainedDir> dir = kept.Lend(base, path, true, wasKept);
    const int fd = dir->OpenFile(O_WRONLY | O_CREAT | O_TRUNC);
    kept.Keep(std::move(dir));
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "x", 1) == 1;
    return ::close(fd) == 0 && ok;
}

TEST(KeptDirectory, LentAgainOnlyForAFileOfTheSameFolder) {
    CVQTempDir dir;
    const std::string copy = dir.File("copy");
    CVQKeptDirectory kept;
    struct Case {
        std::string base;
        std::string path;
        bool wasKept;
    } const cases[] = {
        {copy, copy + "/s1/a.htm", false},
        {copy, copy + "/s1/b.htm", true},
        {copy + "/", copy + "/s1/c.htm", true}, // the same folder, written with its slash
        {copy, copy + "/s1/sub/d.htm", false},  // a folder below
        {copy, copy + "/s1/e.htm", false},
        {copy, copy + "/e.htm", false}, // the copy's own folder
        {copy, copy + "/f.htm", true},
        {copy + "/s1", copy + "/s1/g.htm", false}, // another base
        {copy, copy + "/s2/h.htm", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        bool wasKept = !c.wasKept;
        EXPECT_TRUE(Store(kept, c.base, c.path, wasKept));
        EXPECT_EQ(wasKept, c.wasKept);
        EXPECT_TRUE(std::filesystem::is_regular_file(c.path));
    }
    // A path that leaves the folder is never aimed at through the kept one.
    bool wasKept = true;
    const std::unique_ptr<CVQContainedDir> out =
        kept.Lend(copy, copy + "/s2/../../outside.htm", true, wasKept);
    EXPECT_FALSE(wasKept);
    EXPECT_FALSE(out->IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.File("outside.htm")));
}

} // namespace
