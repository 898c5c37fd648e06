// The clipboard format "VQ_PROJECTS" that carries project entries between two running programs:
// a 4-byte count N (little-endian), then N records of two 260-byte fields, name then file, each
// a NUL-terminated string.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CVQClipProject {
    std::string name;
    std::string file;

    bool operator==(const CVQClipProject&) const = default;
};

namespace vq {

inline constexpr std::string_view kProjectsClipFormat = "VQ_PROJECTS";
inline constexpr std::size_t kClipField = 260;

// A value of 260 bytes or more is cut to 258, at a character's start.
std::string EncodeClipProjects(const std::vector<CVQClipProject>& projects);
// The records the block holds: a count larger than the block gives the whole records there are;
// a field without its NUL ends at the field's end.
std::vector<CVQClipProject> DecodeClipProjects(std::string_view block);

// Where a pasted copy of a project file goes: beside it, named base name + "_" + n + extension
// with the smallest n from 2 to 1001 for which exists says no; empty when all are taken. n
// receives the number.
std::string PasteCopyPath(const std::string& path,
                          const std::function<bool(const std::string&)>& exists, int& n);

// A copy of a project file beside it, under the first name PasteCopyPath finds free (a name
// taken by anything, a dangling link included, is never written through); the copy's path, or
// empty when no name is free or the copy failed. n receives the number.
std::string PasteProjectCopy(const std::string& file, int& n);

// The start addresses in pasted text: every non-empty line, with "http://" in front of a line
// without a protocol; at most 100.
std::vector<std::string> PastedAddresses(std::string_view text);

} // namespace vq
