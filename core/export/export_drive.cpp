// The export wizard's looks at drives and stored files.
#include "core/export/export_drive.h"

#include "core/export/contents_export.h"
#include "core/export/export_request.h"
#include "core/project/doc.h"
#include "platform/card_readers.h"
#include "platform/device_folder.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>

namespace vq {

// Any kind other than the device is read as a card here: its stored or lettered "My Documents"
// folder is cut back to the card. The room stays 0 when there is no mount or when Unusable reports
// an error for it.
CVQDriveLook LookAtDrive(const CVQPrjSettings& settings, const std::string& deviceRoot) {
    CVQDriveLook look;
    if (settings.copyPrTo == kExportToDevice) {
        const std::optional<CVQDeviceFolder> device = CVQDeviceFolder::Find(deviceRoot);
        // A device root that is not found falls back to a guess from the mounted volumes.
        look.mount = device ? device->Root() : MountedDeviceGuess();
    } else {
        look.mount = CardOf(CardFolderOf(settings));
    }
    if (!look.mount.empty() && CVQCardReaders::Unusable(look.mount) == 0)
        look.freeSpace = CVQCardReaders::FreeSpace(look.mount);
    return look;
}

bool KindUsableHere(const CVQPrjSettings& settings, const std::string& deviceRoot) {
    std::string folder;
    if (settings.copyPrTo == kExportToDevice) {
        // Unlike LookAtDrive, a device root that is not found is not replaced by a guess, so the
        // folder stays empty and the answer is false.
        if (const std::optional<CVQDeviceFolder> device = CVQDeviceFolder::Find(deviceRoot))
            folder = device->Root();
    } else if (settings.copyPrTo == kExportToCard) {
        folder = CardOf(CardFolderOf(settings));
    } else {
        return true;
    }
    return !folder.empty() && CVQCardReaders::Unusable(folder) == 0;
}

std::string ExportTargetFolder(const CVQPrjSettings& settings, const std::string& mount) {
    if (mount.empty())
        return {};
    if (settings.copyPrTo == kExportToDevice)
        return CVQDeviceFolder(mount).LocalPath(DevicePath(settings.storageName));
    return CVQDeviceFolder(mount).LocalPath("My Documents");
}

CVQMountLook LookAtMount(const CVQPrjSettings& settings, const std::string& mount) {
    CVQMountLook look;
    // target is filled even when the mount is unusable, so the caller can still show it.
    look.error = mount.empty() ? ENOENT : CVQCardReaders::Unusable(mount);
    look.target = ExportTargetFolder(settings, mount);
    if (look.error != 0)
        return look;
    // The target may not exist yet: the room is measured at the nearest folder above it that
    // does, never above the mounted folder.
    std::string measured = look.target;
    // Stops once measured is no longer than mount: with mount "/media/u/CARD" and an unusable
    // "/media/u/CARD/My Documents", the room is read at "/media/u/CARD".
    while (!measured.empty() && measured.size() > mount.size() &&
           CVQCardReaders::Unusable(measured) != 0)
        measured = std::filesystem::path(measured).parent_path().string();
    look.freeSpace = CVQCardReaders::FreeSpace(measured);
    return look;
}

char ReaderDriveAt(const std::string& mount) {
    // Mount points are compared as exact strings, so "/media/u/CARD/" does not match
    // "/media/u/CARD".
    for (const CVQDrive& drive : CVQCardReaders().Drives())
        if (drive.mountPoint == mount)
            return drive.letter;
    return 0;
}

std::string MountSearchStart() {
    const std::vector<std::string> media = CVQCardReaders::UserMediaRoots();
    return media.empty() ? std::string() : media.front();
}

std::vector<CVQContentsSource> StoredFileList(CVQDoc& doc) {
    // The lock is held only while the list is built; the returned vector belongs to the caller.
    std::lock_guard lock(doc.TreeLock());
    return ContentsSources(doc.Tree());
}

std::map<int, std::uint64_t> StoredBytesByGroup(const std::vector<CVQContentsSource>& files) {
    std::map<int, std::uint64_t> bytes;
    for (const CVQContentsSource& file : files) {
        if (file.localPath.empty())
            continue;
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file.localPath, ec);
        // The error_code form of file_size reports an unreadable file without throwing. A group
        // whose files are all unreadable, or have no local path, is left out of the map rather
        // than given 0.
        if (!ec)
            bytes[file.group] += size;
    }
    return bytes;
}

} // namespace vq
