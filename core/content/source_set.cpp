// Splitting a srcset into its addresses.
#include "core/content/source_set.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

} // namespace

std::vector<CVQSpan> CVQSourceSet::Entries(std::string_view value) {
    std::vector<CVQSpan> entries;
    std::size_t pos = 0;
    while (pos < value.size()) {
        // Blanks and commas between entries are skipped, so ", ,a.jpg" gives one entry.
        while (pos < value.size() && (IsSpace(value[pos]) || value[pos] == ','))
            ++pos;
        const std::size_t start = pos;
        while (pos < value.size() && !IsSpace(value[pos]))
            ++pos;
        std::size_t end = pos;
        // For "a.jpg, b.jpg 2x" the first token "a.jpg," loses its comma; the next pass takes
        // "b.jpg", then skips " 2x" to the end.
        if (end > start && value[end - 1] == ',') {
            // "a.jpg," ends its entry without descriptors.
            while (end > start && value[end - 1] == ',')
                --end;
        } else {
            // depth lets a comma inside parentheses stay in the descriptors; a ')' with none open
            // is ignored.
            int depth = 0;
            for (; pos < value.size() && (depth > 0 || value[pos] != ','); ++pos)
                depth += value[pos] == '(' ? 1 : value[pos] == ')' && depth > 0 ? -1 : 0;
        }
        // A blank at the end leaves an empty token, which adds no entry.
        if (end > start)
            entries.push_back({start, end - start});
    }
    return entries;
}
