// The texts a view shows for the values of a worker's row.
#include "core/project/doc_observer.h"

#include "core/project/text_format.h"
#include "core/resources/string_table.h"

namespace vq {

// Turns the values of a worker's row into the texts a view shows. A state becomes its string-table
// text, and an idle row gets an empty text. A size of 0 becomes the unknown-size text. A negative
// percentage becomes an empty text, and any other percentage is formatted through
// IDS_PROGRESS_PERCENT.
std::string RowStateText(VQRowState state) {
    switch (state) {
    case VQRowState::kIdle:
        return {};
    case VQRowState::kOpening:
        return VQText(IDS_ROW_OPENING);
    case VQRowState::kDownloading:
        return VQText(IDS_ROW_DOWNLOADING);
    case VQRowState::kScanning:
        return VQText(IDS_ENGINE_SCANNING);
    case VQRowState::kAnalyzing:
        return VQText(IDS_ANALYZING);
    case VQRowState::kUnchanged:
        return VQText(IDS_ROW_UNCHANGED);
    case VQRowState::kFromCache:
        return VQText(IDS_ROW_FROM_CACHE);
    case VQRowState::kDone:
        return VQText(IDS_ENGINE_ROW_DONE);
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an int; it
    // then shows as empty, like kIdle.
    return {};
}

std::string RowSizeText(std::uint64_t size) {
    return size == 0 ? VQText(IDS_ROW_SIZE_UNKNOWN) : SizeText(size);
}

std::string RowPercentText(int percent) {
    return percent < 0 ? std::string() : VQFormat(IDS_PROGRESS_PERCENT, percent);
}

} // namespace vq
