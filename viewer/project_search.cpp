/*
 * Finds project contents files for the projects list. ProjectVolumes picks the documents folders,
 * and SearchProjects walks each folder depth first through SearchFolder. Each file whose name ends
 * in ".vqx" gives its project title, read by CVQContentsFile::ReadProjectTitle and passed through
 * DecodeTitleReferences before it is stored. The results go into one vector, in the order the
 * folders are given and then the order the file system lists them.
 */
#include "viewer/project_search.h"

#include "common/contents_file/contents_file.h"
#include "platform/device_folder.h"
#include "platform/user_dirs.h"

#include <QString>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Symbolic links are not followed, so that a link back up the tree cannot make the search loop.
void SearchFolder(const fs::path& folder, std::vector<CVQProjectEntry>& found) {
    std::error_code ec;
    // A folder that cannot be opened, or an error partway through, stops this folder's loop, and
    // entries already found are kept. An unreadable subfolder adds nothing, and its siblings are
    // still searched.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // symlink_status reports a link to a folder as a link, so the link is not treated as a
        // directory.
        const fs::file_status status = it->symlink_status(typeError);
        if (fs::is_directory(status)) {
            SearchFolder(it->path(), found);
            continue;
        }
        const std::string name = it->path().filename().string();
        const std::size_t dot = name.rfind('.');
        // Only the text from the last dot is compared. "a.vqx.bak" fails, "A.VQX" fails, and a
        // file named just ".vqx" passes.
        if (dot == std::string::npos || name.compare(dot, std::string::npos, ".vqx") != 0)
            continue;
        std::string title;
        if (!CVQContentsFile::ReadProjectTitle(it->path().string(), title))
            continue;
        // Titles are decoded once, here, so the model shows them as stored.
        found.push_back({it->path().string(), DecodeTitleReferences(title)});
    }
}

// A code the text cannot hold (a surrogate, or beyond Unicode) shows as the replacement character.
char32_t DisplayableCode(unsigned long code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    return static_cast<char32_t>(code);
}

} // namespace

std::vector<std::string> ProjectVolumes(const CVQDeviceFolder* device) {
    if (!device)
        return {vq::DocumentsDirectory()};
    // An empty card name gives the device's own store, and it always comes first.
    std::vector<std::string> folders{device->DocumentsFolder("")};
    for (const std::string& card : device->StorageCards())
        folders.push_back(device->DocumentsFolder(card));
    return folders;
}

std::vector<CVQProjectEntry> SearchProjects(const std::vector<std::string>& documentFolders) {
    std::vector<CVQProjectEntry> found;
    for (const std::string& folder : documentFolders)
        SearchFolder(folder, found);
    return found;
}

std::string DecodeTitleReferences(std::string_view title) {
    std::string out;
    out.reserve(title.size());
    std::size_t i = 0;
    while (i < title.size()) {
        if (title.substr(i, 2) != "&#") {
            out += title[i++];
            continue;
        }
        std::size_t end = i + 2;
        unsigned long code = 0;
        // At most ten digits are read (end runs up to i + 11). An eleventh digit then stands where
        // ';' is needed, and the reference is copied unchanged.
        while (end < title.size() && title[end] >= '0' && title[end] <= '9' && end - i < 12)
            code = code * 10 + static_cast<unsigned long>(title[end++] - '0');
        // Example: "&#65;x" reads code 65 and stops at ';', so it is well formed. "&#;" has no
        // digit, and "&#65" has no ';', so both fall through and are copied one character at a
        // time.
        const bool wellFormed = end > i + 2 && end < title.size() && title[end] == ';';
        if (!wellFormed || code == 0) {
            out += title[i++];
            continue;
        }
        // Example: "&#10;" gives 10, which appends nothing, and i still skips past the ';'.
        if (code >= 33) {
            const char32_t character = DisplayableCode(code);
            out += QString::fromUcs4(&character, 1).toStdString();
        }
        i = end + 1;
    }
    return out;
}
