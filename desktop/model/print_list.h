// What the print commands print, read from the project's contents tree (not from a view): the
// stored pages in the tree's order, and the tree itself as lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CVQDoc;

namespace vq {

// The stored files of the downloaded pages, in the tree's order (pre-order from the root), each
// once and only when it is on disk. With a folder, only the pages stored directly in it.
std::vector<std::string> StoredPages(CVQDoc& doc, std::string_view folder = {});

// One node of the contents tree as "Print Contents Tree" shows it.
struct CVQTreeLine {
    int depth = 0; // 0 for the root
    std::string title;
    std::string address;
    std::string status;
};
std::vector<CVQTreeLine> TreeLines(CVQDoc& doc);

} // namespace vq
