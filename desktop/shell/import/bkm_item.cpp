// The bookmark tree and the readers' limits.
#include "desktop/shell/import/bkm_item.h"

std::size_t CVQBkmItem::LinkCount() const {
    std::size_t count = folder ? 0 : 1;
    for (const CVQBkmItem& child : children)
        count += child.LinkCount();
    return count;
}

std::string CVQBkmLimits::CutCharacters(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
        ++i;
        // Continuation bytes belong to the character before them.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return std::string(text.substr(0, i));
}

std::string CVQBkmLimits::LinkTitle(std::string_view title, std::string_view address) {
    return CutCharacters(title.empty() ? address : title, kMaxTitle);
}
