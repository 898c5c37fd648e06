// A bookmark HTML file from anywhere read without harm: a tree within the reader's bounds, every
// link's title within the title rule.
#include "desktop/shell/import/bookmarks.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckTree(const CVQBkmItem& item, std::size_t depth) {
    if (depth > CVQBkmark::kMaxDepth + 1)
        std::abort();
    if (!item.folder && item.title != CVQBkmark::LinkTitle(item.title, item.address))
        std::abort();
    for (const CVQBkmItem& child : item.children)
        CheckTree(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CVQBkmResult result = CVQBkmark::ReadBookmarkHtml(text);
    CheckTree(result.root, 0);
    return 0;
}
