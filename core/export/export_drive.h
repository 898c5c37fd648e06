// What the export wizard asks of drives and stored files before a copy: the mounted folder of
// the device or the card, the room on it, the folder the copy goes into, and the bytes the copy
// needs. Some of these wait on a disk; none touches a window.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CVQDoc;
struct CVQContentsSource;
struct CVQPrjSettings;

// The mounted folder of the device or the card that the device page offers: the known one (the
// option "DeviceRoot" or $VELLOQUIN_DEVICE_ROOT, the card's stored folder or drive), else one
// mounted for the user; with the free space on it (0: none, or not usable).
struct CVQDriveLook {
    std::string mount;
    std::uint64_t freeSpace = 0;
};

// A mounted folder as typed or picked: why it cannot be used (an errno, 0 when it can), the
// folder the copy goes into below it, and the room where that folder lies.
struct CVQMountLook {
    int error = 0;
    std::string target;
    std::uint64_t freeSpace = 0; // 0 when it cannot be used
};

namespace vq {

// Reads the drive of the kind the settings choose (device or card); may wait on it.
CVQDriveLook LookAtDrive(const CVQPrjSettings& settings, const std::string& deviceRoot);
// Whether the device or card the settings choose has a usable mounted folder here; true for
// every other kind.
bool KindUsableHere(const CVQPrjSettings& settings, const std::string& deviceRoot);
// The folder the copy goes into below a mounted folder, as this system writes it (the device's
// storage path for the device, "My Documents" for a card); empty without a mount.
std::string ExportTargetFolder(const CVQPrjSettings& settings, const std::string& mount);
// A storage card of the device lies in its own folder: its room is measured there.
CVQMountLook LookAtMount(const CVQPrjSettings& settings, const std::string& mount);
// The drive letter of the card reader mounted at mount; 0 when none is.
char ReaderDriveAt(const std::string& mount);
// Where a search for a mounted folder begins: the first folder the system mounts the user's
// volumes in; empty when there is none.
std::string MountSearchStart();

// The stored files of the project's tree with their groups, read under the tree lock; quick.
std::vector<CVQContentsSource> StoredFileList(CVQDoc& doc);
// The bytes on disk of those files by file-type group; files that cannot be read count nothing.
// Looks at every file: run it off the window's thread.
std::map<int, std::uint64_t> StoredBytesByGroup(const std::vector<CVQContentsSource>& files);

} // namespace vq
