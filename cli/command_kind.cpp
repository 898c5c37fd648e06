// Telling a command from a project, an address and a typing error.
#include "cli/command_kind.h"

#include "core/address/text_util.h"
#include "core/session/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>

namespace {

bool IsDesktopSwitch(const std::string& arg) {
    const CVQCommandLine line = CVQCommandLine::Parse(std::vector<std::string>{arg}, {});
    return !line.HasProject() &&
           (line.download || line.exit || line.disconnect || line.shutdown || line.convert);
}

bool IsCommand(const std::string& word, const CLI::App& app) {
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
        if (command->check_name(word))
            return true;
    return false;
}

bool LooksLikeProject(const std::string& word) {
    std::error_code ec;
    return vq::EndsWithIgnoreCase(word, ".vqp") || vq::EndsWithIgnoreCase(word, ".vqt") ||
           std::filesystem::is_regular_file(word, ec);
}

// Commands are single words: a dot, a colon, a slash or a blank makes an address of it.
bool LooksLikeAddress(const std::string& word) {
    return word.find_first_of(".:/\\ ") != std::string::npos;
}

} // namespace

namespace vq {

VQCommandKind ClassifyArguments(const std::vector<std::string>& args, const CLI::App& app) {
    if (args.empty())
        return VQCommandKind::Command;
    const std::string& first = args.front();
    if (IsDesktopSwitch(first))
        return VQCommandKind::DesktopLine;
    if (first.starts_with('-') || IsCommand(first, app))
        return VQCommandKind::Command;
    if (LooksLikeProject(first) || std::any_of(args.begin(), args.end(), IsDesktopSwitch))
        return VQCommandKind::DesktopLine;
    if (LooksLikeAddress(first))
        return VQCommandKind::Address;
    return VQCommandKind::Unknown;
}

} // namespace vq
