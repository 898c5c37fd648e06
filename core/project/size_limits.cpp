// Size limits of a file before its download.
#include "core/project/size_limits.h"

#include "core/project/doc_node.h"
#include "core/project/project_settings.h"

namespace vq {

int SizeLimitVerdict(const CVQPrjSettings& settings, const CVQFileExt* entry, std::uint64_t size) {
    const double bytes = static_cast<double>(size);
    bool limitMax = settings.limMaxFs != 0;
    double maxSize = settings.maxMaxFs;
    bool limitMin = settings.limMinFs != 0;
    double minSize = settings.maxMinFs;
    // An entry with either flag set replaces all four values. An entry that limits only the
    // minimum therefore also turns off the project's maximum.
    if (entry && (entry->limitMax != 0 || entry->limitMin != 0)) {
        limitMax = entry->limitMax != 0;
        maxSize = entry->maxSize;
        limitMin = entry->limitMin != 0;
        minSize = entry->minSize;
    }
    // Both tests are strict: a file of exactly maxSize or minSize bytes passes.
    if (limitMax && bytes > maxSize)
        return kSkipTooBig;
    if (limitMin && bytes < minSize)
        return kSkipTooSmall;
    return 0;
}

std::optional<std::uint64_t> MaxSizeLimit(const CVQPrjSettings& settings, const CVQFileExt* entry) {
    const bool own = entry && (entry->limitMax != 0 || entry->limitMin != 0);
    const bool limited = own ? entry->limitMax != 0 : settings.limMaxFs != 0;
    if (!limited)
        return std::nullopt;
    const double maxSize = own ? entry->maxSize : settings.maxMaxFs;
    // The cast truncates, so a maximum of 1000.7 gives 1000, agreeing with the verdict for whole
    // sizes. A zero maximum gives 0, where only an empty file passes.
    return maxSize <= 0 ? 0 : static_cast<std::uint64_t>(maxSize);
}

} // namespace vq
