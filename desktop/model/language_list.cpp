// The language list and where a chosen language file lies.
#include "desktop/model/language_list.h"

#include "core/address/text_util.h"
#include "core/resources/data_folder.h"
#include "core/resources/string_table.h"
#include "platform/user_dirs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExtension = ".wlg";

// The name must be longer than ".wlg", so a file called ".wlg" alone is not a language; a status
// error counts as not a regular file.
bool IsLanguageFile(const fs::directory_entry& entry) {
    std::error_code ec;
    const std::string name = entry.path().filename().string();
    return entry.is_regular_file(ec) && name.size() > kExtension.size() &&
           vq::EqualsIgnoreCase(std::string_view(name).substr(name.size() - kExtension.size()),
                                kExtension);
}

// The language files of a folder by name; none when the folder cannot be read.
std::vector<std::string> LanguageFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A read error ends the loop, keeping the names found so far; the sort is byte-wise, so
    // upper-case names come before lower-case ones.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsLanguageFile(*it))
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The name is refused when it is empty, "." or "..", or holds a '/', so it cannot lead out of the
// folder it is joined to.
bool IsPlainName(std::string_view file) {
    return !file.empty() && file != "." && file != ".." && file.find('/') == std::string_view::npos;
}

// The file of that name in the folder, the exact name first, else one that differs only in case.
std::string FindIn(const std::string& folder, std::string_view file) {
    std::error_code ec;
    const fs::path exact = fs::path(folder) / file;
    if (fs::is_regular_file(exact, ec))
        return exact.string();
    // The case-blind fallback scans only the folder's language files, so a match must end in
    // ".wlg"; the first one in sorted order is taken.
    for (const std::string& name : LanguageFiles(folder))
        if (vq::EqualsIgnoreCase(name, file))
            return (fs::path(folder) / name).string();
    return {};
}

} // namespace

namespace vq {

// Example: "german.wlg" gives "German"; a name without a dot is kept whole; only the first byte is
// changed, so a non-ASCII first letter stays as it is.
std::string LanguageDisplayName(std::string_view file) {
    std::string name(file.substr(0, file.rfind('.')));
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

std::vector<CVQLanguageChoice> LanguageList(const std::string& dataFolder,
                                            const std::string& userFolder,
                                            const std::string& englishName) {
    // The built-in English entry comes first, with an empty file name, which no folder entry can
    // equal.
    std::vector<CVQLanguageChoice> list{{englishName, {}}};
    // Names are matched without regard to case, so "German.wlg" in the per-user folder is hidden
    // by "german.wlg" in the data folder.
    auto listed = [&list](const std::string& file) {
        return std::any_of(list.begin(), list.end(), [&file](const CVQLanguageChoice& choice) {
            return EqualsIgnoreCase(choice.file, file);
        });
    };
    for (const std::string& folder : {dataFolder, userFolder})
        for (const std::string& file : LanguageFiles(folder))
            if (!listed(file))
                list.push_back({LanguageDisplayName(file), file});
    return list;
}

std::vector<CVQLanguageChoice> LanguageList() {
    return LanguageList(DataFolder(), ProgramDataFolder(), VQText(IDS_OPT_ENGLISH));
}

std::string LanguageFilePath(std::string_view file, const std::string& dataFolder,
                             const std::string& userFolder) {
    // A name that is not plain gives an empty path without touching the file system.
    if (!IsPlainName(file))
        return {};
    std::string path = FindIn(dataFolder, file);
    // The per-user folder is searched only when the data folder has no match, not even one
    // differing in case.
    return path.empty() ? FindIn(userFolder, file) : path;
}

std::string LanguageFilePath(std::string_view file) {
    return LanguageFilePath(file, DataFolder(), ProgramDataFolder());
}

} // namespace vq
