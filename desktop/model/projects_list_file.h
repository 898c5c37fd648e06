// The projects list file "_VQ_reg_projects.vqpl": one element a line, depth first, CR LF ends.
//   <ALL_PROJECTS name="All Projects"/>
//   <FOLDER name="News"/>
//   <PROJECT name="Daily" file="/home/ann/news.vqp" status="0"/>
//   </FOLDER>
//   </ALL_PROJECTS>
// The reader takes a file copied from anywhere: a damaged line is skipped, nothing else lost.
#pragma once

#include "desktop/model/projects_list.h"

#include <string>
#include <string_view>

namespace vq {

inline constexpr std::string_view kProjectsListFileName = "_VQ_reg_projects.vqpl";
// A larger file is read up to this size only.
inline constexpr std::size_t kProjectsListMaxBytes = 16 * 1024 * 1024;

// The list's text; values are written as they are, except that a line break in one becomes a
// space (it would end the line).
std::string WriteProjectsList(const CVQProjectsList& list);
// Fills list (which holds its bare root) from text. Lines before the ALL_PROJECTS line and
// unknown tags are skipped; reading ends at "</ALL_PROJECTS>".
void ReadProjectsList(std::string_view text, CVQProjectsList& list);

// The file in the program's data folder.
std::string ProjectsListPath();
// A missing or unreadable file leaves the bare root.
void LoadProjectsList(const std::string& path, CVQProjectsList& list);
// Writes through a temporary file beside it, so that a failed write keeps the last good list.
bool SaveProjectsList(const std::string& path, const CVQProjectsList& list);

} // namespace vq
