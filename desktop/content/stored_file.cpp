// Replacing a stored file through a temporary file beside it.
#include "desktop/content/stored_file.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The directory part of path, for the temporary file beside it.
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

namespace vq {

bool ReplaceStoredFile(const std::string& path,
                       const std::function<bool(const std::string& tempPath)>& writeTemp) {
    struct stat status {};
    const bool haveStatus = ::stat(path.c_str(), &status) == 0;
    std::string temp = DirectoryOf(path) + "/.vqXXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    if (haveStatus)
        ::fchmod(fd, status.st_mode & 07777);
    ::close(fd);
    if (!writeTemp(temp) || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    if (haveStatus) {
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    return true;
}

} // namespace vq
