// The addresses of a list of image candidates ("srcset", "imagesrcset"): each entry is an
// address followed by an optional width or density ("a.jpg 1x, b.jpg 640w").
#pragma once

#include "core/content/text_span.h"

#include <string_view>
#include <vector>

class CVQSourceSet {
public:
    // The address of each entry, as a browser splits the list: entries are separated by commas,
    // an address ends at a blank (a comma at its very end belongs to the list), and the
    // descriptors after it run to the next comma outside parentheses.
    static std::vector<CVQSpan> Entries(std::string_view value);
};
