// Moving files to the desktop's trash: the home trash for files on its device, the top folder's
// ".Trash/$uid" or ".Trash-$uid" for files on other devices.
#include "platform/trash.h"

#include "platform/user_dirs.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxNameAttempts = 10000;

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Absolute(const std::string& path) {
    if (path.starts_with('/'))
        return path;
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here))
        return path;
    return std::string(here) + "/" + path;
}

// A folder that is really a folder (a link to one is not: the trash would leave the device).
bool IsFolder(const std::string& path, struct stat* info = nullptr) {
    struct stat own {};
    struct stat& st = info ? *info : own;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes path and its missing parents private to the user.
bool MakeFolders(const std::string& path) {
    if (IsFolder(path))
        return true;
    const std::string parent = ParentOf(path);
    if (parent != path && !MakeFolders(parent))
        return false;
    return ::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsFolder(path));
}

// A trash folder of the user's own, with its two sub-folders.
bool UsableTrash(const std::string& trash, uid_t uid) {
    struct stat st {};
    if (!MakeFolders(trash) || !IsFolder(trash, &st) || st.st_uid != uid)
        return false;
    return MakeFolders(trash + "/files") && MakeFolders(trash + "/info");
}

// The highest folder above path that is still on device.
std::string TopFolder(const std::string& path, dev_t device) {
    std::string top = ParentOf(path);
    while (top != "/") {
        const std::string up = ParentOf(top);
        struct stat st {};
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device)
            break;
        top = up;
    }
    return top;
}

// Path= of the trash info: percent-encoded as a URL's path is, "/" kept.
std::string EncodedPath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string DeletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reserves a name in the trash by creating its info file first, as the trash's readers expect:
// a name whose info exists is taken, even when its file is not there yet.
int ReserveName(const std::string& trash, const std::string& name, std::string& chosen) {
    for (int n = 1; n <= kMaxNameAttempts; ++n) {
        chosen = n == 1 ? name : name + "." + std::to_string(n);
        struct stat st {};
        if (::lstat((trash + "/files/" + chosen).c_str(), &st) == 0)
            continue;
        const std::string info = trash + "/info/" + chosen + ".trashinfo";
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

CVQTrash::CVQTrash() : CVQTrash(vq::DataHome() + "/Trash", ::getuid()) {}

CVQTrash::CVQTrash(std::string homeTrash, uid_t uid)
    : m_homeTrash(std::move(homeTrash)), m_uid(uid) {}

std::string CVQTrash::TrashFor(dev_t device, const std::string& path, std::string& topDir) const {
    topDir.clear();
    struct stat st {};
    if (UsableTrash(m_homeTrash, m_uid) && ::stat(m_homeTrash.c_str(), &st) == 0 &&
        st.st_dev == device)
        return m_homeTrash;
    topDir = TopFolder(path, device);
    const std::string base = topDir == "/" ? std::string() : topDir;
    // A shared ".Trash" that an administrator made counts only with its sticky bit.
    const std::string shared = base + "/.Trash";
    if (IsFolder(shared, &st) && (st.st_mode & S_ISVTX) && st.st_dev == device) {
        const std::string own = shared + "/" + std::to_string(m_uid);
        if (UsableTrash(own, m_uid))
            return own;
    }
    const std::string own = base + "/.Trash-" + std::to_string(m_uid);
    if (UsableTrash(own, m_uid) && ::stat(own.c_str(), &st) == 0 && st.st_dev == device)
        return own;
    return {};
}

VQTrashResult CVQTrash::MoveToTrash(const std::string& path) const {
    const std::string absolute = Absolute(path);
    const int dirFd = ::open(ParentOf(absolute).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return VQTrashResult::Failed;
    const VQTrashResult result = MoveToTrash(dirFd, NameOf(absolute), absolute);
    ::close(dirFd);
    return result;
}

VQTrashResult CVQTrash::MoveToTrash(int dirFd, const std::string& name,
                                    const std::string& path) const {
    struct stat st {};
    if (name.empty() || ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return VQTrashResult::Failed;
    const std::string absolute = Absolute(path);
    std::string topDir;
    const std::string trash = TrashFor(st.st_dev, absolute, topDir);
    if (trash.empty())
        return VQTrashResult::NoTrash;

    std::string chosen;
    const int fd = ReserveName(trash, NameOf(absolute), chosen);
    if (fd < 0)
        return VQTrashResult::Failed;
    // In a top folder's trash the path is relative to that folder, so that the device may be
    // mounted elsewhere later.
    std::string recorded = absolute;
    if (!topDir.empty() && topDir != "/")
        recorded = absolute.substr(topDir.size() + 1);
    else if (topDir == "/")
        recorded = absolute.substr(1);
    const std::string info =
        "[Trash Info]\nPath=" + EncodedPath(recorded) + "\nDeletionDate=" + DeletionDate() + "\n";
    const std::string infoPath = trash + "/info/" + chosen + ".trashinfo";
    const bool written = WriteAll(fd, info);
    ::close(fd);
    if (!written ||
        ::renameat(dirFd, name.c_str(), AT_FDCWD, (trash + "/files/" + chosen).c_str()) != 0) {
        ::unlink(infoPath.c_str());
        return VQTrashResult::Failed;
    }
    return VQTrashResult::Moved;
}
