// velloquin-cli: the terminal front end over the same core as the desktop program.
#include "cli/cli_context.h"
#include "cli/command_kind.h"
#include "cli/completion_script.h"
#include "cli/download_commands.h"
#include "cli/export_command.h"
#include "cli/help_text.h"
#include "cli/privacy_commands.h"
#include "cli/project_commands.h"
#include "cli/schedule_command.h"
#include "core/resources/string_table.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    CVQCliContext context(std::cout, std::cerr);
    context.Load();

    CLI::App app(VQText(IDS_CLI_DESCRIPTION), "velloquin-cli");
    app.formatter(std::make_shared<CVQHelpFormatter>()); // before the commands, which take it
    app.require_subcommand(1);
    app.fallthrough(); // the program's own options also after the command
    app.set_version_flag("-V,--version", VQText(IDS_CLI_VERSION));
    app.add_flag("--use-backup", context.useBackup, VQText(IDS_CLI_USE_BACKUP));
    app.add_flag("-q,--quiet", context.quiet, VQText(IDS_CLI_QUIET));
    app.add_flag("-v,--verbose", context.verbose, VQText(IDS_CLI_VERBOSE));
    int exitCode = kExitCompleted;
    vq::AddProjectCommands(app, context, exitCode);
    vq::AddDownloadCommands(app, context, exitCode);
    vq::AddPrivacyCommands(app, context, exitCode);
    vq::AddExportCommand(app, context, exitCode);
    vq::AddScheduleCommand(app, context, exitCode);
    // The build writes the manual page with it; it is not listed.
    app.add_subcommand("manual", VQText(IDS_CLI_MAN))->group("")->callback([&app] {
        std::cout << vq::ManualPage(app);
    });
    // So are the shell completion scripts.
    std::string shell;
    CLI::App* completion = app.add_subcommand("completion", VQText(IDS_CLI_COMPLETION))->group("");
    completion->add_option("shell", shell)->required()->check(CLI::IsMember({"bash", "zsh"}));
    completion->callback([&app, &shell] {
        std::cout << (shell == "zsh" ? vq::ZshCompletion(app) : vq::BashCompletion(app));
    });

    std::vector<std::string> args(argv + 1, argv + argc);
    switch (vq::ClassifyArguments(args, app)) {
    case VQCommandKind::DesktopLine:
        return vq::RunDesktopCommandLine(context, args);
    case VQCommandKind::Unknown:
        return context.Fail(VQFormat(IDS_CLI_UNKNOWN_COMMAND, args.front().c_str()));
    case VQCommandKind::Address:
        args.insert(args.begin(), "mirror");
        break;
    case VQCommandKind::Command:
        break;
    }
    std::reverse(args.begin(), args.end()); // CLI11 takes the words last first
    try {
        app.parse(args);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error, std::cout, std::cerr);
        return code == 0 ? kExitCompleted : kExitError;
    }
    return exitCode;
}
