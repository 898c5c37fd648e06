// The files a project has stored, as the ZIP export and the privacy encryption pack them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CVQDoc;

namespace vq {

// The local path of every node that has one, in pre-order from the root (taken under the tree
// lock, which is released before the caller touches a file).
std::vector<std::string> StoredFilePaths(CVQDoc& doc);

// The folder below which a folder or ZIP export keeps the stored files' places: the project
// file's folder when it holds every file and the project file is copied too (the copied
// project finds its files beside it), else the save directory in use, so that the copied site
// starts at the target's top, or, for a file stored outside it, the deepest folder that holds both
// (no stored name leads out of the target). files: absolute paths as StoredFilePaths gives them.
std::string SiteBaseFolder(const CVQDoc& doc, const std::vector<std::string>& files,
                           bool withProjectFile);

// The download report and the logo beside it, when the report file exists.
std::vector<std::string> ReportFiles(const CVQDoc& doc);

// The deepest folder that holds every path (each absolute), ending in "/".
std::string CommonFolder(const std::vector<std::string>& paths);

// Whether path names a regular file (a symbolic link is not one).
bool IsRegularFile(const std::string& path);

// The size of the file at path; 0 when it cannot be read.
std::uintmax_t FileSize(const std::string& path);

// The whole file at path read into bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Flushes a renamed or removed name in path's folder to disk.
bool SyncParentDirectory(const std::string& path);

} // namespace vq
