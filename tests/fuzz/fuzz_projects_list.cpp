// A projects list file copied from anywhere, and a "VQ_PROJECTS" block from another program,
// read without harm; what is read is written back in a form that reads the same.
#include "desktop/model/projects_clipboard.h"
#include "desktop/model/projects_list.h"
#include "desktop/model/projects_list_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

int Depth(const CVQProjectNode& node) {
    int deepest = 0;
    for (const auto& child : node.children) {
        if (child->parent != &node)
            std::abort();
        if (child->IsFolder())
            deepest = std::max(deepest, 1 + Depth(*child));
    }
    return deepest;
}

std::string Reread(std::string_view text) {
    CVQProjectsList list("All Projects");
    vq::ReadProjectsList(text, list);
    if (Depth(list.Root()) > CVQProjectsList::kMaxDepth)
        std::abort();
    return vq::WriteProjectsList(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // One round turns line breaks inside values into spaces; after it the text is fixed.
    const std::string written = Reread(Reread(input));
    if (Reread(written) != written)
        std::abort();

    const auto projects = vq::DecodeClipProjects(input);
    if (projects.size() > size / 520)
        std::abort();
    const auto again = vq::DecodeClipProjects(vq::EncodeClipProjects(projects));
    if (again != vq::DecodeClipProjects(vq::EncodeClipProjects(again)))
        std::abort();
    return 0;
}
