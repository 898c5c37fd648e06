/*
 * Builds the id-to-text table from the same string list that defines the identifiers, and formats
 * a text by substituting one argument.
 */
#include "viewer/viewer_text.h"

#include "common/text_table/text_table.h"

namespace {

constexpr CVQTextEntry kEntries[] = {
#define VQ_STRING(name, id, text) {id, text},
#include "viewer/viewer_strings.inc"
#undef VQ_STRING
};

} // namespace

const char* VQViewerText(int id) {
    return VQFindText(kEntries, id);
}

std::string VQViewerFormat(int id, std::string_view arg) {
    const std::string_view format = VQViewerText(id);
    std::string out;
    bool used = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only the first %s takes arg. A later %s, an unknown pair such as %d and a lone trailing
        // % are copied as they stand: "%s of %s" with "A" gives "A of %s".
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        const char next = format[++i];
        if (next == 's' && !used) {
            out += arg;
            used = true;
        } else if (next == '%') {
            out += '%';
        } else {
            out += '%';
            out += next;
        }
    }
    return out;
}
