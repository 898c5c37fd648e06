// The local file a transfer writes: created and emptied, kept for a resumed transfer, or
// written as a temporary file that takes its place at the end, with the reason of a failure in
// the client's error codes.
#pragma once

#include "core/address/contained_dir.h"
#include "core/address/kept_directory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The codes the client logs for local files.
enum VQFileError : int {
    kErrFileNotFound = -1,
    kErrNoFileName = -2,
    kErrNotDownloaded = -3,
    kErrUnknownException = -4,
    kErrSharingViolation = -5,
    kErrCannotSave = -6,
    kErrPathNotFound = -7,
    kErrAccessDenied = -8,
    kErrCannotCreateDirectory = -9,
};

class CVQFileWriter {
public:
    CVQFileWriter() = default;
    ~CVQFileWriter();
    CVQFileWriter(const CVQFileWriter&) = delete;
    CVQFileWriter& operator=(const CVQFileWriter&) = delete;

    // keepContents opens without emptying, positioned at the end. On failure returns the error
    // code: kErrPathNotFound (a directory is missing), kErrAccessDenied, kErrSharingViolation
    // (the file is busy) or kErrCannotSave.
    std::optional<int> Open(const std::string& path, bool keepContents);
    // OpenBelow reaches its directory through kept (one per worker, outliving the writer) and
    // hands it back there when the writer is done: the next file of the same folder needs no
    // walk.
    void KeepDirectoriesIn(CVQKeptDirectory* kept) { m_kept = kept; }
    // The same for a file of the copy below folder: every directory from folder down is
    // reached without following a symbolic link and made when missing, and the file itself is
    // never a link. A link on the way, or a path not below folder (an empty folder), is
    // kErrAccessDenied; a directory that cannot be made kErrCannotCreateDirectory. FailedPath
    // names the file or directory that failed.
    std::optional<int> OpenBelow(const std::string& folder, const std::string& path,
                                 bool keepContents);
    // A new temporary file beside path, reached as OpenBelow reaches it; PutInPlace closes it
    // and gives it path's name, and a writer that ends without that removes it.
    std::optional<int> OpenTemporaryBelow(const std::string& folder, const std::string& path);
    // OpenBelow for a whole new file that must not cost a stored one its bytes: a missing file
    // is made and written in place (a first copy needs nothing more), a regular file that is
    // there already is left as it is and a temporary file beside it is written instead, for
    // PutInPlace to give it the name once it is complete.
    std::optional<int> OpenReplacingBelow(const std::string& folder, const std::string& path);
    // Whether the last open writes a temporary file rather than the file itself.
    bool WritesTemporary() const { return !m_temporary.empty(); }
    // durable writes the temporary file out before it takes the name, so that a power cut
    // leaves the old file or the new one, never an empty or half one.
    bool PutInPlace(bool durable = false);
    // Closes and removes the temporary file; the file under the name stays as it was.
    void Discard();
    const std::string& FailedPath() const { return m_failedPath; }
    bool IsOpen() const { return m_fd >= 0; }
    // The length of the file when it was opened.
    std::uint64_t InitialLength() const { return m_initialLength; }

    // Writes all bytes; false on failure, with DiskFull telling why.
    bool Write(const char* data, std::size_t length);
    bool DiskFull() const { return m_diskFull; }

    // Closes the file; false when the last data could not be written out.
    bool Close();
    // Sets the modification time (seconds since 1970) of the file the last OpenBelow reached,
    // through the open file or its directory, without walking its path again; false when there
    // is none or it cannot be set.
    bool SetModificationTime(std::int64_t seconds) const;
    // Empties the file, so that a whole file sent in answer to a resumed request replaces the
    // partial one instead of following it.
    bool Empty();

private:
    // anew: the kept directory is not taken (it was removed since it was kept).
    std::optional<int> Reach(const std::string& folder, const std::string& path, bool anew = false);
    void GiveBackDirectory();
    // Reach, then the file opened there with flags: fd is -1 with errno set when that fails.
    std::optional<int> ReachAndOpen(const std::string& folder, const std::string& path, int flags,
                                    int& fd);
    std::optional<int> Opened(int fd, bool keepContents);

    int m_fd = -1;
    std::uint64_t m_initialLength = 0;
    bool m_diskFull = false;
    std::string m_failedPath;
    std::unique_ptr<CVQContainedDir> m_dir; // the directory reached by the last OpenBelow
    CVQKeptDirectory* m_kept = nullptr;
    bool m_dirWasKept = false;
    std::string m_temporary;    // the temporary file's name in it
    bool m_openedBelow = false; // the last open was OpenBelow's, the file m_dir's
};

// A stored file's length and modification time (seconds since 1970).
struct CVQStoredFileFacts {
    std::uint64_t length = 0;
    std::int64_t modified = 0;
    bool wholeSecond = true; // the time has no fraction of a second
};

namespace vq {

// The modification time of a file in seconds since 1970; none when it cannot be read.
std::optional<std::int64_t> FileModificationTime(const std::string& path);
// The file's length; none when it does not exist or is not a regular file.
std::optional<std::uint64_t> FileLength(const std::string& path);
// Both with one look at the disk; none when the file does not exist or is not a regular file.
std::optional<CVQStoredFileFacts> StoredFileFacts(const std::string& path);
// Whether a stored file stands for the whole file the contents tree recorded with knownSize
// (0: none). A complete transfer leaves its mark in the file's time: a whole second (the
// server's Last-Modified, or the second the transfer ended), which the conversion keeps when it
// rewrites a page; a file cut short while it was written in place, or written by another
// program, has the moment of its last write. A file the conversion never rewrites
// (!rewritable) has the recorded length too.
bool IsStoredWhole(const CVQStoredFileFacts& stored, std::uint64_t knownSize, bool rewritable);
// Never through a link at path itself.
bool SetFileModificationTime(const std::string& path, std::int64_t seconds);

} // namespace vq
