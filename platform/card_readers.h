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
    CVQCardReaders(std::string mountsFile, std::string sysBlock);

    // Every mounted volume backed by a block device, lettered from C: in mount order.
    std::vector<CVQDrive> Drives() const;
    std::optional<CVQDrive> Drive(char letter) const;
    // The removable drive with the highest letter, the one a card reader most likely is.
    std::optional<CVQDrive> LastRemovable() const;

    // Free bytes of the volume that holds path; 0 when it cannot be read.
    static std::uint64_t FreeSpace(const std::string& path);

private:
    bool IsRemovable(const std::string& device) const;

    std::string m_mountsFile;
    std::string m_sysBlock;
};
