// export: a project copied for the handheld (device folder or card), to a folder, into a ZIP
// archive or to the handheld app, over the same export job as the desktop program's wizard.
#pragma once

namespace CLI {
class App;
}
struct CVQCliContext;

namespace vq {

void AddExportCommand(CLI::App& app, CVQCliContext& context, int& exitCode);

} // namespace vq
