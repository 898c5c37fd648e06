// Counting the addresses a URL filter catches.
#include "core/engine/url_filter_count.h"

#include "core/engine/url_filter_match.h"
#include "core/project/doc.h"

namespace vq {

std::uint64_t CountUrlFilterMatches(CVQDoc& doc, const CVQUrl& filter) {
    std::uint64_t count = 0;
    std::lock_guard lock(doc.TreeLock());
    const CVQDocNode* root = doc.Tree().Root();
    for (CVQDocNode* n = root ? root->firstChild.load() : nullptr; n;
         n = CVQDocTree::NextPreOrder(n, root))
        count += UrlFilterWeight(filter, SplitUrlForFilters(n->Address())) > 0;
    return count;
}

} // namespace vq
