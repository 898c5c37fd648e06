// The program's data folder: the read-only resources it ships (help pages, languages, skins).
#pragma once

#include <string>
#include <string_view>

namespace vq {

// The data folder of a program whose executable lies in executableFolder: "../share/velloquin"
// beside it when that folder exists (the program is installed as <prefix>/bin/<program>, under
// any prefix); otherwise buildFolder when it exists (the program runs from the build tree);
// otherwise installedFolder, the folder of the configured installation. No trailing slash.
std::string DataFolder(std::string_view executableFolder, std::string_view buildFolder,
                       std::string_view installedFolder);

// The data folder of the running program.
std::string DataFolder();

// The folder of the help pages: DataFolder() + "/help".
std::string HelpFolder();

} // namespace vq
