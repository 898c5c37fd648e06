// Replacing a stored file through a temporary file beside it.
#include "core/content/stored_file.h"

#include "core/address/contained_dir.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The new text takes the file's name by an exchange of the two names; the old file, now under
// the temporary name, loses it (the caller holds it open, so nothing is freed here). A rename
// over an existing file makes ext4 start writing the new file out at once, its guard against
// empty files after a crash, which costs more than the rest of a page's rewrite; an exchange
// does not. Either way a stop leaves the old text or the new one whole under the name.
bool TakeName(const CVQContainedDir& dir, const std::string& tempName) {
    if (::renameat2(dir.Fd(), tempName.c_str(), dir.Fd(), dir.Name().c_str(), RENAME_EXCHANGE) ==
        0) {
        dir.RemoveEntry(tempName);
        return true;
    }
    return dir.RenameOver(tempName); // a file system without exchange, or the name is gone
}

} // namespace

namespace vq {

bool ReplaceStoredFile(const std::string& folder, const std::string& path,
                       const std::function<bool(const std::string& tempPath)>& writeTemp) {
    const CVQContainedDir dir(folder, path, false);
    struct stat status {};
    if (!dir.IsOpen() ||
        ::fstatat(dir.Fd(), dir.Name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode))
        return false;
    std::string tempName;
    const int fd = dir.CreateTemporary(tempName);
    if (fd < 0)
        return false;
    ::fchmod(fd, status.st_mode & 07777);
    ::close(fd);
    // The directory was just reached without a link, so its path leads to the temporary file.
    const std::string temp = path.substr(0, path.size() - dir.Name().size()) + tempName;
    if (!writeTemp(temp) || !dir.RenameOver(tempName)) {
        dir.RemoveEntry(tempName);
        return false;
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ::utimensat(dir.Fd(), dir.Name().c_str(), times, AT_SYMLINK_NOFOLLOW);
    return true;
}

bool ReplaceStoredFile(const CVQContainedDir& dir, const struct stat& status,
                       std::string_view text) {
    std::string tempName;
    const int fd = dir.CreateTemporary(tempName);
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, status.st_mode & 07777) == 0;
    for (std::string_view rest = text; written && !rest.empty();) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        written = n > 0;
        rest.remove_prefix(written ? static_cast<std::size_t>(n) : rest.size());
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    written = ::futimens(fd, times) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (!written || !TakeName(dir, tempName)) {
        dir.RemoveEntry(tempName);
        return false;
    }
    return true;
}

} // namespace vq
