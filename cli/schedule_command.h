// schedule: the desktop program's schedule on the terminal, and an entry as a systemd user timer
// that downloads its project while the desktop program is closed.
#pragma once

namespace CLI {
class App;
}
struct CVQCliContext;

namespace vq {

void AddScheduleCommand(CLI::App& app, CVQCliContext& context, int& exitCode);

} // namespace vq
