// The stored files of a project, read from its tree.
#include "core/export/stored_files.h"

#include "core/export/file_copier.h"
#include "core/project/doc.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vq {

std::vector<std::string> StoredFilePaths(CVQDoc& doc) {
    std::vector<std::string> paths;
    // The lock covers only the walk; the paths are copies, so files are touched after it is
    // released.
    std::lock_guard lock(doc.TreeLock());
    doc.Tree().WalkPreOrder(nullptr, [&](CVQDocNode& node) {
        if (!node.LocalPath().empty())
            paths.emplace_back(node.LocalPath());
        return true;
    });
    return paths;
}

std::string SiteBaseFolder(const CVQDoc& doc, const std::vector<std::string>& files,
                           bool withProjectFile) {
    // A project file above its files names them by relative paths, which the copy keeps.
    if (withProjectFile && !doc.PathName().empty()) {
        const std::string projectFolder =
            fs::path(NormalPath(doc.PathName())).parent_path().string() + "/";
        const auto below = [&](const std::string& file) { return file.starts_with(projectFolder); };
        // With no files, all_of is true and the project folder is returned.
        if (std::all_of(files.begin(), files.end(), below))
            return projectFolder;
    }
    // A project file apart from its files: the site starts at the top, not under the folders
    // that lead from the file system's root to it.
    std::vector<std::string> all;
    all.reserve(files.size() + 1);
    const std::string saveDir = doc.SaveDirInUse();
    if (!saveDir.empty())
        all.push_back(NormalPath(saveDir) + "/.");
    all.insert(all.end(), files.begin(), files.end());
    // A file outside the save directory pulls the result up: "/s/." and "/t/x" give "/".
    return CommonFolder(all);
}

std::vector<std::string> ReportFiles(const CVQDoc& doc) {
    const std::string report = doc.ReportPath();
    if (!IsRegularFile(report))
        return {};
    const std::string logo =
        (fs::path(report).parent_path() / CVQDownloadReport::kLogoName).string();
    return {report, logo};
}

std::string CommonFolder(const std::vector<std::string>& paths) {
    if (paths.empty())
        return "/";
    // Starts from the first path's folder, then cuts to the prefix shared with each path and back
    // to its last slash, so a partial name never counts: "/a/bc/" and "/a/bd/x" share "/a/b", cut
    // to "/a/".
    std::string common = fs::path(paths.front()).parent_path().string() + "/";
    for (const std::string& path : paths) {
        std::size_t n = 0;
        const std::size_t limit = std::min(common.size(), path.size());
        while (n < limit && common[n] == path[n])
            ++n;
        common.resize(n);
        const std::size_t slash = common.rfind('/');
        common.resize(slash == std::string::npos ? 0 : slash + 1);
    }
    return common.empty() ? "/" : common;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    // lstat, not stat: a link to a regular file is refused.
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::uintmax_t FileSize(const std::string& path) {
    struct stat st {};
    // stat follows links, unlike IsRegularFile; a failure and an empty file both give 0.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    bytes.clear();
    // The size only presizes the buffer; the loop reads until read returns 0, so a file that
    // changed size is read to its actual end.
    if (ok)
        bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    while (ok) {
        if (have == bytes.size())
            bytes.resize(have + 4096); // the file grew: read on to its end
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        // EINTR retries the read; any other error makes ok false.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n >= 0;
        if (n <= 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Trims to the bytes read, on failure too.
    bytes.resize(have);
    return ok;
}

bool SyncParentDirectory(const std::string& path) {
    const std::string dir = fs::path(path).parent_path().string();
    // A bare file name has an empty parent, which means the current folder.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace vq
