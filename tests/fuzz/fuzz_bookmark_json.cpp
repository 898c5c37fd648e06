// A Chromium "Bookmarks" file from anywhere read without harm, its tree within the bounds.
#include "desktop/shell/import/bookmarks.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::size_t Depth(const CVQBkmItem& item) {
    std::size_t deepest = 0;
    for (const CVQBkmItem& child : item.children)
        deepest = std::max(deepest, 1 + Depth(child));
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CVQBkmResult result = CVQBkmark::ReadChromiumJson(text);
    if (Depth(result.root) > CVQBkmark::kMaxDepth + 1 ||
        result.root.LinkCount() > CVQBkmark::kMaxItems)
        std::abort();
    return 0;
}
