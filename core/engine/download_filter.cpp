// Allowed, the level check and Keep page.
#include "core/engine/download_filter.h"

#include "core/address/address.h"
#include "core/address/text_util.h"
#include "core/engine/url_filter_match.h"
#include "core/engine/url_parts.h"
#include "core/project/doc.h"
#include "core/project/file_class.h"
#include "core/project/size_limits.h"

namespace {

// A node counts as off the start server when its directory position is at or below
// kOtherServerPosition; LevelReason then uses the other-server level limit instead of the page
// level limit.
bool IsOffServer(const CVQDocNode& node) {
    return node.dirPosition <= kOtherServerPosition;
}

} // namespace

// Only the host name is kept. When offsite is 0, Judge compares each node's host with it, and an
// empty start host refuses every node with reason 0.
void CVQDownloadFilter::SetStartDirUrl(std::string_view startDirUrl) {
    m_startHost = vq::HostName(startDirUrl);
}

// Read from the run state on each call, so the current download's type decides.
bool CVQDownloadFilter::SpecialType() const {
    return IsSpecialDownload(m_doc.Run().downloadType);
}

// Three cases, checked in order: an image with imageAlways on; a node of any other non-zero,
// non-HTML group with nonHtmlAlways on; and an HTML-group node whose extension is css, compared
// without case.
bool CVQDownloadFilter::IsCovered(const CVQPrjSettings& s, const CVQDocNode& node,
                                  std::string_view ext) const {
    if (s.imageAlways && node.group == vq::kGroupImage)
        return true;
    if (s.nonHtmlAlways && node.group != 0 && node.group != vq::kGroupImage &&
        node.group != vq::kGroupHtml)
        return true;
    return node.group == vq::kGroupHtml && vq::EqualsIgnoreCase(ext, "css");
}

// Decides without touching the node; Allowed writes the verdict to it and WouldPass only reads it.
// The order matters: special types pass first, then the preview rule, the URL filter, covered
// files, the server, the start directory and the file types.
CVQDownloadFilter::Verdict CVQDownloadFilter::Judge(const CVQDocNode& node, bool special,
                                                    bool preview) const {
    if (special)
        return {true};
    const std::shared_ptr<const CVQPrjSettings> settings = m_doc.Settings();
    const CVQPrjSettings& s = *settings;
    const auto refuse = [](int reason) { return Verdict{false, reason}; };

    if (preview && !s.detPrev && !node.IsHtml())
        return refuse(kSkipPreview);

    // An including URL filter passes the node past every later rule and marks it forced in.
    switch (vq::MatchUrlFilters(s.urlFilter, node.Address())) {
    case VQFilterVerdict::kInclude:
        return {true, 0, true};
    case VQFilterVerdict::kExclude:
        return refuse(kSkipUrlFilter);
    case VQFilterVerdict::kNone:
        break;
    }

    // A covered node is judged by the file types alone; a style sheet counts as HTML.
    const std::string_view ext = vq::AddressExtension(node.Address());
    if (IsCovered(s, node, ext)) {
        const bool typeWanted = (s.fileTypes & node.group) != 0 && node.extEnabled == 1;
        return typeWanted ? Verdict{true} : refuse(kSkipFileFilter);
    }

    if (s.offsite == 0) {
        const std::string host = vq::HostName(node.Address());
        // Reason 0 leaves the node's earlier skip reason in place.
        if (host.empty() || m_startHost.empty())
            return refuse(0);
        if (!vq::SameServer(host, m_startHost))
            return refuse(kSkipOtherServer);
    }
    // A negative directory position lies outside the start directory, which down == 1 refuses.
    if (s.down == 1 && node.dirPosition < 0)
        return refuse(kSkipOutsideStartDir);

    // An unknown group is let through: the server's answer classifies the file, and the client
    // applies the size limits then.
    const bool groupWanted = node.group == 0 || node.IsHtml() || (s.fileTypes & node.group) != 0;
    if (groupWanted && node.extEnabled == 1)
        return {true};
    return refuse(kSkipFileFilter);
}

int CVQDownloadFilter::LevelReason(const CVQDocNode& node, bool special) const {
    if (special)
        return 0;
    const std::shared_ptr<const CVQPrjSettings> settings = m_doc.Settings();
    const CVQPrjSettings& s = *settings;
    const bool offServer = IsOffServer(node);
    const bool limited = offServer ? s.limOl != 0 : s.limL != 0;
    if (!limited)
        return 0;
    // An image on the last allowed page level is still fetched.
    const long long limit =
        static_cast<long long>(offServer ? s.maxOl : s.maxL) + (node.IsHtml() ? 0 : 1);
    return node.level <= limit ? 0 : kSkipLevel;
}

// A verdict with reason 0 leaves node.reason as it was.
bool CVQDownloadFilter::Allowed(CVQDocNode& node) const {
    const Verdict verdict = Judge(node, SpecialType(), m_doc.Run().preview);
    if (verdict.forcedIn)
        node.selection |= kSelForcedIn;
    if (verdict.reason != 0)
        node.reason = verdict.reason;
    return verdict.allowed;
}

bool CVQDownloadFilter::LevelCheck(CVQDocNode& node) const {
    const int reason = LevelReason(node, SpecialType());
    if (reason == 0)
        return true;
    node.reason = reason;
    return false;
}

// Passes special and preview as false, so the running download's type and preview mode do not
// count here.
bool CVQDownloadFilter::WouldPass(const CVQDocNode& node) const {
    return Judge(node, false, false).allowed && LevelReason(node, false) == 0;
}

bool CVQDownloadFilter::FromAnyLocation(const CVQDocNode& node) const {
    return IsCovered(*m_doc.Settings(), node, vq::AddressExtension(node.Address()));
}

bool CVQDownloadFilter::KeepPage(const CVQDocNode& node, std::uint64_t size) const {
    if (!node.IsHtml())
        return true; // their limits were applied before the download
    const std::shared_ptr<const CVQPrjSettings> settings = m_doc.Settings();
    const CVQPrjSettings& s = *settings;
    if ((s.fileTypes & vq::kGroupHtml) == 0 || node.extEnabled != 1)
        return false;
    // The type is read from the local path's extension. Only an HTML classification hands its
    // extension entry to the size limits.
    const CVQFileClass cls = vq::ClassifyExtension(s, vq::PathExtension(node.LocalPath()));
    const CVQFileExt* entry = cls.group == vq::kGroupHtml ? cls.entry : nullptr;
    return vq::SizeLimitVerdict(s, entry, size) == 0;
}
