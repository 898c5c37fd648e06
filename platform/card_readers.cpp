// Card readers from /proc/self/mounts and /sys/block/*/removable.
#include "platform/card_readers.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::string FromEnvironment(const char* name, const char* fallback) {
    // An unset variable and an empty one both give the fallback.
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// The mount table writes a space in a name as "\040".
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash followed by three digits is read as an octal code: "My\040Card" becomes "My
        // Card". Any other backslash is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(field[i + 1]) &&
            std::isdigit(field[i + 2]) && std::isdigit(field[i + 3])) {
            out += static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// "sdb1" -> "sdb", "mmcblk0p1" -> "mmcblk0", "nvme0n1p2" -> "nvme0n1".
std::string DiskOf(std::string name) {
    // For mmcblk and nvme names the partition part is "p" after a digit: "mmcblk0p1" finds 'p' at
    // 7 after '0' and gives "mmcblk0"; "nvme0n1" has no 'p' and stays whole. Other names lose
    // their trailing digits: "sdb1" gives "sdb".
    const bool numbered = name.rfind("mmcblk", 0) == 0 || name.rfind("nvme", 0) == 0;
    if (numbered) {
        const std::size_t p = name.rfind('p');
        if (p != std::string::npos && p + 1 < name.size() && p > 4 &&
            std::isdigit(static_cast<unsigned char>(name[p - 1])))
            return name.substr(0, p);
        return name;
    }
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
        name.pop_back();
    return name;
}

} // namespace

CVQCardReaders::CVQCardReaders()
    : CVQCardReaders(FromEnvironment("VELLOQUIN_MOUNTS", "/proc/self/mounts"),
                     FromEnvironment("VELLOQUIN_SYS_BLOCK", "/sys/block")) {}

CVQCardReaders::CVQCardReaders(std::string mountsFile, std::string sysBlock,
                               std::vector<std::string> mediaRoots)
    : m_mountsFile(std::move(mountsFile)), m_sysBlock(std::move(sysBlock)),
      m_mediaRoots(std::move(mediaRoots)) {}

std::vector<std::string> CVQCardReaders::UserMediaRoots() {
    // USER first, else the password entry of the real user id; with neither there are no media
    // roots.
    std::string user = FromEnvironment("USER", "");
    if (user.empty())
        if (const passwd* entry = ::getpwuid(::getuid()))
            user = entry->pw_name;
    if (user.empty())
        return {};
    return {"/media/" + user, "/run/media/" + user};
}

std::vector<CVQCardReaders::CVQMount> CVQCardReaders::Mounts() const {
    std::vector<CVQMount> mounts;
    std::ifstream table(m_mountsFile);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        // Only the first two blank-separated fields are kept; shorter lines are skipped, and a
        // table that cannot be opened gives no mounts.
        if (fields >> device >> mountPoint)
            mounts.push_back({std::move(device), Unescape(mountPoint)});
    }
    return mounts;
}

std::vector<std::string> CVQCardReaders::MediaFolders() const {
    std::vector<std::string> folders;
    for (const CVQMount& mount : Mounts()) {
        const std::string& path = mount.mountPoint;
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash + 1 == path.size())
            continue;
        // A mount point counts when everything before its last slash equals a root:
        // "/media/ann/CARD" is under "/media/ann", "/media/ann/x/CARD" is not.
        for (const std::string& root : m_mediaRoots)
            if (path.compare(0, slash, root) == 0 && root.size() == slash)
                folders.push_back(path);
    }
    return folders;
}

bool CVQCardReaders::IsRemovable(const std::string& device) const {
    const std::size_t slash = device.rfind('/');
    // "/dev/sdb1" becomes "sdb1", then the disk "sdb", whose sysBlock/sdb/removable flag is read;
    // a missing or unreadable flag means not removable.
    const std::string name = DiskOf(device.substr(slash == std::string::npos ? 0 : slash + 1));
    std::ifstream flag(m_sysBlock + "/" + name + "/removable");
    char value = '0';
    return flag >> value && value == '1';
}

std::vector<CVQDrive> CVQCardReaders::Drives() const {
    std::vector<CVQDrive> drives;
    char letter = kFirstLetter;
    for (CVQMount& mount : Mounts()) {
        if (letter > 'Z')
            break;
        // Only /dev/ devices take a letter, so proc, tmpfs and similar entries use none; with
        // letters C to Z, at most 24 drives are given and later mounts are dropped.
        if (mount.device.rfind("/dev/", 0) != 0)
            continue;
        CVQDrive drive;
        drive.letter = letter++;
        drive.mountPoint = std::move(mount.mountPoint);
        drive.removable = IsRemovable(mount.device);
        drives.push_back(std::move(drive));
    }
    return drives;
}

std::optional<CVQDrive> CVQCardReaders::Drive(char letter) const {
    // Upper-cased so "d" finds D; the mount table is read anew on each call, so a letter follows
    // the current mount order.
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (CVQDrive& drive : Drives())
        if (drive.letter == letter)
            return drive;
    return std::nullopt;
}

std::optional<CVQDrive> CVQCardReaders::LastRemovable() const {
    std::optional<CVQDrive> last;
    // Drives are in letter order, so the last removable one kept has the highest letter.
    for (CVQDrive& drive : Drives())
        if (drive.removable)
            last = drive;
    return last;
}

int CVQCardReaders::Unusable(const std::string& folder) {
    struct stat info {};
    if (folder.empty())
        return ENOENT;
    if (::stat(folder.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    // Writing into a directory needs both write and search permission; on failure errno holds the
    // reason from access.
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

std::uint64_t CVQCardReaders::FreeSpace(const std::string& path) {
    struct statvfs info {};
    if (path.empty() || ::statvfs(path.c_str(), &info) != 0)
        return 0;
    // Blocks free to ordinary users times the fragment size: 1000 blocks of 4096 bytes give
    // 4096000.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}
