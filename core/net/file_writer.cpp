// POSIX file writing, so that every failure keeps its errno.
#include "core/net/file_writer.h"

#include "core/address/contained_dir.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Maps the errno of a failed open to the client's codes. Any errno not listed, such as ENOSPC,
// becomes kErrCannotSave.
int OpenErrorCode(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP: // a link planted where the file belongs
        return kErrAccessDenied;
    case ETXTBSY:
    case EBUSY:
        return kErrSharingViolation;
    default:
        return kErrCannotSave;
    }
}

} // namespace

// A temporary file still named here was never renamed by PutInPlace, so it is removed. The
// directory then goes back to the kept store for the next file of the folder.
CVQFileWriter::~CVQFileWriter() {
    Close();
    if (m_dir && !m_temporary.empty())
        m_dir->RemoveEntry(m_temporary);
    GiveBackDirectory();
}

// Without a kept store the directory is simply dropped, and m_dir is empty afterwards either way.
void CVQFileWriter::GiveBackDirectory() {
    if (m_kept && m_dir)
        m_kept->Keep(std::move(m_dir));
    m_dir.reset();
}

// Opens path directly, not through a reached directory. m_openedBelow is cleared, so
// SetModificationTime has nothing to work on afterwards.
std::optional<int> CVQFileWriter::Open(const std::string& path, bool keepContents) {
    Close();
    m_openedBelow = false;
    m_failedPath = path;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (keepContents ? 0 : O_TRUNC);
    return Opened(::open(path.c_str(), flags, 0666), keepContents);
}

std::optional<int> CVQFileWriter::ReachAndOpen(const std::string& folder, const std::string& path,
                                               int flags, int& fd) {
    if (const std::optional<int> error = Reach(folder, path))
        return error;
    // Only a directory lent by the kept store is walked again on ENOENT, and only once.
    fd = m_dir->OpenFile(flags);
    // Nothing is made in a directory that was removed: the path is walked again.
    if (fd < 0 && errno == ENOENT && m_dirWasKept) {
        if (const std::optional<int> error = Reach(folder, path, true))
            return error;
        fd = m_dir->OpenFile(flags);
    }
    m_openedBelow = true;
    return std::nullopt;
}

std::optional<int> CVQFileWriter::OpenBelow(const std::string& folder, const std::string& path,
                                            bool keepContents) {
    int fd = -1;
    if (const std::optional<int> error =
            ReachAndOpen(folder, path, O_WRONLY | O_CREAT | (keepContents ? 0 : O_TRUNC), fd))
        return error;
    return Opened(fd, keepContents);
}

std::optional<int> CVQFileWriter::OpenTemporaryBelow(const std::string& folder,
                                                     const std::string& path) {
    if (const std::optional<int> error = Reach(folder, path))
        return error;
    return Opened(m_dir->CreateTemporary(m_temporary), false);
}

std::optional<int> CVQFileWriter::OpenReplacingBelow(const std::string& folder,
                                                     const std::string& path) {
    int fd = -1;
    if (const std::optional<int> error =
            ReachAndOpen(folder, path, O_WRONLY | O_CREAT | O_EXCL, fd))
        return error;
    // With O_EXCL, an entry that already exists fails with EEXIST. Any other result, a new file or
    // a different error, goes straight to Opened. For example, with no stored file fd is at least
    // 0, the file is written in place and m_temporary stays empty.
    if (fd >= 0 || errno != EEXIST)
        return Opened(fd, false);
    struct stat info {};
    // A stored entry that cannot be examined, or is not a regular file, gets no temporary file.
    // The result of opening it directly goes to Opened.
    if (::fstatat(m_dir->Fd(), m_dir->Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode))
        return Opened(m_dir->OpenFile(O_WRONLY | O_TRUNC), false); // the error it was before
    const std::optional<int> error = Opened(m_dir->CreateTemporary(m_temporary), false);
    // Whatever name CreateTemporary left is cleared, so WritesTemporary reads false and no later
    // cleanup removes an entry by that name.
    if (error)
        m_temporary.clear();
    return error;
}

// With no temporary file, only the close happens, and bytes already written to the named file
// stay.
void CVQFileWriter::Discard() {
    Close();
    if (m_dir && !m_temporary.empty())
        m_dir->RemoveEntry(m_temporary);
    m_temporary.clear();
}

bool CVQFileWriter::PutInPlace(bool durable) {
    // A failed sync counts like a failed close. The temporary is removed and the stored file keeps
    // its bytes rather than being replaced by one that may not be on the disk.
    const bool synced = !durable || (m_fd >= 0 && ::fdatasync(m_fd) == 0);
    const bool closed = Close() && synced;
    // With no temporary file there is nothing to rename, and the result is false even though the
    // file was closed.
    if (!m_dir || m_temporary.empty())
        return false;
    if (!closed || !m_dir->RenameOver(m_temporary)) {
        m_dir->RemoveEntry(m_temporary);
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    return true;
}

// The directory that holds path, reached from folder.
std::optional<int> CVQFileWriter::Reach(const std::string& folder, const std::string& path,
                                        bool anew) {
    // What the writer held before is closed, and its temporary removed, before m_dir is replaced,
    // since that name only means something in the old directory.
    Close();
    if (m_dir && !m_temporary.empty())
        m_dir->RemoveEntry(m_temporary);
    m_temporary.clear();
    m_openedBelow = false;
    m_failedPath = path;
    m_dirWasKept = false;
    if (anew || !m_kept) {
        m_dir = std::make_unique<CVQContainedDir>(folder, path, true);
    } else {
        GiveBackDirectory();
        m_dir = m_kept->Lend(folder, path, true, m_dirWasKept);
    }
    if (m_dir->IsOpen())
        return std::nullopt;
    // ELOOP (a link on the way) or EACCES gives kErrAccessDenied. Any other error, for example
    // ENOSPC while making a directory, gives kErrCannotCreateDirectory. FailedPath then names the
    // directory from FailedDirectory.
    const int error = m_dir->Error();
    m_failedPath = m_dir->FailedDirectory();
    return error == ELOOP || error == EACCES ? kErrAccessDenied : kErrCannotCreateDirectory;
}

// Every open ends here: m_fd takes fd even when it is -1, and the errno of the failed call is
// mapped.
std::optional<int> CVQFileWriter::Opened(int fd, bool keepContents) {
    m_fd = fd;
    m_diskFull = false;
    m_initialLength = 0;
    if (m_fd < 0)
        return OpenErrorCode(errno);
    if (keepContents) {
        // Writes then follow the stored bytes. For example, a 4096-byte partial file gives
        // InitialLength 4096, and the next byte lands at offset 4096. A failed seek closes the
        // file, so nothing is written at offset 0.
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        if (end < 0) {
            Close();
            return kErrCannotSave;
        }
        m_initialLength = static_cast<std::uint64_t>(end);
    }
    return std::nullopt;
}

// ::write may take fewer bytes than asked. If 8192 bytes are offered and 3000 are taken, the loop
// goes on with the other 5192. EINTR is retried, and a return of 0 fails with DiskFull false.
bool CVQFileWriter::Write(const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(m_fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_diskFull = written < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG);
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// m_fd is -1 afterwards even when close fails, so a second Close returns true.
bool CVQFileWriter::Close() {
    if (m_fd < 0)
        return true;
    const bool ok = ::close(m_fd) == 0;
    m_fd = -1;
    return ok;
}

// UTIME_OMIT leaves the access time alone. Once the file is closed, the directory entry is set
// instead, without walking the path again.
bool CVQFileWriter::SetModificationTime(std::int64_t seconds) const {
    if (!m_openedBelow || !m_dir)
        return false;
    if (m_fd < 0)
        return m_dir->SetModificationTime(seconds);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    return ::futimens(m_fd, times) == 0;
}

// The seek back to 0 is needed because ftruncate alone leaves the position at the old end, and the
// next write would leave a hole of zeros before it.
bool CVQFileWriter::Empty() {
    return m_fd >= 0 && ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0;
}

namespace vq {

std::optional<std::int64_t> FileModificationTime(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

std::optional<std::uint64_t> FileLength(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<CVQStoredFileFacts> StoredFileFacts(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // wholeSecond is true only when the nanosecond part of the time is 0, the mark that
    // IsStoredWhole reads.
    return CVQStoredFileFacts{static_cast<std::uint64_t>(info.st_size),
                              static_cast<std::int64_t>(info.st_mtim.tv_sec),
                              info.st_mtim.tv_nsec == 0};
}

// A time with a fraction is never whole. With a whole second, a rewritable file passes at any
// length. Otherwise knownSize 5000 needs length 5000 (4999 fails), while knownSize 0 passes.
bool IsStoredWhole(const CVQStoredFileFacts& stored, std::uint64_t knownSize, bool rewritable) {
    if (!stored.wholeSecond)
        return false;
    return rewritable || knownSize == 0 || stored.length == knownSize;
}

bool SetFileModificationTime(const std::string& path, std::int64_t seconds) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace vq
