// Finds the data folder from where the running program lies, so that an installed program, a
// relocated installation and a program run from the build tree each find their own copy.
#include "core/resources/data_folder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The folder of the running executable; empty when the system does not tell it.
std::string ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

} // namespace

namespace vq {

std::string DataFolder(std::string_view executableFolder, std::string_view buildFolder,
                       std::string_view installedFolder) {
    if (!executableFolder.empty()) {
        const fs::path beside =
            (fs::path(executableFolder) / ".." / "share" / "velloquin").lexically_normal();
        if (IsFolder(beside))
            return WithoutTrailingSlashes(beside.string());
    }
    if (!buildFolder.empty() && IsFolder(fs::path(buildFolder)))
        return WithoutTrailingSlashes(std::string(buildFolder));
    return WithoutTrailingSlashes(std::string(installedFolder));
}

std::string DataFolder() {
    return DataFolder(ExecutableFolder(), VQ_BUILD_DATA_DIR, VQ_INSTALLED_DATA_DIR);
}

std::string HelpFolder() {
    return DataFolder() + "/help";
}

} // namespace vq
