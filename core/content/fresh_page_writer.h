// Writing the converted text of a page that the running download has just stored: over the
// same file, so that no second file is made and none is freed per page.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

class CVQKeptDirectory;

namespace vq {

// Writes text into the open file fd from its start and gives the file the length of text. A
// file cut after the write, not opened with O_TRUNC: ext4 writes a file truncated that way and
// written again out at its close (its guard for replaced files). oldLength, when known, spares
// the cut of a file that the text covers whole.
bool WriteOver(int fd, std::string_view text, off_t oldLength = -1);

// Writes text over the regular file at path, below folder (the copy's folder that holds it),
// reached without following a symbolic link below it. The file keeps its permissions and its
// access and modification times (the unchanged test of the next update compares those with the
// server) and takes the length of text. For a file this run wrote and nobody else has open:
// a reader in between would see a mixture. stored is what the file holds now: when text cannot
// be written (a full disk) stored is put back. False then, and when the file cannot be opened.
// The file's directory is reached through kept when given (see CVQKeptDirectory).
bool OverwriteFreshPage(const std::string& folder, const std::string& path, std::string_view stored,
                        std::string_view text, CVQKeptDirectory* kept = nullptr);

} // namespace vq
