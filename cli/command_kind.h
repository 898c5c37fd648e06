// What the first words of a command line ask for: one of the commands, the desktop program's
// command line (a project with -D, -E, -DISC, -SHUT, -CONV), a site to copy (an address in the
// command's place does what "mirror" does), or a misspelt command.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

enum class VQCommandKind {
    Command,     // a command of this program, or an option such as --help or --version
    DesktopLine, // the desktop program's command line
    Address,     // a site to copy
    Unknown,     // neither: a misspelt command
};

namespace vq {

VQCommandKind ClassifyArguments(const std::vector<std::string>& args, const CLI::App& app);

} // namespace vq
