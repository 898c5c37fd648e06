/*
 * Holds the loaded contents file and builds from its records, in pre-order, the tree of shown
 * items, which link parent and children by item index. TargetOf and MissingFileInfo resolve the
 * records' stored local paths against the contents file's folder. DeleteFiles sends the named
 * files to the trash, removes the empty project folders and then trashes the contents file.
 * NodeImages picks a record's tree images from its kind, group, download status and depth.
 */
#include "viewer/viewer_project.h"

#include "platform/trash.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kKindRoot = 1;
constexpr std::uint8_t kKindPage = 2;
constexpr std::uint8_t kStatusDownloaded = 2;

// True when path is folder or lies below it once symbolic links are resolved, so that a link
// inside the project cannot lead a deletion elsewhere.
bool IsInside(const fs::path& folder, const fs::path& path) {
    std::error_code ec;
    // weakly_canonical resolves links along the part of the path that exists, so a path not yet
    // present is still checked; a failure counts as outside.
    const fs::path real = fs::weakly_canonical(path, ec);
    if (ec)
        return false;
    // lexically_relative gives "." for the folder itself, which counts as inside, and an empty
    // path when none can be formed (a relative path against an absolute folder), which counts as
    // outside. folder must already be canonical for the comparison to hold.
    const fs::path relative = real.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// Removes the empty folders below and including folder, deepest first. A folder that still holds
// something stays, and so do the folders above it.
void RemoveEmptyFolders(const fs::path& folder) {
    std::error_code ec;
    // symlink_status keeps a link to a folder from being descended. An iteration error ends the
    // loop, and the remove below still runs.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (fs::is_directory(it->symlink_status(typeError)))
            RemoveEmptyFolders(it->path());
    }
    fs::remove(folder, ec); // fails, as it should, while the folder holds something
}

// A file to the desktop's trash (a card's own trash folder for a file on a card), from where a
// file manager puts it back; deleted only where no trash can be had.
void ToTrash(const CVQTrash& trash, const std::string& file) {
    std::error_code ec;
    // Only NoTrash leads to deletion; any other result leaves the file where it is.
    if (trash.MoveToTrash(file) == VQTrashResult::NoTrash)
        fs::remove(file, ec);
}

} // namespace

bool CVQViewerProject::Open(const std::string& path) {
    // Close runs first, so a failed Open leaves no project loaded rather than the previous one.
    Close();
    if (!m_file.Open(path))
        return false;
    m_loaded = true;
    BuildItems();
    return true;
}

void CVQViewerProject::Close() {
    m_loaded = false;
    m_file = CVQContentsFile();
    m_items.clear();
}

void CVQViewerProject::BuildItems() {
    const std::vector<CVQContentsRecord>& records = m_file.Records();
    // Maps each record index to its item index, -1 until the record is placed. A record whose
    // parent has not been placed yet therefore goes to the top level. For example, if record 2
    // became item 0, its child record 5 gets parent 0 and depth 1.
    std::vector<int> itemOfRecord(records.size(), -1);
    for (const int record : m_file.PreOrder()) {
        const int parentRecord = records[static_cast<std::size_t>(record)].parent;
        const int parent =
            parentRecord >= 0 ? itemOfRecord[static_cast<std::size_t>(parentRecord)] : -1;
        const int item = static_cast<int>(m_items.size());
        CVQContentsItem entry;
        entry.record = record;
        entry.parent = parent;
        if (parent >= 0) {
            entry.depth = m_items[static_cast<std::size_t>(parent)].depth + 1;
            m_items[static_cast<std::size_t>(parent)].children.push_back(item);
        }
        m_items.push_back(std::move(entry));
        itemOfRecord[static_cast<std::size_t>(record)] = item;
    }
}

std::string CVQViewerProject::Folder() const {
    return fs::path(m_file.Path()).parent_path().string();
}

VQNodeTarget CVQViewerProject::TargetOf(int record, std::string& localFile) const {
    localFile.clear();
    const std::vector<CVQContentsRecord>& records = m_file.Records();
    if (record < 0 || static_cast<std::size_t>(record) >= records.size())
        return VQNodeTarget::Nothing;
    // A root opens its first child; a root with no child opens nothing.
    if (records[static_cast<std::size_t>(record)].kind == kKindRoot) {
        record = records[static_cast<std::size_t>(record)].firstChild;
        if (record < 0)
            return VQNodeTarget::Nothing;
    }
    localFile = ResolveContentsPath(records[static_cast<std::size_t>(record)].localPath, Folder());
    return localFile.empty() ? VQNodeTarget::NoFile : VQNodeTarget::File;
}

CVQErrorPageInfo CVQViewerProject::MissingFileInfo(const std::string& localFile) const {
    CVQErrorPageInfo info;
    info.bits = kErrNotOnDevice;
    if (!m_loaded)
        return info;
    // Both sides are normalised lexically, so "a/./b.htm" matches "a/b.htm"; links are not
    // resolved.
    const fs::path wanted = fs::path(localFile).lexically_normal();
    for (const CVQContentsRecord& record : m_file.Records()) {
        const std::string stored = ResolveContentsPath(record.localPath, Folder());
        // The first record that names the file and has an online address wins. A matching record
        // without a URL is passed over, so a later record may still supply the address.
        if (stored.empty() || fs::path(stored).lexically_normal() != wanted || record.url.empty())
            continue;
        info.bits |= kErrOnline;
        info.onlineAddress = record.url;
        break;
    }
    return info;
}

void CVQViewerProject::DeleteFiles() const {
    const CVQTrash trash;
    std::error_code ec;
    // The folder is made canonical once so that IsInside compares resolved paths; if that fails,
    // nothing is deleted.
    const fs::path folder = fs::weakly_canonical(Folder(), ec);
    if (ec)
        return;
    for (const int record : m_file.PreOrder()) {
        const std::string file = ResolveContentsPath(
            m_file.Records()[static_cast<std::size_t>(record)].localPath, folder.string());
        // A file whose folder cannot be resolved or leads outside the project's folder is skipped.
        if (file.empty() || !IsInside(folder, fs::path(file).parent_path()))
            continue;
        std::error_code typeError;
        // Folders are never trashed here; symlink_status judges a link by itself rather than by
        // its target.
        if (!fs::is_directory(fs::symlink_status(file, typeError)))
            ToTrash(trash, file);
    }
    fs::path projectFolder = fs::path(m_file.Path());
    // For example, "a/news.dat" gives the project folder "a/news".
    projectFolder.replace_extension();
    // A project folder that is itself a link is left alone, so the folders it points to are not
    // emptied.
    if (IsInside(folder, projectFolder) && !fs::is_symlink(projectFolder, ec))
        RemoveEmptyFolders(projectFolder);
    // The contents file goes last, after every file it names.
    ToTrash(trash, m_file.Path());
}

CVQNodeImages NodeImages(const CVQContentsRecord& record, int depth) {
    // Downloaded records (status 2) get their own image pair; any other record gets the "absent"
    // image in both slots.
    const bool present = record.status == kStatusDownloaded;
    const auto pair = [present](int here, int absent) {
        return present ? CVQNodeImages{here, here} : CVQNodeImages{absent, absent};
    };
    // A root always uses image 0, whatever its status.
    if (record.kind == kKindRoot)
        return {0, 0};
    if (record.kind == kKindPage) {
        if (record.group == 1) {
            if (!present)
                return {7, 7};
            // Downloaded group-1 pages cycle through three book pairs by depth: depth 0 gives 1/2,
            // depth 1 gives 3/4, depth 2 gives 5/6, and depth 3 gives 1/2 again.
            const int book = 1 + 2 * (depth % 3);
            return {book, book + 1};
        }
        // A page of any group other than 1 or 32 uses image 0 in both slots.
        return record.group == 32 ? pair(14, 15) : CVQNodeImages{0, 0};
    }
    switch (record.group) {
    case 2:
        return pair(8, 9);
    case 8:
        return pair(10, 11);
    case 16:
        return pair(12, 13);
    case 32:
        return pair(14, 15);
    case 128:
        return pair(3, 7);
    case 256:
        return pair(16, 17);
    // Any other group, 0 included, uses 18 and 19.
    default:
        return pair(18, 19);
    }
}
