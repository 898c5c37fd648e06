// Maps an address to the local file that stores it under the save directory in use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the mapping needs to know of the project. Local paths are native ("/"-separated).
struct CVQPathRules {
    std::string saveDir;     // absolute, ends in "/"
    std::string startDirUrl; // directory URL of the start address, ends in "/"
    int dirStructure = 0;    // VQ_DIRSTR: 0 relative, 1 based on URLs, 2 one directory
    std::string defaultName = "default.htm"; // VQ_DEFFNAME
    bool retainFileNames = false;
    bool renameHtml = true;                  // VQ_RENAMEHTML
    bool keepQuery = false;                  // VQ_KEEPQUERY
    std::vector<std::string> htmlExtensions; // the project's HTML extension list
    // The project's own files that lie below the save directory (its project file, backup, lock
    // and log), relative to it with "/" separators: no stored file takes their place.
    std::vector<std::string> ownFiles;
};

struct CVQLocalPath {
    std::string path;
    // The stored name differs from a plain copy of the address, so links to it need rewriting.
    bool needsConversion = false;
    // The address tried to leave the save directory (its "." and ".." segments were dropped) or
    // to take the place of one of the program's own files (its name got a "_").
    bool madeHarmless = false;
};

// The folder of the download report below the save directory.
inline constexpr std::string_view kReportFolder = "_VQReport";

class CVQLocalPathMapper {
public:
    explicit CVQLocalPathMapper(CVQPathRules rules);

    const CVQPathRules& Rules() const { return m_rules; }

    // treatAsDirectory appends "/" when the address is the starting directory without its slash;
    // isHtml chooses VQ_DEFFNAME over "default." for names that end in a directory.
    CVQLocalPath Map(std::string_view address, bool treatAsDirectory, bool isHtml) const;

    // Whether a path below the save directory ("/" separators) is, or lies inside, one of the
    // program's own files: the project's own files, the report folder, or any name that a
    // project file, its backup, its encrypted files, its lock or a part file of encryption
    // would have (".vqp", ".vqb", ".vqz", ".vqp.lock", ".vqpart", ".vqpart.XXXXXX"). The copy
    // never stores one.
    bool IsOwnFile(std::string_view rel) const;
    // An absolute path (a name renamed by the server's content type) moved clear of the
    // program's own files the way Map does it; true when it changed.
    bool KeepClearOfOwnFiles(std::string& path) const;

private:
    std::string RawRelativePath(std::string_view address, std::string_view defaultName,
                                bool& flag) const;
    std::string Flatten(std::string_view text, bool& flag) const;
    bool IsHtmlExtension(std::string_view ext) const;
    void RenameHtml(std::string& rel, bool isHtml, bool& flag) const;
    std::string HashedPath(const std::string& rel, std::string_view address) const;
    bool IsOwnSegment(std::string_view prefix, std::string_view segment, bool first) const;
    // Whether a file the project writes itself (the log, ...) has that path.
    bool OwnFilesHold(std::string_view prefix) const;
    bool RenameOwnFileNames(std::string& rel) const;

    CVQPathRules m_rules;
    std::vector<std::string> m_htmlExtensions; // lower case, sorted
};
