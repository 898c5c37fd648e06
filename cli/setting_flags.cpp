// The common settings as flags.
#include "cli/setting_flags.h"

#include "core/address/text_util.h"
#include "core/resources/string_table.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace vq {

// Each --set takes exactly one value, so several assignments need several --set flags.
void AddSettingFlags(CLI::App* command, CVQSettingFlags& flags) {
    command->add_option("--depth", flags.depth, VQText(IDS_CLI_FLAG_DEPTH));
    command->add_option("--max-files", flags.maxFiles, VQText(IDS_CLI_FLAG_MAX_FILES));
    command->add_option("--max-size", flags.maxSize, VQText(IDS_CLI_FLAG_MAX_SIZE));
    command->add_option("--threads", flags.threads, VQText(IDS_CLI_FLAG_THREADS));
    command->add_flag("--no-delete", flags.noDelete, VQText(IDS_CLI_FLAG_NO_DELETE));
    command
        ->add_option("--delete-outdated", flags.deleteOutdated,
                     VQText(IDS_CLI_FLAG_DELETE_OUTDATED))
        ->check(CLI::IsMember({"guarded", "force"}));
    command->add_flag("--no-trash", flags.noTrash, VQText(IDS_CLI_FLAG_NO_TRASH));
    command->add_option("--set", flags.sets, VQText(IDS_CLI_SET))->allow_extra_args(false);
}

// The text must start with a digit, so "-1" and ".5" are refused. The suffix is case-insensitive
// with an optional trailing B: "1.5MB" gives 1572864. A blank before the unit is refused ("500
// K"). Fractions are cut down: "1.3K" gives 1331.
std::optional<double> SizeInBytes(const std::string& text) {
    const std::string_view trimmed = vq::TrimBlanks(text);
    if (trimmed.empty() || !std::isdigit(static_cast<unsigned char>(trimmed.front())))
        return std::nullopt;
    char* end = nullptr;
    const std::string number(trimmed);
    double value = std::strtod(number.c_str(), &end);
    std::string unit(end);
    for (char& c : unit)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (unit.ends_with("B") && unit.size() > 1)
        unit.pop_back(); // "MB" as "M"
    if (unit == "K")
        value *= 1024;
    else if (unit == "M")
        value *= 1024 * 1024;
    else if (unit == "G")
        value *= 1024.0 * 1024 * 1024;
    else if (!unit.empty() && unit != "B")
        return std::nullopt;
    // This also refuses overflow: "1e400" reads as infinity.
    if (!std::isfinite(value) || value < 0)
        return std::nullopt;
    return std::floor(value);
}

// Lines are appended to whatever lines already holds. Each limit flag adds the line that switches
// the limit on and then its maximum: --depth 3 gives "VQ_LIM_L=1" and "VQ_MAX_L=3". The --set
// lines come last, so applied in order they win over the flags.
bool SettingAssignments(const CVQSettingFlags& flags, std::vector<std::string>& lines,
                        std::string& error) {
    if (flags.depth)
        lines.insert(lines.end(), {"VQ_LIM_L=1", "VQ_MAX_L=" + std::to_string(*flags.depth)});
    if (flags.maxFiles)
        lines.insert(lines.end(), {"VQ_LIM_FQ=1", "VQ_MAX_FQ=" + std::to_string(*flags.maxFiles)});
    if (!flags.maxSize.empty()) {
        const std::optional<double> bytes = SizeInBytes(flags.maxSize);
        if (!bytes) {
            error = VQFormat(IDS_CLI_BAD_SIZE, flags.maxSize.c_str());
            return false;
        }
        lines.insert(lines.end(), {"VQ_LIM_DS=1", "VQ_MAX_DS=" + std::to_string(*bytes)});
    }
    if (flags.threads)
        lines.push_back("VQ_THREADS=" + std::to_string(*flags.threads));
    if (flags.noDelete)
        lines.push_back("VQ_DELOUTDATED=0");
    lines.insert(lines.end(), flags.sets.begin(), flags.sets.end());
    return true;
}

} // namespace vq
