// The search for copied projects: contents files below the documents folder of each volume.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CVQDeviceFolder;

struct CVQProjectEntry {
    std::string path;  // the contents file
    std::string title; // the project title, prepared for display
};

// The documents folders to search, in order: the device's own store first, then every storage
// card. Without a device folder the viewer runs on the device itself and searches the user's
// documents folder.
std::vector<std::string> ProjectVolumes(const CVQDeviceFolder* device);

// Every contents file below the given folders, depth first in the order the file system lists
// them. A file is taken when its name ends in ".vqx" exactly (case included). A folder that does
// not exist or cannot be read, and a file whose first record cannot be read, yield nothing.
std::vector<CVQProjectEntry> SearchProjects(const std::vector<std::string>& documentFolders);

// Replaces the numeric character references "&#NNN;" of a title: a code of 33 or more becomes that
// character, 1-32 is removed, one that reads as 0 (such as "&#x41;") stays as written.
std::string DecodeTitleReferences(std::string_view title);
