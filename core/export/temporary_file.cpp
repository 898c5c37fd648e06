// Temporary files of the export.
#include "core/export/temporary_file.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

CVQTemporaryFile::CVQTemporaryFile(const std::string& suffix) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec)
        return;
    std::string pattern = (folder / "vqXXXXXX").string() + suffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemps replaces the six X before the suffix and creates the file; the descriptor is closed
    // at once, and only the name is kept.
    const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return;
    ::close(fd);
    // On any failure m_path stays empty, so the destructor removes nothing.
    m_path = name.data();
}

CVQTemporaryFile::~CVQTemporaryFile() {
    if (!m_path.empty())
        ::unlink(m_path.c_str());
}
