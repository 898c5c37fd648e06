// Classifying a file the browser could not open and writing the page that explains it.
#include "core/engine/error_page.h"

#include "core/address/address.h"
#include "core/address/save_directory.h"
#include "core/address/text_util.h"
#include "core/project/doc.h"
#include "platform/user_dirs.h"

#include <ctime>
#include <mutex>

namespace {

constexpr std::string_view kFilePrefix = "file://";
constexpr std::string_view kErrorFolderInAddress = "localhost/_vqerror/";

// The local path a browsed text names: an absolute path, or the path of a "file:" address.
std::optional<std::string> LocalPathOf(std::string_view text) {
    if (!text.empty() && text.front() == '/')
        return std::string(text);
    if (!vq::StartsWithIgnoreCase(text, kFilePrefix))
        return std::nullopt;
    text.remove_prefix(kFilePrefix.size());
    if (vq::StartsWithIgnoreCase(text, "localhost/"))
        text.remove_prefix(9);
    if (text.empty() || text.front() != '/')
        return std::nullopt;
    return vq::PercentDecoded(text.substr(0, text.find_first_of("?#")));
}

std::string RemoveAllIgnoreCase(std::string text, std::string_view what) {
    // The search starts again where the erase happened, so each occurrence is removed, ignoring
    // case, including one that the erase itself brought together.
    for (std::size_t at = vq::FindIgnoreCase(text, what); at != std::string::npos;
         at = vq::FindIgnoreCase(text, what, at))
        text.erase(at, what.size());
    return text;
}

// The save directory the copy lies in, ending in "/".
std::string SaveDirectoryOf(const CVQDoc& doc) {
    std::string dir = doc.SaveDirInUse();
    // When no download has set a directory in use, the project directory is used instead, with its
    // macros expanded at the current local time.
    if (dir.empty()) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        dir = ExpandDirectoryMacros(doc.Settings()->projectDir, local);
    }
    // The trailing "/" makes Classify's prefix test match whole directory names only.
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// The directory URL of the start address being downloaded (the first one between downloads).
std::string StartDirectoryOf(const CVQDoc& doc) {
    std::string dir = doc.StartDirUrl();
    // Between downloads there is no start directory, so the directory of the first download URL
    // stands for it.
    if (dir.empty()) {
        const std::vector<std::string> urls = doc.Settings()->DownloadUrls();
        if (!urls.empty() && !urls.front().empty())
            dir = vq::DirectoryUrl(urls.front());
    }
    return dir;
}

const CVQDocNode* FindByLocalPath(CVQDoc& doc, std::string_view path) {
    // Walks the whole tree in pre-order under the tree lock. It skips the root and returns the
    // first node whose stored path equals path exactly.
    const std::lock_guard lock(doc.TreeLock());
    const CVQDocNode* root = doc.Tree().Root();
    for (const CVQDocNode* n = root; n; n = CVQDocTree::NextPreOrder(n, root))
        if (n != root && n->LocalPath() == path)
            return n;
    return nullptr;
}

int StatusBits(const CVQDocNode& node) {
    switch (node.status.load()) {
    case kStatusToAnalyze:
        return kErrNotDownloadedYet;
    case kStatusDownloading:
        return kErrDownloading;
    case kStatusDownloaded:
    case kStatusToCheck:
        return kErrDownloaded;
    case kStatusError:
        return kErrFailed;
    case kStatusFiltered: {
        const int reason = node.reason;
        // Each filtered reason from kSkipOtherServer to kSkipLevel gives one bit, kErrOtherServer
        // shifted left by the reason minus one. Any other reason sets no bit.
        return reason >= kSkipOtherServer && reason <= kSkipLevel ? kErrOtherServer << (reason - 1)
                                                                  : 0;
    }
    default:
        return 0;
    }
}

} // namespace

CVQErrorPageInfo CVQErrorPage::Classify(CVQDoc& doc, std::string_view browsed) {
    CVQErrorPageInfo info;
    const std::string text(vq::TrimBlanks(browsed));
    const CVQDocNode* node = nullptr;
    if (const std::optional<std::string> path = LocalPathOf(text)) {
        const std::string saveDir = SaveDirectoryOf(doc);
        if (saveDir.size() > 1 && path->starts_with(saveDir)) {
            const std::string relative = path->substr(saveDir.size());
            info.onlineAddress = doc.Settings()->dirStr == 1 ? "http://" + relative
                                                             : StartDirectoryOf(doc) + relative;
            node = doc.Tree().FindByAddress(info.onlineAddress);
        }
        // Names the mapping made up (a default name, a stored query, a hashed name, a file of
        // another server) are found by the file itself, whose node knows the real address.
        if (!node)
            node = FindByLocalPath(doc, *path);
        // The node's own address replaces the derived one, read under the tree lock.
        if (node) {
            const std::lock_guard lock(doc.TreeLock());
            if (!node->Address().empty())
                info.onlineAddress = node->Address();
        }
    } else {
        // Text that is not a local path is taken as an address.
        info.onlineAddress = RemoveAllIgnoreCase(text, kErrorFolderInAddress);
        if (!info.onlineAddress.empty())
            node = doc.Tree().FindByAddress(info.onlineAddress);
    }
    if (!info.onlineAddress.empty())
        info.bits |= kErrOnline;
    // Without a node, only kErrNoNode is added to bits, along with kErrOnline if an address was
    // found.
    if (!node) {
        info.bits |= kErrNoNode;
        return info;
    }
    info.bits |= StatusBits(*node);
    info.errorCode = node->reason;
    // An unpositioned level is reported as 0. A file is offsite when its directory position is
    // kOtherServerPosition or below.
    info.level = node->level == kNoPosition ? 0 : node->level;
    info.offsite = node->dirPosition <= kOtherServerPosition;
    return info;
}

std::string CVQErrorPage::DefaultFolder() {
    return vq::ProgramDataFolder() + "/" + std::string(kErrorPageFolder);
}

namespace vq {

std::optional<std::string> NavigationErrorPage(CVQDoc& doc, std::string_view url,
                                               VQNavigationError error, const std::string& folder) {
    if (doc.Settings()->customErrorPage == 0 || error == VQNavigationError::Other)
        return std::nullopt;
    const CVQErrorPageInfo info = CVQErrorPage::Classify(doc, url);
    // Only a result with bits exactly kErrNoNode gets no page, meaning neither a node nor an
    // address. An address without a node still gets a page.
    if (info.bits == kErrNoNode)
        return std::nullopt;
    return CVQErrorPageText::Write(info, folder.empty() ? CVQErrorPage::DefaultFolder() : folder);
}

} // namespace vq
