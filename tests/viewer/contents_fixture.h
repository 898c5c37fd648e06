// Contents files and copied projects for the viewer's tests, written byte by byte as the desktop
// program lays them out on a device.
#pragma once

#include <string>
#include <vector>

struct CVQFixtureNode {
    int kind = 2;
    int group = 1;
    int status = 2;
    std::string title;
    std::string localPath; // as stored: relative, "\" separators
    int parent = -1;       // index in the list; the list is in pre-order, the root first
};

// Writes the nodes as a contents file with their sibling and child links.
void WriteContentsFile(const std::string& path, const std::vector<CVQFixtureNode>& nodes);

// The project "<folder>/<name>.vqx" titled title, with its files in "<folder>/<name>/":
//   root -> index.html (page) -> "a b.html" (page), img/logo.png (picture);
//           -> missing.html (a page not downloaded, no file); docs/guide.html (page).
// Returns the contents file's path.
std::string WriteProject(const std::string& folder, const std::string& name,
                         const std::string& title);

// Writes text to a file, creating its folders.
void WriteFile(const std::string& path, const std::string& text);
