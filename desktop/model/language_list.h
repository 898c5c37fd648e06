// The languages a user can choose: built-in English, then every language file (".wlg") of the
// program's data folder, then those of the per-user data folder that the first one lacks. No
// window here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CVQLanguageChoice {
    std::string name; // as the lists show it: "German" for german.wlg
    std::string file; // the file's name, empty for the built-in texts
};

namespace vq {

// The shown name of a language file: its name without the extension, first letter upper case.
std::string LanguageDisplayName(std::string_view file);

// The list in file-name order within each folder (the order the folder lists them in on the
// system the files come from); englishName names the built-in texts.
std::vector<CVQLanguageChoice> LanguageList(const std::string& dataFolder,
                                            const std::string& userFolder,
                                            const std::string& englishName);
// The same over the program's two folders.
std::vector<CVQLanguageChoice> LanguageList();

// The language file the options name ("LngFile", a plain file name) in the data folder, else in
// the per-user one; the name is compared without regard to case when the exact one is missing.
// Empty when it is not a plain name or no folder holds it.
std::string LanguageFilePath(std::string_view file, const std::string& dataFolder,
                             const std::string& userFolder);
std::string LanguageFilePath(std::string_view file);

} // namespace vq
