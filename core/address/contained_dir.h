// The folder that holds a file of a copy, reached from the folder the user chose without
// following a symbolic link below it: a link planted inside a copy ("sub -> /elsewhere",
// "page.htm -> /elsewhere/x") never leads a write, a rename or a deletion out of that folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

class CVQContainedDir {
public:
    // Opens the directory that holds path, walking down from base one directory at a time with
    // links refused; base itself is taken as the user gave it. With create, missing directories
    // are made on the way. path must lie below base and hold no ".", ".." or empty segment.
    CVQContainedDir(std::string_view base, std::string_view path, bool create);
    ~CVQContainedDir();
    CVQContainedDir(const CVQContainedDir&) = delete;
    CVQContainedDir& operator=(const CVQContainedDir&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Why the walk failed: ELOOP for a link on the way, EACCES for a path outside base, or the
    // system's error of a missing or unmakeable directory.
    int Error() const { return m_error; }
    // The directory that failed to open or to be made (path itself when it is not below base).
    const std::string& FailedDirectory() const { return m_failedDir; }
    int Fd() const { return m_fd; }
    // The last segment of path.
    const std::string& Name() const { return m_name; }
    // Aims at another file of the same directory without a system call: true when path lies
    // directly in the directory this object walked to from base (Name is then path's last
    // segment); false leaves it as it was.
    bool Retarget(std::string_view base, std::string_view path);

    // Opens the file with flags, never through a link (ELOOP then); -1 with errno set.
    int OpenFile(int flags, mode_t mode = 0666) const;
    // Removes the file when it is a regular file; a link or anything else stays.
    bool RemoveFile() const;
    // Removes the file as a directory when it is an empty one.
    bool RemoveDirectory() const;
    // Sets the file's modification time (seconds since 1970), or moves it by delta seconds.
    bool SetModificationTime(long long seconds) const;
    bool MoveModificationTime(long long deltaSeconds) const;
    // Creates a new empty file for writing beside the file, a hidden name with a random ending
    // that goes to tempName; -1 with errno set. The name (".vq:part-PID-XXXXXX") holds a ":",
    // which no address maps to, and names the process, so that a temporary file a killed
    // program left is told from a site's file and from a running program's.
    int CreateTemporary(std::string& tempName) const;
    // Gives another entry of this directory (a temporary file) the file's name, replacing it.
    bool RenameOver(const std::string& from) const;
    // Removes another entry of this directory (a temporary file that is given up).
    void RemoveEntry(const std::string& name) const;

private:
    bool Walk(std::string_view base, std::string_view rel, bool create);
    bool Fail(int error, std::string dir);

    int m_fd = -1;
    int m_error = 0;
    std::string m_base; // as walked from, without trailing slashes
    std::string m_dir;  // the directories below it, each with its "/"
    std::string m_name;
    std::string m_failedDir;
};

namespace vq {

// The process that made a temporary file of the program, by its name ".vq:<kind>-PID-XXXXXX"
// (kind "part" for CVQContainedDir::CreateTemporary, "spare" for the conversion's spares); 0 when
// the name is none of these.
pid_t TemporaryFileOwner(std::string_view name);
// Whether no process with the id runs any more.
bool IsProcessGone(pid_t pid);

// Removes every temporary file of a program that is gone (TemporaryFileOwner) from folder and
// the directories below it, without following a link; the count removed.
std::size_t RemoveLeftOverTemporaries(const std::string& folder);

// Whether path lies below base with only plain segments in between (no ".", ".." or empty
// one), compared as text.
bool IsPlainlyBelow(std::string_view path, std::string_view base);

} // namespace vq
