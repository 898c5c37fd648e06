// Counting the contents tree for the download commands.
#include "core/engine/tree_counts.h"

#include "core/address/address.h"
#include "core/engine/download_filter.h"
#include "core/project/doc.h"

namespace vq {

CVQTreeCounts CountTree(CVQDoc& doc) {
    CVQTreeCounts counts;
    CVQDownloadFilter filter(doc);
    const std::vector<std::string> urls = doc.Settings()->DownloadUrls();
    // Only the first start address gives the filter its start directory; a project without start
    // addresses leaves the filter without one.
    if (!urls.empty())
        filter.SetStartDirUrl(DirectoryUrl(urls.front()));

    std::lock_guard lock(doc.TreeLock());
    const CVQDocNode* root = doc.Tree().Root();
    // The walk starts at the root's first child and NextPreOrder stays below the root, so the root
    // itself is never counted.
    for (CVQDocNode* n = root ? root->firstChild.load() : nullptr; n;
         n = CVQDocTree::NextPreOrder(n, root)) {
        const int status = n->status;
        const bool selected = (n->selection & kSelSelected) != 0;
        if (selected)
            ++counts.selected;
        // A failed node counts once: as incomplete when its reason is kReasonIncomplete, as failed
        // otherwise.
        if (status == kStatusError)
            ++(n->reason == kReasonIncomplete ? counts.incomplete : counts.failed);
        if (status == kStatusDownloaded) {
            ++counts.downloaded;
            counts.downloadedBytes += n->size;
        }
        // Once one node passes, toAnalyze stays true and WouldPass is not called again for the
        // rest of the walk.
        if (!counts.toAnalyze && !selected && status != kStatusDownloaded &&
            status != kStatusFiltered && status != kStatusError)
            counts.toAnalyze = filter.WouldPass(*n);
    }
    return counts;
}

} // namespace vq
