// Drive letters for card readers: the mounted volumes, given letters in mount order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CVQDrive {
    char letter = 0;
    std::string mountPoint; // absolute, without a trailing slash (except "/")
    bool removable = false;
};

class CVQCardReaders {
public:
    static constexpr char kFirstLetter = 'C';

    // The mount table and the kernel's block devices; $VELLOQUIN_MOUNTS and
    // $VELLOQUIN_SYS_BLOCK stand in for them when set (tests, a machine without card readers).
    CVQCardReaders();
    // mediaRoots: the folders the desktop mounts cards, sticks and phones under (by default
    // /media/$USER and /run/media/$USER).
    CVQCardReaders(std::string mountsFile, std::string sysBlock,
                   std::vector<std::string> mediaRoots = UserMediaRoots());

    // Every mounted volume backed by a block device, lettered from C: in mount order.
    std::vector<CVQDrive> Drives() const;
    std::optional<CVQDrive> Drive(char letter) const;
    // The removable drive with the highest letter, the one a card reader most likely is.
    std::optional<CVQDrive> LastRemovable() const;

    // The volumes mounted directly below a media root, in mount order: where a card or a
    // phone shows up when the desktop mounts it for the user (any file system, FUSE too).
    std::vector<std::string> MediaFolders() const;
    static std::vector<std::string> UserMediaRoots();

    // 0 when folder is a directory the program may write into, else why not (an errno value:
    // ENOENT, ENOTDIR, EACCES, EROFS, ...).
    static int Unusable(const std::string& folder);

    // Free bytes of the volume that holds path; 0 when it cannot be read.
    static std::uint64_t FreeSpace(const std::string& path);

private:
    struct CVQMount {
        std::string device;
        std::string mountPoint; // unescaped
    };
    // The mount table's entries, in its order.
    std::vector<CVQMount> Mounts() const;
    bool IsRemovable(const std::string& device) const;

    std::string m_mountsFile;
    std::string m_sysBlock;
    std::vector<std::string> m_mediaRoots;
};
