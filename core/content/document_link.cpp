// The converted document link.
#include "core/content/document_link.h"

#include "core/address/address.h"
#include "core/address/local_link.h"
#include "core/content/link_cleanup.h"
#include "core/project/doc.h"

namespace {

// Any name does: only the folder of a page of the base directory is wanted.
constexpr std::string_view kAnyPage = "anyname.html";

std::string MappedPath(const CVQDoc& doc, std::string_view address) {
    bool renamed = false; // the project's flag belongs to the download's own mapping
    return doc.MapToLocalPath(address, true, false, &renamed).path;
}

} // namespace

namespace vq {

std::string ConvertedDocumentLink(const CVQDoc& doc, std::string_view link,
                                  std::string_view baseDir) {
    if (link.empty() || link.front() == '#' || !CVQLinkCleanup::IsFollowable(link))
        return std::string(link);
    std::string address = ResolveLink(link, baseDir, link);
    std::string fragment;
    if (const std::size_t hash = address.find('#'); hash != std::string::npos) {
        fragment = address.substr(hash);
        address.resize(hash);
    }
    const std::string target = MappedPath(doc, address);
    const std::string page = MappedPath(doc, std::string(baseDir) + std::string(kAnyPage));
    if (target.empty() || page.empty())
        return std::string(link);
    return EncodeLocalPath(RelativeLinkPath(target, page)) + fragment;
}

} // namespace vq
