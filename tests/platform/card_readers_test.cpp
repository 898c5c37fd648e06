// Drive letters of card readers from a mount table and the kernel's removable flags.
#include "platform/card_readers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(CardReaders, MountedBlockDevicesAreLetteredInMountOrderAndRemovableOnesFound) {
    CVQTempDir dir;
    vq::test::WriteFile(dir.File("mounts"), "/dev/nvme0n1p2 / ext4 rw 0 0\n"
                                            "proc /proc proc rw 0 0\n"
                                            "/dev/sdb1 /media/user/CARD\\040ONE vfat rw 0 0\n"
                                            "tmpfs /run tmpfs rw 0 0\n"
                                            "/dev/mmcblk0p1 /media/user/SD vfat rw 0 0\n"
                                            "/dev/sda1 /home ext4 rw 0 0\n");
    for (const auto& [disk, flag] :
         {std::pair{"nvme0n1", "0"}, {"sdb", "1"}, {"mmcblk0", "1"}, {"sda", "0"}}) {
        std::filesystem::create_directories(dir.File(std::string("block/") + disk));
        vq::test::WriteFile(dir.File(std::string("block/") + disk + "/removable"), flag);
    }
    const CVQCardReaders readers(dir.File("mounts"), dir.File("block"));
    const std::vector<CVQDrive> drives = readers.Drives();
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[0].mountPoint, "/");
    EXPECT_FALSE(drives[0].removable);
    EXPECT_EQ(drives[1].letter, 'D');
    EXPECT_EQ(drives[1].mountPoint, "/media/user/CARD ONE");
    EXPECT_TRUE(drives[1].removable);
    EXPECT_EQ(readers.LastRemovable()->letter, 'E');
    EXPECT_EQ(readers.Drive('e')->mountPoint, "/media/user/SD");
    EXPECT_FALSE(readers.Drive('G').has_value());
    EXPECT_GT(CVQCardReaders::FreeSpace(dir.Path()), 0u);
    EXPECT_EQ(CVQCardReaders::FreeSpace(dir.File("missing")), 0u);
}

} // namespace
