// The shared arguments of the packing commands.
#include "cli/pack_args.h"

#include "cli/cli_context.h"
#include "cli/password_source.h"
#include "core/resources/string_table.h"

#include <CLI/CLI.hpp>
#include <iostream>

void CVQPackArgs::AddProject(CLI::App& command) {
    // The project path is a required positional argument of each command that calls this.
    command.add_option("PROJECT", project, VQText(IDS_CLI_PROJECT))->required();
}

void CVQPackArgs::AddFileChoice(CLI::App& command) {
    command.add_flag("--no-project-files", noProjectFiles, VQText(IDS_CLI_NO_PROJECT_FILES));
    command.add_flag("--no-downloaded-files", noDownloaded, VQText(IDS_CLI_NO_DOWNLOADED));
}

void CVQPackArgs::AddPasswordFile(CLI::App& command) {
    // Optional. Without it NewPassword prompts on the terminal, or reads standard input when there
    // is none.
    command.add_option("--password-file", passwordFile, VQText(IDS_CLI_PASSWORD_FILE));
}

std::optional<std::string> CVQPackArgs::NewPassword(const CVQCliContext& context) const {
    // A new source on each call, so every call reads the password again. Get(true) asks twice when
    // it prompts.
    CVQPasswordSource source(passwordFile, std::cin, context.err);
    return source.Get(true);
}
