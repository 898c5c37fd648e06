// Writing a page's converted text over the file the download just stored.
#include "core/content/fresh_page_writer.h"

#include "core/address/kept_directory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vq {

bool WriteOver(int fd, std::string_view text, off_t oldLength) {
    const auto length = static_cast<off_t>(text.size());
    for (off_t offset = 0; !text.empty();) {
        const ssize_t n = ::pwrite(fd, text.data(), text.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return (oldLength >= 0 && length >= oldLength) || ::ftruncate(fd, length) == 0;
}

bool OverwriteFreshPage(const std::string& folder, const std::string& path, std::string_view stored,
                        std::string_view text, CVQKeptDirectory* kept) {
    bool wasKept = false;
    std::unique_ptr<CVQContainedDir> dir =
        kept ? kept->Lend(folder, path, false, wasKept)
             : std::make_unique<CVQContainedDir>(folder, path, false);
    // Not blocking: a pipe planted under the page's name must not hold the worker.
    const int fd = dir->IsOpen() ? dir->OpenFile(O_WRONLY | O_NONBLOCK) : -1;
    if (kept)
        kept->Keep(std::move(dir));
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    bool ok = WriteOver(fd, text, status.st_size);
    if (!ok) // a full disk midway: the text the download stored goes back (its blocks are there)
        WriteOver(fd, stored);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ok = ::futimens(fd, times) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

} // namespace vq
