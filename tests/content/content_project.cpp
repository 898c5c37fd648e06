/*
 * Builds the project that the content tests share. Its constructor stores the start page as a
 * downloaded page under the root. Stored adds further pages the same way, writing each page's
 * bytes to the local path the project maps its address to.
 */
#include "tests/content/content_project.h"

#include "tests/support/test_files.h"

#include <filesystem>

// The start page is the top of the tree, at level 0 and first in its directory.
CVQContentProject::CVQContentProject() : CVQTestProject(kStart) {
    start = Stored(root, kStart, "<html></html>", vq::kGroupHtml);
    start->level = 0;
    start->dirPosition = 0;
}

std::string CVQContentProject::PathOf(std::string_view address) const {
    return doc.MapToLocalPath(address, true, true).path;
}

CVQDocNode* CVQContentProject::Stored(CVQDocNode* parent, std::string_view address,
                                      std::string_view bytes, int group, int contentClass) {
    CVQDocNode* node = doc.Tree().AddPage(parent);
    doc.Tree().SetAddress(node, address);
    const std::string path = PathOf(address);
    doc.Tree().SetLocalPath(node, path);
    node->group = group;
    node->contentClass = contentClass;
    node->status = kStatusDownloaded;
    // The mapped folders may not exist yet in the temporary save directory.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    vq::test::WriteFile(path, bytes);
    return node;
}

std::vector<std::string> CVQContentProject::ChildAddresses(const CVQDocNode* node) const {
    std::vector<std::string> list;
    // Children form a linked list of atomic pointers, which are read with load.
    for (const CVQDocNode* child = node->firstChild.load(); child; child = child->next.load())
        list.emplace_back(child->Address());
    return list;
}
