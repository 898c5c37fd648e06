// Walking from a chosen folder down to a file of the copy with openat, one directory at a time.
#include "core/address/contained_dir.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Each directory below the chosen folder is opened only as a handle to walk from (O_PATH), and a
// symbolic link is refused (O_NOFOLLOW), so the walk never leaves the folder through one.
constexpr int kDirFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string_view WithoutTrailingSlashes(std::string_view dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.remove_suffix(1);
    return dir;
}

// The part of path below base, empty when path does not lie below it.
std::string_view BelowPart(std::string_view path, std::string_view base) {
    // Example: base "/save/" and path "/save/a/b.htm" give "a/b.htm". Path "/saved/x" gives an
    // empty result, because the character after "/save" is not a slash.
    base = WithoutTrailingSlashes(base);
    if (base.empty() || !path.starts_with(base))
        return {};
    path.remove_prefix(base.size());
    if (base != "/") {
        if (!path.starts_with('/'))
            return {};
        path.remove_prefix(1);
    }
    return path;
}

bool IsPlainSegment(std::string_view segment) {
    return !segment.empty() && segment != "." && segment != "..";
}

bool IsLink(int dirFd, const std::string& name) {
    struct stat info {};
    return ::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

CVQContainedDir::CVQContainedDir(std::string_view base, std::string_view path, bool create) {
    const std::string_view rel = BelowPart(path, base);
    // The check looks at the text alone, before any directory is opened; a refused path is
    // recorded as its own failed directory.
    if (!vq::IsPlainlyBelow(path, base)) {
        Fail(EACCES, std::string(path));
        return;
    }
    Walk(WithoutTrailingSlashes(base), rel, create);
}

CVQContainedDir::~CVQContainedDir() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CVQContainedDir::Fail(int error, std::string dir) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_error = error;
    m_failedDir = std::move(dir);
    return false;
}

bool CVQContainedDir::Retarget(std::string_view base, std::string_view path) {
    // Only an open object walked from the same base can be reused, and the path must pass the same
    // text check as in the constructor.
    if (m_fd < 0 || WithoutTrailingSlashes(base) != m_base || !vq::IsPlainlyBelow(path, base))
        return false;
    const std::string_view rel = BelowPart(path, base);
    const std::size_t slash = rel.rfind('/');
    const std::size_t dirLength = slash == std::string_view::npos ? 0 : slash + 1;
    // Example: an object walked to "a/b/c.htm" holds m_dir "a/b/". Path ".../a/b/d.htm" gives the
    // name "d.htm". Path ".../a/b/e/f.htm" gives "a/b/e/" and is refused, so the name stays as it
    // was.
    if (rel.substr(0, dirLength) != m_dir)
        return false;
    m_name.assign(rel.substr(dirLength));
    return true;
}

bool CVQContainedDir::Walk(std::string_view base, std::string_view rel, bool create) {
    m_base.assign(base);
    const std::size_t last = rel.rfind('/');
    // For rel "a/b/c.htm" this keeps "a/b/" for Retarget to compare; the file name is set only
    // once the walk succeeds.
    m_dir.assign(rel.substr(0, last == std::string_view::npos ? 0 : last + 1));
    std::string dir(base);
    // The base is opened without O_NOFOLLOW, so a link given as the chosen folder itself is
    // followed.
    m_fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0 && errno == ENOENT && create) {
        // The chosen folder itself is made as the user named it.
        std::error_code ec;
        // Errors are ignored here; if the folder still cannot be opened, the second open reports
        // why through errno.
        std::filesystem::create_directories(dir, ec);
        m_fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (m_fd < 0)
        return Fail(errno, dir);
    for (std::size_t slash = rel.find('/'); slash != std::string_view::npos;
         slash = rel.find('/')) {
        const std::string segment(rel.substr(0, slash));
        rel.remove_prefix(slash + 1);
        dir += '/';
        dir += segment;
        int next = ::openat(m_fd, segment.c_str(), kDirFlags);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST is let through, so a directory that appears between the failed open and
            // mkdirat is then opened like any other.
            if (::mkdirat(m_fd, segment.c_str(), 0777) != 0 && errno != EEXIST)
                return Fail(errno, dir);
            next = ::openat(m_fd, segment.c_str(), kDirFlags);
        }
        if (next < 0)
            return Fail(IsLink(m_fd, segment) ? ELOOP : errno, dir);
        ::close(m_fd);
        m_fd = next;
    }
    m_name = std::string(rel);
    return true;
}

int CVQContainedDir::OpenFile(int flags, mode_t mode) const {
    if (m_fd < 0) {
        errno = m_error;
        return -1;
    }
    return ::openat(m_fd, m_name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool CVQContainedDir::RemoveFile() const {
    struct stat info {};
    if (m_fd < 0 || ::fstatat(m_fd, m_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode))
        return false;
    return ::unlinkat(m_fd, m_name.c_str(), 0) == 0;
}

bool CVQContainedDir::RemoveDirectory() const {
    return m_fd >= 0 && ::unlinkat(m_fd, m_name.c_str(), AT_REMOVEDIR) == 0;
}

bool CVQContainedDir::SetModificationTime(long long seconds) const {
    // UTIME_OMIT leaves the access time unchanged, and the new time has zero nanoseconds.
    // AT_SYMLINK_NOFOLLOW changes a link itself, not its target.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    return m_fd >= 0 && ::utimensat(m_fd, m_name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool CVQContainedDir::MoveModificationTime(long long deltaSeconds) const {
    struct stat info {};
    if (m_fd < 0 || ::fstatat(m_fd, m_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode))
        return false;
    struct timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    // Only the seconds move and the nanoseconds stay, so a delta of -3600 sets the time exactly
    // one hour back.
    times[1].tv_sec += static_cast<time_t>(deltaSeconds);
    return ::utimensat(m_fd, m_name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

int CVQContainedDir::CreateTemporary(std::string& tempName) const {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    if (m_fd < 0) {
        errno = m_error;
        return -1;
    }
    // Seeded once per thread: setting up a random device costs more than writing a small page,
    // and O_EXCL, not the generator, keeps two names apart.
    thread_local std::mt19937_64 random{std::random_device{}()};
    // The process id in the name lets TemporaryFileOwner and IsProcessGone tell a dead program's
    // leftovers from a running program's files.
    const std::string stem = ".vq:part-" + std::to_string(::getpid()) + '-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = stem;
        for (int i = 0; i < 6; ++i)
            tempName += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::openat(m_fd, tempName.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Success, or any error other than a name already taken, ends the loop. After 100 taken
        // names the result is -1 with errno left at EEXIST.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void CVQContainedDir::RemoveEntry(const std::string& name) const {
    if (m_fd >= 0)
        ::unlinkat(m_fd, name.c_str(), 0);
}

bool CVQContainedDir::RenameOver(const std::string& from) const {
    return m_fd >= 0 && ::renameat(m_fd, from.c_str(), m_fd, m_name.c_str()) == 0;
}

namespace {

// Walks the directory dirFd (which this call closes) and those below it.
std::size_t RemoveLeftOverIn(int dirFd, int depth) {
    // On success the DIR stream owns the descriptor and closedir closes it; on failure it is
    // closed here, because this call always closes dirFd.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status {};
        if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Recursion stops below depth 256. A deeper directory falls through to the regular-file
        // test and is left alone.
        if (S_ISDIR(status.st_mode) && depth < 256) {
            const int below = ::openat(::dirfd(dir), entry->d_name,
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (below >= 0)
                removed += RemoveLeftOverIn(below, depth + 1);
            continue;
        }
        const pid_t owner = vq::TemporaryFileOwner(name);
        // Only a regular file whose name carries a known prefix, and whose process no longer
        // exists, is removed.
        if (S_ISREG(status.st_mode) && owner != 0 && vq::IsProcessGone(owner) &&
            ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace

namespace vq {

pid_t TemporaryFileOwner(std::string_view name) {
    static constexpr std::string_view kPrefixes[] = {".vq:part-", ".vq:spare-"};
    const auto prefix = std::find_if(std::begin(kPrefixes), std::end(kPrefixes),
                                     [name](std::string_view p) { return name.starts_with(p); });
    if (prefix == std::end(kPrefixes))
        return 0;
    name.remove_prefix(prefix->size());
    const std::size_t dash = name.find('-');
    // Example: "1234-ab12cd" after the prefix gives 1234. A leading dash, no dash at all, or more
    // than ten digits gives 0.
    if (dash == 0 || dash == std::string_view::npos || dash > 10)
        return 0;
    long long pid = 0;
    for (const char c : name.substr(0, dash)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0 && pid <= 0x7fffffff ? static_cast<pid_t>(pid) : 0;
}

bool IsProcessGone(pid_t pid) {
    // Signal 0 sends nothing and only checks the id. EPERM means the process exists under another
    // user, so only ESRCH counts as gone.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::size_t RemoveLeftOverTemporaries(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return dir < 0 ? 0 : RemoveLeftOverIn(dir, 0);
}

bool IsPlainlyBelow(std::string_view path, std::string_view base) {
    std::string_view rel = BelowPart(path, base);
    if (rel.empty())
        return false;
    for (std::size_t slash = rel.find('/');; slash = rel.find('/')) {
        // "a//b", "a/./b" or a trailing "/" each gives a segment that IsPlainSegment refuses.
        if (!IsPlainSegment(rel.substr(0, slash)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        rel.remove_prefix(slash + 1);
    }
}

} // namespace vq
