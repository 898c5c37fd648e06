// Reading a converted link back as a local path.
#include "core/address/stored_link.h"

#include "core/address/address.h"
#include "core/address/text_util.h"

#include <vector>

namespace vq {

std::optional<std::string> StoredLinkTarget(std::string_view link, std::string_view linkedFrom) {
    // The fragment is cut before blanks are trimmed, so "#top" alone leaves an empty link.
    link = TrimBlanks(link.substr(0, link.find('#')));
    // A converted link writes "?" and ":" percent-encoded; a raw one names the server's file.
    if (link.empty() || IsSlash(link.front()) || link.find_first_of("?:\\") != link.npos ||
        HasProtocol(link))
        return std::nullopt;
    const std::size_t slash = linkedFrom.rfind('/');
    // Only the directory part of linkedFrom is used, so it must be absolute and contain a slash.
    if (linkedFrom.empty() || linkedFrom.front() != '/' || slash == linkedFrom.npos)
        return std::nullopt;

    std::vector<std::string> segments;
    const auto push = [&segments](std::string_view part) {
        // Empty parts come from doubled or leading slashes and are skipped like ".".
        if (part.empty() || part == ".")
            return true;
        if (part != "..") {
            segments.emplace_back(part);
            return true;
        }
        // A ".." with nothing left to pop climbs above the root, and the whole link is rejected.
        if (segments.empty())
            return false;
        segments.pop_back();
        return true;
    };
    const auto split = [&push](std::string_view text) {
        std::size_t start = 0;
        // Using "<=" splits off a last, possibly empty, part after a final slash.
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('/', start), text.size());
            if (!push(text.substr(start, end - start)))
                return false;
            start = end + 1;
        }
        return true;
    };
    // Decoding comes before splitting, so an encoded slash separates segments too.
    const std::string decoded = PercentDecoded(link);
    // The page's directory is pushed first so the link's ".." can climb into it. A trailing "/"
    // names a directory, not a file. For example, "/s/a/b.htm" with "../c%20d.htm" gives "/s/c
    // d.htm".
    if (!split(linkedFrom.substr(0, slash)) || !split(decoded) || segments.empty() ||
        decoded.back() == '/')
        return std::nullopt;
    std::string path;
    for (const std::string& segment : segments)
        path.append("/").append(segment);
    return path;
}

} // namespace vq
