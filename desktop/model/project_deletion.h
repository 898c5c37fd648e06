// Deleting a project from the projects list: its stored files when the user wants them gone,
// then its own files once it is closed, all to the desktop's trash.
#pragma once

#include <string>
#include <vector>

class CVQDoc;
class CVQTrash;

namespace vq {

// Before the open project is closed to be deleted. With withFiles every branch of its tree goes
// with its stored files (to the trash; a file outside its save directory stays). Nothing of it
// is packed or saved as it closes. Returns its own files (project file, backup, log) for
// TrashProjectFiles after the close.
std::vector<std::string> PrepareProjectDeletion(CVQDoc& doc, bool withFiles);

// Moves each file to the trash, deleting it only where no trash can be had; files that are not
// there are passed over.
void TrashProjectFiles(const std::vector<std::string>& files, const CVQTrash& trash);

} // namespace vq
