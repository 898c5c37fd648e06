// "--version" for the window programs: answered on the terminal before any window or display is
// needed, as a packager's and a user's check of an installed program expects.
#pragma once

namespace vq {

// True when the only argument is "--version"; the program's name and version are then printed.
bool PrintsVersion(int argc, char** argv, const char* program, const char* version);

} // namespace vq
