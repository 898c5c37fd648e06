// The shell completion scripts of velloquin-cli, written from its own commands and options so
// that they never fall behind the program.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace vq {

// A bash script: "complete -F" for velloquin-cli, its commands and each command's options, file
// names where a command takes a project or a folder.
std::string BashCompletion(const CLI::App& app);
// The same for zsh, as a "#compdef" function file.
std::string ZshCompletion(const CLI::App& app);

} // namespace vq
