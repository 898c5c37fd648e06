// Drive letters of card readers from a mount table and the kernel's removable flags.
#include "platform/card_readers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Only /dev block devices get letters, from C in mount order, so proc and tmpfs are skipped: C is
// /, D the first card, E the SD card and F /home. \040 in the table stands for a space. Each
// removable flag is read from the disk's folder, named by the device without its partition suffix
// (sdb1 gives sdb, mmcblk0p1 gives mmcblk0).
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
    // E is the last removable drive, since F (/home on sda) is not removable.
    EXPECT_EQ(readers.LastRemovable()->letter, 'E');
    // A lower-case letter finds the same drive; G is past the four lettered drives, so it finds
    // none.
    EXPECT_EQ(readers.Drive('e')->mountPoint, "/media/user/SD");
    EXPECT_FALSE(readers.Drive('G').has_value());
    EXPECT_GT(CVQCardReaders::FreeSpace(dir.Path()), 0u);
    // A path that does not exist reports no free space rather than failing.
    EXPECT_EQ(CVQCardReaders::FreeSpace(dir.File("missing")), 0u);
}

// Cards, sticks and phones the desktop mounts for the user appear below /media/$USER or
// /run/media/$USER, whatever their file system (a phone over MTP is a FUSE mount); the folders
// themselves and deeper mounts are not volumes of their own.
TEST(CardReaders, MediaFoldersAreTheMountsDirectlyBelowTheUsersMediaRoots) {
    CVQTempDir dir;
    vq::test::WriteFile(dir.File("mounts"), "/dev/nvme0n1p2 / ext4 rw 0 0\n"
                                            "/dev/sdb1 /media/ann/CARD\\040ONE vfat rw 0 0\n"
                                            "tmpfs /media/ann tmpfs rw 0 0\n"
                                            "jmtpfs /run/media/ann/Phone fuse.jmtpfs rw 0 0\n"
                                            "/dev/sdc1 /media/bob/STICK vfat rw 0 0\n"
                                            "/dev/sdd1 /media/ann/CARD/inner vfat rw 0 0\n"
                                            "/dev/sde1 /media/annex/X vfat rw 0 0\n");
    // Only the given roots count: /media/bob is not one, /media/annex only starts like /media/ann,
    // the root /media/ann itself is left out, and /media/ann/CARD/inner lies two levels below a
    // root.
    const CVQCardReaders readers(dir.File("mounts"), dir.File("block"),
                                 {"/media/ann", "/run/media/ann"});
    EXPECT_EQ(readers.MediaFolders(),
              (std::vector<std::string>{"/media/ann/CARD ONE", "/run/media/ann/Phone"}));
}

TEST(CardReaders, AnUnusableFolderSaysWhy) {
    CVQTempDir dir;
    vq::test::WriteFile(dir.File("file"), "x");
    // Returns 0 for a usable folder and otherwise an errno value; an empty path counts as missing.
    EXPECT_EQ(CVQCardReaders::Unusable(dir.Path()), 0);
    EXPECT_EQ(CVQCardReaders::Unusable(dir.File("missing")), ENOENT);
    EXPECT_EQ(CVQCardReaders::Unusable(dir.File("file")), ENOTDIR);
    EXPECT_EQ(CVQCardReaders::Unusable(""), ENOENT);
}

} // namespace
