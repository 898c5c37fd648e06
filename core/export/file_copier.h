// Copies the files of an export into a destination folder: only inside it, only what changed,
// and telling a full or removed destination apart from a file that failed alone.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

enum class VQCopyResult {
    kCopied,
    kUnchanged, // the target already matches the source
    kNoSource,  // the source is not there or not a regular file: nothing to copy
    kFailed,    // this file could not be copied; the next one may be
    kFull,      // no space left on the destination
    kGone,      // the destination is no longer there (a device or card removed)
    kOutside,   // the target would lie outside the destination; nothing was written
};

class CVQFileCopier {
public:
    // root: the destination folder; every target must lie below it.
    explicit CVQFileCopier(std::string root);

    // A target needs copying when it does not exist, its size differs from the source's, or
    // the two last-write times differ by more than one second.
    static bool NeedsCopying(const std::string& source, const std::string& target);

    // Copies source to target (creating its folders) when it needs copying or force is set.
    // The target gets the source's times, so that the next export recognises it; a copy that
    // fails part way leaves no partial target.
    VQCopyResult Copy(const std::string& source, const std::string& target, bool force = false);

    // As Copy, with data (a shrunk page or picture) as the target's contents and the times of
    // the file timesOf, so that the next export compares the target with data's size.
    VQCopyResult CopyData(std::string_view data, const std::string& timesOf,
                          const std::string& target, bool force = false);

    // Gives path the last-access and last-write times of source.
    static bool CopyTimes(const std::string& source, const std::string& path);

    // Whether target lies below the destination folder.
    bool Inside(const std::string& target) const;
    const std::string& Root() const { return m_root; }

private:
    VQCopyResult Failure(int error) const;
    int Create(const std::string& target, bool exists);
    bool MakeFolders(const std::string& folder);
    VQCopyResult Finish(int to, int error, const struct stat& source, const std::string& target);

    std::string m_root; // ends in "/"
};

namespace vq {

// path as an absolute path without "." or ".." segments and doubled slashes; a path that is
// one already comes back as it is, without the cost of taking it apart.
std::string NormalPath(const std::string& path);

// Creates folder and its missing parents; within, when given, must be there already (the
// mounted card or device: its mount point is never made on the disk below it). Empty when
// folder is a directory afterwards, else a line that names the folder and the system's reason.
std::string MakeFolder(const std::string& folder, const std::string& within = {});

} // namespace vq
