// The pages and lines a print takes from the contents tree.
#include "desktop/model/print_list.h"

#include "core/project/tree_queries.h"

#include <filesystem>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// A page counts when it is in group 1, is downloaded or to be checked, and has a local path.
bool IsStoredPage(const CVQNodeSnapshot& node) {
    const int status = node.status;
    return node.group == 1 && (status == kStatusDownloaded || status == kStatusToCheck) &&
           !node.localPath.empty();
}

} // namespace

namespace vq {

std::vector<std::string> StoredPages(CVQDoc& doc, std::string_view folder) {
    std::vector<std::string> candidates;
    // Starting at node 0 and always answering kInto visits the whole tree in pre-order; only the
    // paths are kept here.
    CVQTreeQueries(doc).Walk(0, true, [&](const CVQNodeSnapshot& node) {
        if (IsStoredPage(node))
            candidates.push_back(node.localPath);
        return VQWalkStep::kInto;
    });
    // The file system is asked with the tree free.
    const fs::path inFolder = folder.empty() ? fs::path() : fs::path(folder).lexically_normal();
    std::vector<std::string> pages;
    std::unordered_set<std::string> seen;
    for (std::string& path : candidates) {
        std::error_code ec;
        // The folder test is lexical, on normalized paths without resolving links, and only a page
        // directly in the folder matches, not one in a subfolder.
        if (!inFolder.empty() && fs::path(path).lexically_normal().parent_path() != inFolder)
            continue;
        // A path must be a regular file now to count; a repeat of the exact same path string is
        // dropped, keeping the first place.
        if (fs::is_regular_file(path, ec) && seen.insert(path).second)
            pages.push_back(std::move(path));
    }
    return pages;
}

// Every node becomes a line, the root too, whose status text is left empty.
std::vector<CVQTreeLine> TreeLines(CVQDoc& doc) {
    std::vector<CVQTreeLine> lines;
    CVQTreeQueries(doc).Walk(0, true, [&lines](const CVQNodeSnapshot& node) {
        const bool root = node.kind == kNodeRoot;
        lines.push_back({node.depth, node.title, node.address,
                         root ? std::string() : StatusText(node.status, node.reason)});
        return VQWalkStep::kInto;
    });
    return lines;
}

} // namespace vq
