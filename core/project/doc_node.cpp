// Node texts and the status texts shown in the Contents panel, the properties and the report.
#include "core/project/doc_node.h"

#include "core/project/error_text.h"
#include "core/resources/string_table.h"

CVQDocNode::CVQDocNode(int nodeKind, std::string_view title, std::string_view address,
                       std::string_view localPath)
    : m_title(title), m_address(vq::WithoutFragment(address)), m_localPath(localPath) {
    kind = static_cast<std::uint8_t>(nodeKind);
}

void CVQDocNode::SetAddress(std::string_view address) {
    // Strips the fragment as the constructor does, so an address stored here matches the form kept
    // as a key of the address index.
    m_address.Assign(vq::WithoutFragment(address));
}

namespace vq {

std::string_view WithoutFragment(std::string_view address) {
    // With no "#", find gives npos and substr keeps the whole address; "a/b#x" gives "a/b". The
    // view points into the caller's text.
    return address.substr(0, address.find('#'));
}

std::string StatusText(int status, int reason) {
    // Indexed by reason - 1: kSkipOtherServer (1) takes the first entry, kSkipRobots (9) the
    // ninth.
    static constexpr int kReasonTexts[] = {
        IDS_SKIP_OTHER_SERVER, IDS_SKIP_URL_FILTER, IDS_SKIP_FILE_FILTER,
        IDS_SKIP_TOO_BIG,      IDS_SKIP_TOO_SMALL,  IDS_SKIP_PREVIEW,
        IDS_SKIP_OUTSIDE_DIR,  IDS_SKIP_LEVEL,      IDS_NET_SKIP_ROBOTS};
    switch (status) {
    case kStatusToAnalyze:
    // A node being checked again shows the same text as one waiting to be analyzed.
    case kStatusToCheck:
        return VQText(IDS_STATUS_TO_ANALYZE);
    case kStatusDownloading:
        return VQText(IDS_STATUS_DOWNLOADING);
    case kStatusDownloaded:
        return VQText(IDS_STATUS_DOWNLOADED);
    case kStatusError: {
        std::string text = VQText(IDS_STATUS_ERROR);
        // -1 means an incomplete download; 0 means no error number, leaving the bare error text.
        if (reason == kReasonIncomplete)
            text += " - " + VQText(IDS_INCOMPLETE_DOWNLOAD);
        else if (reason != 0)
            text += " - " + ErrorCodeText(reason);
        return text;
    }
    case kStatusFiltered: {
        std::string text = VQText(IDS_STATUS_FILTERED);
        // The range check keeps the index inside the nine entries; any other reason shows the bare
        // filtered text.
        if (reason >= kSkipOtherServer && reason <= kSkipRobots)
            text += " - " + VQText(kReasonTexts[reason - 1]);
        return text;
    }
    default:
        return {};
    }
}

std::string StatusText(const CVQDocNode& node) {
    return StatusText(node.status, node.reason);
}

} // namespace vq
