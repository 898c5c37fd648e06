// The offline error page: when the integrated browser cannot open a file of the project, a page
// made from the program's template says why the file is not there and what to do.
#pragma once

#include "core/resources/error_page_text.h"

#include <optional>
#include <string>
#include <string_view>

class CVQDoc;

// What the integrated browser reports.
enum class VQNavigationError {
    HttpNotFound,
    CannotConnect,
    ResourceNotFound,
    ObjectNotFound,
    Other
};

class CVQErrorPage {
public:
    // The classification of a browsed text: a local path (absolute, or a "file:" address) is
    // turned into the online address it was stored for; any other text is an address, with
    // "localhost/_vqerror/" taken out. The node is looked up by the address, then by the path.
    static CVQErrorPageInfo Classify(CVQDoc& doc, std::string_view browsed);

    // "_VQerror" in the program's data folder.
    static std::string DefaultFolder();
};

namespace vq {

// The navigation-error hook of the integrated browser: the error page to show instead of the
// browser's own display, or none (the project shows no error pages, the error is of another
// kind, or nothing is known about the address). folder: where the page goes (the default folder
// when empty).
std::optional<std::string> NavigationErrorPage(CVQDoc& doc, std::string_view url,
                                               VQNavigationError error,
                                               const std::string& folder = {});

} // namespace vq
