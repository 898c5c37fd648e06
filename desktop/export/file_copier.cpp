// Copying export files with the kernel's copy, checking the destination on every failure.
#include "desktop/export/file_copier.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Size of the stack buffer for the fallback read and write loop: 65536 bytes per pass.
constexpr std::size_t kBlock = 1 << 16;

// True when stat succeeds. It follows symbolic links, unlike the lstat that NeedsCopying uses for
// the target.
bool Stat(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0;
}

// Kernel copy where the file systems allow it, plain reads and writes elsewhere. The error of
// the failing call, 0 on success.
int CopyBytes(int from, int to, off_t size) {
    // The offsets are null, so copy_file_range advances the file position of both descriptors;
    // when the kernel copy gives up part way, the read loop below carries on from the same point.
    off_t left = size;
    while (left > 0) {
        const ssize_t n =
            ::copy_file_range(from, nullptr, to, nullptr, static_cast<std::size_t>(left), 0);
        if (n > 0) {
            left -= n;
            continue;
        }
        if (n == 0)
            break; // the source shrank; the loop below reads what is left
        // These errors mean the kernel copy is not supported between these descriptors, for
        // example across file systems (EXDEV), so the code falls back to plain reads and writes
        // instead of failing.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;
        return errno;
    }
    char buffer[kBlock];
    // Always runs and reads to end of file. It copies the rest after a fallback, and any bytes the
    // source gained after its size was taken; when there is neither, the first read returns 0.
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Writes may be partial, so the inner loop sends the rest of the block again. A write that
        // returns 0 makes no progress and is reported as EIO.
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::write(to, buffer + put, static_cast<std::size_t>(got - put));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            put += n;
        }
    }
}

} // namespace

// The root is normalised and always ends with one '/', which Inside needs for its prefix
// comparison.
CVQFileCopier::CVQFileCopier(std::string root)
    : m_root(fs::path(root).lexically_normal().string()) {
    if (m_root.empty() || m_root.back() != '/')
        m_root += '/';
}

// A copy is needed when the source or the target is missing, when the target is not a regular file
// (lstat sees a link itself), when the sizes differ, or when the modification seconds are more
// than 1 apart. Example: times of 100 and 101 count as unchanged, while 100 and 102 are copied.
bool CVQFileCopier::NeedsCopying(const std::string& source, const std::string& target) {
    struct stat s {
    }, t{};
    if (!Stat(source, s) || ::lstat(target.c_str(), &t) != 0)
        return true;
    if (!S_ISREG(t.st_mode) || s.st_size != t.st_size)
        return true;
    const long long difference = static_cast<long long>(s.st_mtim.tv_sec) - t.st_mtim.tv_sec;
    return difference > 1 || difference < -1;
}

bool CVQFileCopier::CopyTimes(const std::string& source, const std::string& path) {
    struct stat s {};
    if (!Stat(source, s))
        return false;
    const timespec times[2] = {s.st_atim, s.st_mtim};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// True only for a path strictly below the root after dot-dot parts are resolved. With root
// /mnt/c/, the path /mnt/c/a/../b is inside, but /mnt/c/../x and /mnt/c itself are not.
bool CVQFileCopier::Inside(const std::string& target) const {
    const std::string plain = fs::path(target).lexically_normal().string();
    return plain.size() > m_root.size() && plain.compare(0, m_root.size(), m_root) == 0;
}

// Maps an errno to a result. ENOSPC, EFBIG and EDQUOT give kFull, and EIO, ENODEV, ENXIO and EROFS
// give kGone. ENOENT gives kGone only when the root is no longer a folder, and kFailed otherwise.
// Any other error gives kFailed.
VQCopyResult CVQFileCopier::Failure(int error) const {
    if (error == ENOSPC || error == EFBIG || error == EDQUOT)
        return VQCopyResult::kFull;
    struct stat st {};
    // The root without its trailing '/'.
    const std::string root = m_root.substr(0, m_root.size() - 1);
    if (error == EIO || error == ENODEV || error == ENXIO || error == ENOENT || error == EROFS) {
        if (!Stat(root, st) || !S_ISDIR(st.st_mode) || error != ENOENT)
            return VQCopyResult::kGone;
    }
    return VQCopyResult::kFailed;
}

// Remembers the last folder it made, so a run of files in one folder checks the root and creates
// directories only once. Callers clear this memory after any failure, so the next file checks
// again.
bool CVQFileCopier::MakeFolders(const std::string& folder) {
    if (folder == m_madeFolder)
        return true;
    // A removed card leaves its mount point behind: never make the destination itself again.
    struct stat st {};
    // The ENOENT set here reaches Failure, which finds the root missing and reports kGone.
    if (!Stat(m_root, st) || !S_ISDIR(st.st_mode)) {
        errno = ENOENT;
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        errno = ec.value();
        return false;
    }
    m_madeFolder = folder;
    return true;
}

VQCopyResult CVQFileCopier::Copy(const std::string& source, const std::string& target, bool force) {
    if (!Inside(target))
        return VQCopyResult::kOutside;
    if (!force && !NeedsCopying(source, target))
        return VQCopyResult::kUnchanged;
    const std::string folder = fs::path(target).parent_path().string();
    // On failure errno holds the reason; a 0 is turned into EIO so that Failure never receives 0.
    if (!MakeFolders(folder)) {
        m_madeFolder.clear();
        return Failure(errno ? errno : EIO);
    }
    // A source that cannot be opened is a failure of this file only, never a full or removed
    // destination.
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return VQCopyResult::kFailed;
    struct stat s {};
    ::fstat(from, &s);
    // A link planted in the destination is replaced, never followed.
    ::unlink(target.c_str());
    const int to =
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (to < 0) {
        const int error = errno;
        ::close(from);
        m_madeFolder.clear();
        return Failure(error);
    }
    // The copy gets the source's times so that NeedsCopying on a later export finds equal times
    // and skips it.
    int error = CopyBytes(from, to, s.st_size);
    const timespec times[2] = {s.st_atim, s.st_mtim};
    if (error == 0 && ::futimens(to, times) != 0)
        error = errno;
    // An error from close is kept only when everything before it succeeded.
    if (::close(to) != 0 && error == 0)
        error = errno;
    ::close(from);
    // The target is removed on error so that no partial file is left.
    if (error != 0) {
        ::unlink(target.c_str());
        m_madeFolder.clear();
        return Failure(error);
    }
    return VQCopyResult::kCopied;
}
