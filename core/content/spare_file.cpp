// Rewriting pages through a recycled spare file and RENAME_EXCHANGE.
#include "core/content/spare_file.h"

#include "core/address/contained_dir.h"
#include "core/content/fresh_page_writer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ".vq:spare-PID-XXXXXX": the process that made it, and a random ending.
constexpr std::string_view kPrefix = ".vq:spare-";

// The process a spare's name names; 0 when the name is not a spare's.
pid_t SpareOwner(std::string_view name) {
    return name.starts_with(kPrefix) ? vq::TemporaryFileOwner(name) : 0;
}

// Errors of an exchange that the file system (or a mount point between the two names) cannot
// make, as opposed to a page that went away meanwhile.
bool CannotExchange(int error) {
    return error == EINVAL || error == ENOSYS || error == EXDEV || error == EPERM ||
           error == EOPNOTSUPP;
}

} // namespace

CVQSpareFile::~CVQSpareFile() {
    Remove();
}

void CVQSpareFile::Remove() {
    if (m_fd >= 0) {
        ::unlinkat(m_dir, m_name.c_str(), 0);
        ::close(m_fd);
    }
    if (m_dir >= 0)
        ::close(m_dir);
    m_fd = m_dir = -1;
    m_size = -1;
    m_mode = kUnknownMode;
    m_folder.clear();
    m_name.clear();
}

bool CVQSpareFile::IsSpareName(std::string_view name) {
    return SpareOwner(name) != 0;
}

void CVQSpareFile::RemoveLeftOver(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = SpareOwner(entry->d_name);
        if (owner == 0 || !vq::IsProcessGone(owner))
            continue;
        struct stat status {};
        if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

bool CVQSpareFile::Make(const std::string& folder) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    Remove();
    m_dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_dir < 0)
        return false;
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string stem = std::string(kPrefix) + std::to_string(::getpid()) + '-';
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_name = stem;
        for (int i = 0; i < 6; ++i)
            m_name += kLetters[random() % (sizeof kLetters - 1)];
        m_fd = ::openat(m_dir, m_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        Remove();
        return false;
    }
    m_folder = folder;
    m_size = 0;
    m_mode = kUnknownMode; // as the process's umask left it
    return true;
}

bool CVQSpareFile::Fill(std::string_view text, const struct stat& status) {
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    const mode_t mode = status.st_mode & 07777;
    // What the spare's length and permissions already are costs no call.
    const bool ok = vq::WriteOver(m_fd, text, m_size) &&
                    (m_mode == mode || ::fchmod(m_fd, mode) == 0) && ::futimens(m_fd, times) == 0;
    m_size = -1; // given to the page, or unknown after a failure
    m_mode = kUnknownMode;
    return ok;
}

void CVQSpareFile::TakeOldFile(int page, const struct stat& status, bool writable) {
    ::close(m_fd); // the page's new file: it keeps its name
    m_fd = -1;
    // Another name of the old file (a backup's hard link) keeps its text; a file that cannot be
    // written is no spare.
    if (writable && status.st_nlink == 1) {
        m_fd = page;
        m_size = status.st_size;
        m_mode = status.st_mode & 07777;
        return;
    }
    ::unlinkat(m_dir, m_name.c_str(), 0);
    ::close(page);
}

CVQSpareFile::VQPage CVQSpareFile::OpenPage(const CVQContainedDir& dir) {
    VQPage page;
    if (!dir.IsOpen())
        return page;
    // Not blocking: a pipe planted under the page's name must not hold the pass.
    page.fd = dir.OpenFile(O_RDWR | O_NONBLOCK);
    if (page.fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY)) {
        page.writable = false;
        page.fd = dir.OpenFile(O_RDONLY | O_NONBLOCK);
    }
    if (page.fd >= 0 && (::fstat(page.fd, &page.status) != 0 || !S_ISREG(page.status.st_mode))) {
        ::close(page.fd);
        page.fd = -1;
    }
    return page;
}

CVQSpareFile::VQReplaced CVQSpareFile::Replace(const std::string& folder,
                                               const CVQContainedDir& dir, std::string_view text) {
    if (!dir.IsOpen())
        return VQReplaced::kFailed;
    if (folder == m_refusingFolder)
        return VQReplaced::kUnavailable;
    const VQPage page = OpenPage(dir);
    if (page.fd < 0)
        return VQReplaced::kFailed;
    return Replace(folder, dir, page, text);
}

CVQSpareFile::VQReplaced CVQSpareFile::Replace(const std::string& folder,
                                               const CVQContainedDir& dir, const VQPage& opened,
                                               std::string_view text) {
    const int page = opened.fd;
    const struct stat& status = opened.status;
    if (folder == m_refusingFolder) {
        ::close(page);
        return VQReplaced::kUnavailable;
    }
    if ((m_fd < 0 || m_folder != folder) && !Make(folder)) {
        m_refusingFolder = folder;
        ::close(page);
        return VQReplaced::kUnavailable;
    }
    if (!Fill(text, status)) {
        ::close(page);
        return VQReplaced::kFailed;
    }
    if (::renameat2(m_dir, m_name.c_str(), dir.Fd(), dir.Name().c_str(), RENAME_EXCHANGE) != 0) {
        const int error = errno;
        ::close(page);
        // A spare removed by someone else is made again for the next page.
        Remove();
        if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
            m_refusingFolder = folder;
        return CannotExchange(error) || error == ENOENT ? VQReplaced::kUnavailable
                                                        : VQReplaced::kFailed;
    }
    TakeOldFile(page, status, opened.writable);
    return VQReplaced::kDone;
}
