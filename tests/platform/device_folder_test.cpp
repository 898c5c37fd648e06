/*
 * Tests how a device folder maps device paths into a local folder, finds its storage cards and is
 * itself found, and how the machine-wide settings file is located and read. Device paths use
 * backslashes or slashes and are turned into paths below the root that never leave it. Some tests
 * change environment variables and unset them again at their end, so they do not leak into other
 * tests.
 */
#include "platform/device_folder.h"
#include "platform/registry.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(DeviceFolder, DevicePathsStayInsideTheFolder) {
    // The trailing slash is dropped from the root.
    const CVQDeviceFolder device("/dev/root/");
    EXPECT_EQ(device.Root(), "/dev/root");
    EXPECT_EQ(device.LocalPath("\\My Documents\\News.vqx"), "/dev/root/My Documents/News.vqx");
    // Each .. at the top stays at the root instead of climbing above it, so the path stays inside
    // the folder.
    EXPECT_EQ(device.LocalPath("\\..\\..\\etc\\passwd"), "/dev/root/etc/passwd");
    EXPECT_EQ(device.LocalPath("/a/./b//c"), "/dev/root/a/b/c");
    EXPECT_EQ(device.DocumentsFolder(""), "/dev/root/My Documents");
    EXPECT_EQ(device.DocumentsFolder("SD Card"), "/dev/root/SD Card/My Documents");
    // With / as the root, the joined path keeps a single leading slash.
    EXPECT_EQ(CVQDeviceFolder("/").LocalPath("\\home\\u"), "/home/u");
}

TEST(DeviceFolder, StorageCardsAreMarkedTopLevelFoldersInNameOrder) {
    const CVQTempDir dir;
    for (const char* folder : {"Storage Card", "Card 2", "My Documents", "Plain"})
        fs::create_directories(dir.File(folder));
    // A top-level folder counts as a card only if it holds a .storage-card marker.
    for (const char* card : {"Storage Card", "Card 2"})
        std::ofstream(dir.File(card) + "/.storage-card");
    fs::create_directories(dir.File("My Documents/Nested"));
    std::ofstream(dir.File("My Documents/Nested/.storage-card"));
    // Neither a nested folder's marker nor a marker in the root itself makes a card.
    std::ofstream(dir.File(".storage-card"));

    // Sorted by name, so Card 2 comes before Storage Card whatever order they were made in.
    EXPECT_EQ(CVQDeviceFolder(dir.Path()).StorageCards(),
              (std::vector<std::string>{"Card 2", "Storage Card"}));
    EXPECT_TRUE(CVQDeviceFolder(dir.File("missing")).StorageCards().empty());
}

TEST(DeviceFolder, FoundThroughTheOptionThenTheEnvironment) {
    const std::string name(CVQDeviceFolder::kEnvironment);
    unsetenv(name.c_str());
    // With neither an option nor the variable, no folder is found.
    EXPECT_FALSE(CVQDeviceFolder::Find("").has_value());
    setenv(name.c_str(), "/from/env", 1);
    EXPECT_EQ(CVQDeviceFolder::Find("")->Root(), "/from/env");
    // A non-empty option wins over the environment.
    EXPECT_EQ(CVQDeviceFolder::Find("/from/option")->Root(), "/from/option");
    unsetenv(name.c_str());
}

TEST(MachineRegistry, FirstConfigFolderThatHoldsTheFileAndKeyPaths) {
    const CVQTempDir dir;
    fs::create_directories(dir.File("b/Kestrova"));
    std::ofstream(dir.File("b/Kestrova/Velloquin.conf"))
        << "[software/Microsoft/Windows/CurrentVersion/App Paths/CEAppMgr.exe]\n"
           "Default=/opt/My Tools/manager\n";
    // The relative entry is skipped, and a has no file, so b is the first folder that holds it.
    setenv("XDG_CONFIG_DIRS", (dir.File("a") + ":relative:" + dir.File("b")).c_str(), 1);
    EXPECT_EQ(CVQRegistry::MachinePath(), dir.File("b/Kestrova/Velloquin.conf"));
    const CVQRegistry machine(CVQRegistry::MachinePath());
    // The backslashes of the key path match the section written with slashes, and kDefaultValue
    // reads the Default entry.
    EXPECT_EQ(machine.ReadString("software\\Microsoft\\Windows\\CurrentVersion\\App "
                                 "Paths\\CEAppMgr.exe",
                                 CVQRegistry::kDefaultValue, ""),
              "/opt/My Tools/manager");

    setenv("XDG_CONFIG_DIRS", dir.File("a").c_str(), 1);
    // When no listed folder holds the file, the path in the first listed folder is returned.
    EXPECT_EQ(CVQRegistry::MachinePath(), dir.File("a/Kestrova/Velloquin.conf"));
    unsetenv("XDG_CONFIG_DIRS");
    // Without the variable, the path falls back to /etc/xdg.
    EXPECT_EQ(CVQRegistry::MachinePath(), "/etc/xdg/Kestrova/Velloquin.conf");
}

} // namespace
