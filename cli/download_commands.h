// The commands that run a download or the conversion pass: download, mirror, convert, and the
// desktop program's command line (a project path with -D, -E, -DISC, -SHUT, -CONV).
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}
struct CVQCliContext;

namespace vq {

void AddDownloadCommands(CLI::App& app, CVQCliContext& context, int& exitCode);

// The desktop program's command line (and --use-backup).
int RunDesktopCommandLine(CVQCliContext& context, const std::vector<std::string>& args);

} // namespace vq
