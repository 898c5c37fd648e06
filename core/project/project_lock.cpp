// flock on a lock file that names its holder.
#include "core/project/project_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// AcquireAt makes at most this many attempts; each one lost to a holder that removed the file
// between open and flock costs one, and after the last the result is Failed with EAGAIN.
constexpr int kAttempts = 5;
constexpr std::size_t kHolderCommandMax = 200;

// Returns 0 when the file is empty or unreadable, and atoi also gives 0 for text without a number,
// so a holder that has not written its number yet reads as 0.
int ReadPid(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    return std::atoi(text);
}

// A holder that releases removes the file: a lock taken on a removed file locks nothing.
bool StillNamed(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void WritePid(int fd) {
    const std::string text = std::to_string(::getpid()) + "\n";
    // Truncating first leaves nothing of an earlier, longer content after the new number.
    if (::ftruncate(fd, 0) == 0) [[maybe_unused]]
        const ssize_t n = ::pwrite(fd, text.data(), text.size(), 0);
}

} // namespace

CVQProjectLock::~CVQProjectLock() {
    Release();
}

std::string CVQProjectLock::PathFor(const std::string& projectPath) {
    return projectPath + ":lock";
}

std::string CVQProjectLock::FallbackPathFor(const std::string& projectPath) {
    return projectPath + ".lock";
}

CVQProjectLock::VQResult CVQProjectLock::Acquire(const std::string& projectPath, int& holderPid,
                                                 std::string& error) {
    Release();
    holderPid = 0;
    int code = 0;
    VQResult result = AcquireAt(PathFor(projectPath), holderPid, code);
    // EINVAL from the ":lock" name is taken as a file system refusing ":", and only then is the
    // ".lock" name tried; Held and other failures are returned unchanged.
    if (result == VQResult::Failed && code == EINVAL)
        result = AcquireAt(FallbackPathFor(projectPath), holderPid, code);
    if (result == VQResult::Failed)
        error = std::strerror(code);
    return result;
}

CVQProjectLock::VQResult CVQProjectLock::AcquireAt(const std::string& path, int& holderPid,
                                                   int& code) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // O_NOFOLLOW makes open fail on a symbolic link at the lock path rather than lock the file
        // it points to.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            code = errno;
            return VQResult::Failed;
        }
        // LOCK_NB never waits: EWOULDBLOCK means another open of the file holds the lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            code = errno;
            holderPid = ReadPid(fd);
            ::close(fd);
            return code == EWOULDBLOCK ? VQResult::Held : VQResult::Failed;
        }
        // The previous holder unlinked this file after we opened it, so the lock guards nothing;
        // open the new file again.
        if (!StillNamed(fd, path)) {
            ::close(fd);
            continue;
        }
        WritePid(fd);
        m_fd = fd;
        m_path = path;
        return VQResult::Acquired;
    }
    code = EAGAIN;
    return VQResult::Failed;
}

std::string CVQProjectLock::HolderCommand(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string words;
    char c = 0;
    // Its arguments are the user's own; a long one is cut, a control character shown as "?".
    while (words.size() < kHolderCommandMax && in.get(c)) {
        if (c == '\0')
            c = ' ';
        words += static_cast<unsigned char>(c) < ' ' ? '?' : c;
    }
    while (!words.empty() && words.back() == ' ')
        words.pop_back();
    // The program's own folder says nothing to the user.
    const std::size_t end = words.find(' ');
    // Searching back from the first space strips only the program's folder, e.g. "/usr/bin/prog -x
    // /tmp/a" gives "prog -x /tmp/a"; with no space the whole text is searched.
    const std::size_t slash = words.rfind('/', end);
    if (slash != std::string::npos)
        words.erase(0, slash + 1);
    return words;
}

void CVQProjectLock::Release() {
    if (m_fd < 0)
        return;
    // Removed while still locked, so that nobody locks the file on its way out.
    ::unlink(m_path.c_str());
    ::close(m_fd);
    // Marking the lock as not held makes a second Release, or the destructor, do nothing.
    m_fd = -1;
    m_path.clear();
}
