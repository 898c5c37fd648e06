#include "common/contents_file/contents_writer.h"
#include "core/export/export_drive.h"
#include "core/export/export_request.h"
#include "core/project/project_settings.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The folder a copy goes into below a mounted folder, and where its room is measured while that
// folder does not exist yet: at the mount, never above it.
TEST(ExportDrive, AMountIsLookedAtBelowItselfOnly) {
    CVQTempDir dir;
    const std::string mount = dir.File("device");
    fs::create_directories(mount + "/Card1/My Documents");
    CVQPrjSettings settings;
    settings.copyPrTo = kExportToDevice;

    CVQMountLook look = vq::LookAtMount(settings, mount);
    EXPECT_EQ(look.error, 0);
    EXPECT_EQ(look.target, mount + "/My Documents/Downloads");
    EXPECT_GT(look.freeSpace, 0U);

    settings.storageName = "Card1";
    EXPECT_EQ(vq::LookAtMount(settings, mount).target, mount + "/Card1/My Documents");
    settings.copyPrTo = kExportToCard;
    EXPECT_EQ(vq::LookAtMount(settings, mount).target, mount + "/My Documents");

    // A folder that is not there, or none: why it cannot be used, and no room.
    look = vq::LookAtMount(settings, dir.File("unplugged"));
    EXPECT_NE(look.error, 0);
    EXPECT_EQ(look.freeSpace, 0U);
    look = vq::LookAtMount(settings, "");
    EXPECT_NE(look.error, 0);
    EXPECT_TRUE(look.target.empty());
}

TEST(ExportDrive, StoredBytesAddUpByGroupFromWhatIsOnDisk) {
    CVQTempDir dir;
    std::ofstream(dir.File("a.htm")) << "12345";
    std::ofstream(dir.File("b.htm")) << "123";
    std::ofstream(dir.File("c.gif")) << "1234567";
    auto file = [](int group, std::string path) {
        CVQContentsSource s;
        s.group = group;
        s.localPath = std::move(path);
        return s;
    };
    const std::map<int, std::uint64_t> bytes = vq::StoredBytesByGroup(
        {file(1, dir.File("a.htm")), file(1, dir.File("b.htm")), file(2, dir.File("c.gif")),
         file(2, dir.File("missing.gif")), file(4, "")});
    EXPECT_EQ(bytes, (std::map<int, std::uint64_t>{{1, 8}, {2, 7}}));
}

} // namespace
