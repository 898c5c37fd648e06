// The commands that pack a project into archives: export-zip, encrypt and decrypt.
#pragma once

namespace CLI {
class App;
}
struct CVQCliContext;

namespace vq {

void AddPrivacyCommands(CLI::App& app, CVQCliContext& context, int& exitCode);

} // namespace vq
