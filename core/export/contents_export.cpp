// Turning the open project's tree into the contents file the handheld reads.
#include "core/export/contents_export.h"

#include "core/project/doc.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"

#include <filesystem>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

// "/a/b/../c" as "/a/c": a stored name never carries a ".." the reader would have to refuse.
std::string PlainPath(std::string_view path) {
    // An empty path stays empty without going through the filesystem.
    if (path.empty())
        return {};
    // If building or normalising the path throws, the text is kept as it came.
    try {
        return std::filesystem::path(path).lexically_normal().string();
    } catch (const std::exception&) {
        return std::string(path);
    }
}

} // namespace

namespace vq {

std::vector<CVQContentsSource> ContentsSources(const CVQDocTree& tree) {
    // The caller must hold the tree lock, as WriteContentsFile does.
    tree.Lock().AssertHeld();
    std::vector<CVQContentsSource> nodes;
    // Maps each visited node to its index, so parent and sibling links become indices into the
    // vector.
    std::unordered_map<const CVQDocNode*, int> position;
    tree.WalkPreOrder(nullptr, [&](CVQDocNode& node) {
        const int at = static_cast<int>(nodes.size());
        position.emplace(&node, at);
        CVQContentsSource& n = nodes.emplace_back();
        n.kind = node.kind;
        n.group = node.group;
        n.status = node.status.load();
        n.title = node.Title();
        n.url = node.Address();
        n.localPath = PlainPath(node.LocalPath());
        // Pre-order meets a node after its parent and its previous sibling.
        if (const auto p = position.find(node.parent.load()); p != position.end()) {
            n.parent = p->second;
            // Only the first child reaches an unset firstChild; later children are chained through
            // the nextSibling of their previous sibling. Example: root 0 with children A and B
            // gives root.firstChild 1 and A.nextSibling 2.
            if (nodes[static_cast<std::size_t>(p->second)].firstChild < 0)
                nodes[static_cast<std::size_t>(p->second)].firstChild = at;
        }
        if (const auto s = position.find(node.prev.load()); s != position.end())
            nodes[static_cast<std::size_t>(s->second)].nextSibling = at;
        return true;
    });
    return nodes;
}

std::string ContentsProjectName(std::string_view projectPath) {
    // Only "/" separates folders, and only the last extension is dropped: "/a/site.old.prj" gives
    // "site.old".
    const std::size_t slash = projectPath.rfind('/');
    std::string_view name =
        slash == std::string_view::npos ? projectPath : projectPath.substr(slash + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

CVQContentsExport ContentsExportOf(const CVQDoc& doc) {
    const std::shared_ptr<const CVQPrjSettings> settings = doc.Settings();
    CVQContentsExport how;
    // A project not yet saved takes its title, or the new-project text when it has none, made a
    // legal file name.
    how.projectName =
        doc.PathName().empty()
            ? vq::LegalFileName(settings->title.empty() ? VQText(IDS_NEW_PROJECT) : settings->title)
            : ContentsProjectName(doc.PathName());
    how.projectDir = settings->projectDir;
    how.fileTypeMask = settings->fileTypeMask;
    how.copyDir = doc.SaveDirInUse();
    return how;
}

bool WriteContentsFile(CVQDoc& doc, const std::string& path, const CVQContentsExport& how) {
    std::vector<CVQContentsSource> nodes;
    try {
        // The tree is copied under the lock, which is released before the file is written; running
        // out of memory while copying returns false with nothing logged.
        std::lock_guard lock(doc.TreeLock());
        nodes = ContentsSources(doc.Tree());
    } catch (const std::bad_alloc&) {
        return false;
    }
    switch (CVQContentsWriter().Write(path, nodes, how)) {
    case VQContentsWriteError::None:
        return true;
    case VQContentsWriteError::CannotCreate:
        // A file that cannot be created returns false without a log line; disk full and write
        // errors are logged.
        return false;
    case VQContentsWriteError::DiskFull:
        doc.Log().Text(VQText(IDS_DISK_FULL));
        return false;
    case VQContentsWriteError::WriteFailed:
        doc.Log().Text(VQFormat(IDS_ERROR_WRITING_FILE, path.c_str()));
        return false;
    }
    // Reached only by a value outside the listed errors.
    return false;
}

} // namespace vq
