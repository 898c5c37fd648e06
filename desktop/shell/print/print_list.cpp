// The pages and lines a print takes from the contents tree.
#include "desktop/shell/print/print_list.h"

#include "desktop/project/doc.h"

#include <filesystem>
#include <mutex>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// Counts the node's ancestors, so the root is 0 and its children are 1.
int Depth(const CVQDocNode& node) {
    int depth = 0;
    for (const CVQDocNode* up = node.parent.load(); up; up = up->parent.load())
        ++depth;
    return depth;
}

// A stored page is an HTML node that is downloaded or to check and has a local path.
bool IsStoredPage(const CVQDocNode& node) {
    const int status = node.status;
    return node.IsHtml() && (status == kStatusDownloaded || status == kStatusToCheck) &&
           !node.LocalPath().empty();
}

} // namespace

namespace vq {

// The pre-order walk gives the contents tree's order; the tree lock is held only while the paths
// are copied.
std::vector<std::string> StoredPages(CVQDoc& doc, std::string_view folder) {
    std::vector<std::string> candidates;
    {
        std::lock_guard lock(doc.TreeLock()); // the nodes' texts
        doc.Tree().WalkPreOrder(nullptr, [&](CVQDocNode& node) {
            if (IsStoredPage(node))
                candidates.emplace_back(node.LocalPath());
            return true;
        });
    }
    // The file system is asked with the tree free.
    const fs::path inFolder = folder.empty() ? fs::path() : fs::path(folder).lexically_normal();
    std::vector<std::string> pages;
    std::unordered_set<std::string> seen;
    for (std::string& path : candidates) {
        std::error_code ec;
        // The normalized parent is compared with the normalized folder, so "/p/site/./a.html"
        // matches "/p/site"; files in subfolders do not.
        if (!inFolder.empty() && fs::path(path).lexically_normal().parent_path() != inFolder)
            continue;
        // Paths that are not regular files, or whose check failed, are skipped; a repeated path is
        // kept once, at its first place.
        if (fs::is_regular_file(path, ec) && seen.insert(path).second)
            pages.push_back(std::move(path));
    }
    return pages;
}

std::vector<CVQTreeLine> TreeLines(CVQDoc& doc) {
    std::vector<CVQTreeLine> lines;
    std::lock_guard lock(doc.TreeLock());
    lines.reserve(doc.Tree().NodeCount());
    doc.Tree().WalkPreOrder(nullptr, [&lines](CVQDocNode& node) {
        // The root line gets no status; every other line has depth, title, address and status, all
        // read under the tree lock.
        const bool root = node.kind == kNodeRoot;
        lines.push_back({Depth(node), std::string(node.Title()), std::string(node.Address()),
                         root ? std::string() : StatusText(node)});
        return true;
    });
    return lines;
}

} // namespace vq
