// Writing a stored file again in place: the new content goes to a temporary file beside it,
// which then takes the file's place, so that a failure leaves the old file as it was.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

class CVQContainedDir;

namespace vq {

// writeTemp writes the new content to the temporary file it is given (an empty file that exists
// already). When it succeeds the temporary file replaces the file at path and gets the file's
// permissions and its access and modification times: the unchanged test of the next update
// compares those with the server. path is a regular file below folder (the copy's folder that
// holds it), reached without following a symbolic link below it, so that a link planted in the
// copy is neither rewritten nor written through. False, with the file untouched, when anything
// fails.
bool ReplaceStoredFile(const std::string& folder, const std::string& path,
                       const std::function<bool(const std::string& tempPath)>& writeTemp);

// The same with text as the new content, for the file that dir names, whose status (mode and
// times) is given. The caller holds the old file open: its name goes at once, its blocks when
// the caller closes it.
bool ReplaceStoredFile(const CVQContainedDir& dir, const struct stat& status,
                       std::string_view text);

} // namespace vq
