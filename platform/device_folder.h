// The device folder: a local folder that stands for a handheld's file system and its storage cards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Device path "\My Documents\x" is <root>/My Documents/x. Storage cards are the root's top-level
// folders that hold a file named ".storage-card".
class CVQDeviceFolder {
public:
    static constexpr std::string_view kCardMarker = ".storage-card";
    static constexpr std::string_view kEnvironment = "VELLOQUIN_DEVICE_ROOT";

    explicit CVQDeviceFolder(std::string root);

    // The folder of the option "DeviceRoot" when it is set, else $VELLOQUIN_DEVICE_ROOT; nullopt
    // when neither names one (no device is connected).
    static std::optional<CVQDeviceFolder> Find(std::string_view deviceRootOption);

    // Absolute, without a trailing slash.
    const std::string& Root() const { return m_root; }

    // The local path of a device path ("\" or "/" separators). "." and ".." segments are dropped,
    // so that no device path leads outside the folder.
    std::string LocalPath(std::string_view devicePath) const;

    // The storage cards' folder names in name order, the order in which the device lists them.
    std::vector<std::string> StorageCards() const;

    // The documents folder of a volume: "\My Documents" of the device's own store for an empty
    // card name, "\<card>\My Documents" of a storage card.
    std::string DocumentsFolder(std::string_view cardName) const;

private:
    std::string m_root;
};
