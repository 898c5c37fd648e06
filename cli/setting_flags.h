// The flags that stand for the settings most often changed (--depth, --max-files, --max-size,
// --threads, --no-delete): each becomes the template lines it stands for, so that the ranges and
// messages are those of --set.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

struct CVQSettingFlags {
    std::optional<int> depth;
    std::optional<unsigned> maxFiles;
    std::string maxSize;
    std::optional<int> threads;
    bool noDelete = false;
    // How an update lets outdated files go: "guarded" (the default) keeps them past a share of
    // the copy, "force" lets them go all the same; --no-trash deletes them outright.
    std::string deleteOutdated = "guarded";
    bool noTrash = false;
    std::vector<std::string> sets; // --set KEY=VALUE, after the flags
};

namespace vq {

void AddSettingFlags(CLI::App* command, CVQSettingFlags& flags);

// The template lines of the flags followed by the --set lines; false with a message in error for
// a size that is not one ("12 parsecs").
bool SettingAssignments(const CVQSettingFlags& flags, std::vector<std::string>& lines,
                        std::string& error);

// "500K", "100M", "2G" or a number of bytes; none for anything else.
std::optional<double> SizeInBytes(const std::string& text);

} // namespace vq
