// Copying export files with the kernel's copy, checking the destination on every failure. Each
// file costs as few system calls as a plain copy: the target is created at once (its folder made
// only when the creation says it is missing), and the source is opened before it is looked at.
#include "core/export/file_copier.h"

#include "core/resources/string_table.h"
#include "platform/card_readers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// 64 KiB, the size of the read buffer that the fallback copy keeps on the stack.
constexpr std::size_t kBlock = 1 << 16;
// O_EXCL with O_NOFOLLOW makes the open fail on any existing name, a link included, instead of
// writing through it; Create relies on that EEXIST.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

bool Stat(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0;
}

// Whether target already holds a copy of size bytes last written at time (within a second);
// exists tells whether there is anything of that name.
bool Matches(const timespec& time, off_t size, const std::string& target, bool& exists) {
    struct stat t {};
    // lstat, so a link at the target is never taken for a matching copy.
    exists = ::lstat(target.c_str(), &t) == 0;
    if (!exists || !S_ISREG(t.st_mode) || t.st_size != size)
        return false;
    // Only whole seconds are compared: a source at 100 s and a target at 101 s give -1 and match,
    // while 102 s does not.
    const long long difference = static_cast<long long>(time.tv_sec) - t.st_mtim.tv_sec;
    return difference <= 1 && difference >= -1;
}

int WriteAll(int to, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(to, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes ends with EIO rather than looping forever; after a short write,
        // the rest is written.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Kernel copy where the file systems allow it, plain reads and writes elsewhere. The error of
// the failing call, 0 on success.
int CopyBytes(int from, int to, off_t size) {
    off_t left = size;
    while (left > 0) {
        // Null offsets make copy_file_range advance both files' positions, so the read loop below
        // resumes where the kernel copy stopped.
        const ssize_t n =
            ::copy_file_range(from, nullptr, to, nullptr, static_cast<std::size_t>(left), 0);
        if (n > 0) {
            left -= n;
            continue;
        }
        if (n == 0)
            break; // the source shrank; the loop below reads what is left
        // These errors mean the kernel copy is not available for these files, not that the copy
        // failed.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;
        return errno;
    }
    char buffer[kBlock];
    // This always runs: after a kernel copy of size bytes it reads on to end of file, so bytes
    // added since fstat are copied too.
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (const int error = WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(got))))
            return error;
    }
}

} // namespace

namespace vq {

std::string NormalPath(const std::string& path) {
    // A path is plain only when it is absolute and no slash is followed by another slash, "." or
    // "..". "/a/./b" is not plain and becomes "/a/b"; a relative path is made absolute against the
    // working folder.
    bool plain = !path.empty() && path.front() == '/';
    for (std::size_t i = 0; plain && i < path.size(); ++i) {
        if (path[i] != '/')
            continue;
        const std::string_view rest = std::string_view(path).substr(i + 1);
        plain = !rest.starts_with('/') && rest != "." && rest != ".." && !rest.starts_with("./") &&
                !rest.starts_with("../");
    }
    if (plain)
        return path;
    std::error_code ec;
    return fs::absolute(path, ec).lexically_normal().string();
}

std::string MakeFolder(const std::string& folder, const std::string& within) {
    // The mount point is checked before anything is made, so a missing card is reported rather
    // than recreated as a folder on the disk below it.
    if (const int error = within.empty() ? 0 : CVQCardReaders::Unusable(within))
        return VQFormat(IDS_EXPORT_FOLDER_UNUSABLE, within.c_str(), std::strerror(error));
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A name that exists but is not a folder counts as a failure.
    if (!ec && !fs::is_directory(folder, ec))
        ec = std::make_error_code(std::errc::not_a_directory);
    if (!ec)
        return {};
    return VQFormat(IDS_EXPORT_FOLDER_NOT_MADE, folder.c_str(), ec.message().c_str());
}

} // namespace vq

CVQFileCopier::CVQFileCopier(std::string root)
    : m_root(fs::path(root).lexically_normal().string()) {
    if (m_root.empty() || m_root.back() != '/')
        m_root += '/';
}

bool CVQFileCopier::NeedsCopying(const std::string& source, const std::string& target) {
    struct stat s {};
    bool exists = false;
    // An unreadable source counts as needing a copy; Copy then reports why it cannot copy it.
    return !Stat(source, s) || !Matches(s.st_mtim, s.st_size, target, exists);
}

bool CVQFileCopier::CopyTimes(const std::string& source, const std::string& path) {
    struct stat s {};
    if (!Stat(source, s))
        return false;
    const timespec times[2] = {s.st_atim, s.st_mtim};
    // Flags 0 follows links: the times go to whatever path points to.
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool CVQFileCopier::Inside(const std::string& target) const {
    const std::string plain = vq::NormalPath(target);
    // Strictly longer, so the root itself is never a target.
    return plain.size() > m_root.size() && plain.compare(0, m_root.size(), m_root) == 0;
}

VQCopyResult CVQFileCopier::Failure(int error) const {
    // Space and quota errors give kFull whatever the file.
    if (error == ENOSPC || error == EFBIG || error == EDQUOT)
        return VQCopyResult::kFull;
    struct stat st {};
    const std::string root = m_root.substr(0, m_root.size() - 1);
    // Device errors mean the destination is gone. ENOENT alone means this only when the root is no
    // longer a folder; otherwise just this file failed.
    if (error == EIO || error == ENODEV || error == ENXIO || error == ENOENT || error == EROFS) {
        if (!Stat(root, st) || !S_ISDIR(st.st_mode) || error != ENOENT)
            return VQCopyResult::kGone;
    }
    return VQCopyResult::kFailed;
}

bool CVQFileCopier::MakeFolders(const std::string& folder) {
    // A removed card leaves its mount point behind: never make the destination itself again.
    struct stat st {};
    if (!Stat(m_root, st) || !S_ISDIR(st.st_mode)) {
        // errno is set because Create's caller reads it to classify the failure.
        errno = ENOENT;
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        errno = ec.value();
        return false;
    }
    return true;
}

// A new target file; a link or file planted under its name is replaced, never followed.
int CVQFileCopier::Create(const std::string& target, bool exists) {
    // exists comes from Matches. With force, Matches is skipped, so an existing target is found
    // only by the EEXIST below.
    if (exists)
        ::unlink(target.c_str());
    int to = ::open(target.c_str(), kCreateFlags, 0644);
    if (to < 0 && errno == EEXIST) {
        ::unlink(target.c_str());
        to = ::open(target.c_str(), kCreateFlags, 0644);
    }
    // ENOENT means a missing parent folder: it is made and the open is retried once.
    if (to < 0 && errno == ENOENT) {
        if (!MakeFolders(fs::path(target).parent_path().string()))
            return -1;
        to = ::open(target.c_str(), kCreateFlags, 0644);
    }
    return to;
}

VQCopyResult CVQFileCopier::Finish(int to, int error, const struct stat& source,
                                   const std::string& target) {
    const timespec times[2] = {source.st_atim, source.st_mtim};
    // The times are set on the open file before close, and a failing close counts as a failed
    // write.
    if (error == 0 && ::futimens(to, times) != 0)
        error = errno;
    if (::close(to) != 0 && error == 0)
        error = errno;
    if (error == 0)
        return VQCopyResult::kCopied;
    ::unlink(target.c_str());
    return Failure(error);
}

VQCopyResult CVQFileCopier::Copy(const std::string& source, const std::string& target, bool force) {
    // This is checked before the source is opened, so nothing is read or written for a target
    // outside the root.
    if (!Inside(target))
        return VQCopyResult::kOutside;
    const int from = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // ELOOP means a link at the source, refused by O_NOFOLLOW and treated as no source.
    if (from < 0)
        return errno == ENOENT || errno == ELOOP ? VQCopyResult::kNoSource : VQCopyResult::kFailed;
    struct stat s {};
    // fstat on the open descriptor checks the very file that will be read.
    if (::fstat(from, &s) != 0 || !S_ISREG(s.st_mode)) {
        ::close(from);
        return VQCopyResult::kNoSource;
    }
    bool exists = false;
    if (!force && Matches(s.st_mtim, s.st_size, target, exists)) {
        ::close(from);
        return VQCopyResult::kUnchanged;
    }
    const int to = Create(target, exists);
    if (to < 0) {
        // An unset errno would read as success, so it is reported as EIO.
        const int error = errno ? errno : EIO;
        ::close(from);
        return Failure(error);
    }
    const int error = CopyBytes(from, to, s.st_size);
    ::close(from);
    return Finish(to, error, s, target);
}

VQCopyResult CVQFileCopier::CopyData(std::string_view data, const std::string& timesOf,
                                     const std::string& target, bool force) {
    if (!Inside(target))
        return VQCopyResult::kOutside;
    struct stat s {};
    if (!Stat(timesOf, s))
        return VQCopyResult::kNoSource;
    bool exists = false;
    // The times come from timesOf, but the size compared is data's, since data's contents differ
    // from that file.
    if (!force && Matches(s.st_mtim, static_cast<off_t>(data.size()), target, exists))
        return VQCopyResult::kUnchanged;
    const int to = Create(target, exists);
    if (to < 0)
        return Failure(errno ? errno : EIO);
    return Finish(to, WriteAll(to, data), s, target);
}
