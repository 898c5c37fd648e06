/*
 * Maps a handheld's device paths onto a local folder. Find takes the root from an option or else
 * the environment, and the constructor trims the root's trailing slashes. LocalPath joins each
 * path segment to that root, and DocumentsFolder builds on it. StorageCards lists the root's
 * marked subfolders.
 */
#include "platform/device_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Trailing slashes are trimmed, but a lone "/" is kept, so "/dev//" becomes "/dev".
CVQDeviceFolder::CVQDeviceFolder(std::string root) : m_root(std::move(root)) {
    while (m_root.size() > 1 && m_root.back() == '/')
        m_root.pop_back();
}

std::optional<CVQDeviceFolder> CVQDeviceFolder::Find(std::string_view deviceRootOption) {
    if (!deviceRootOption.empty())
        return CVQDeviceFolder(std::string(deviceRootOption));
    const char* fromEnvironment = std::getenv(std::string(kEnvironment).c_str());
    if (fromEnvironment && *fromEnvironment)
        return CVQDeviceFolder(fromEnvironment);
    return std::nullopt;
}

std::string CVQDeviceFolder::LocalPath(std::string_view devicePath) const {
    std::string path = m_root;
    while (!devicePath.empty()) {
        const std::size_t end = devicePath.find_first_of("\\/");
        const std::string_view segment = devicePath.substr(0, end);
        // Empty, "." and ".." segments are skipped, so "\a\..\b" under root "/r" gives "/r/a/b".
        if (!segment.empty() && segment != "." && segment != "..") {
            if (path.empty() || path.back() != '/')
                path += '/';
            path += segment;
        }
        devicePath =
            end == std::string_view::npos ? std::string_view() : devicePath.substr(end + 1);
    }
    return path;
}

std::vector<std::string> CVQDeviceFolder::StorageCards() const {
    std::vector<std::string> cards;
    std::error_code ec;
    // An error opening or stepping through the folder ends the listing with the cards found so
    // far. Entries whose type cannot be read are skipped.
    for (fs::directory_iterator it(m_root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        if (fs::is_regular_file(it->path() / kCardMarker, typeError))
            cards.push_back(it->path().filename().string());
    }
    std::sort(cards.begin(), cards.end());
    return cards;
}

std::string CVQDeviceFolder::DocumentsFolder(std::string_view cardName) const {
    if (cardName.empty())
        return LocalPath("\\My Documents");
    return LocalPath('\\' + std::string(cardName) + "\\My Documents");
}
