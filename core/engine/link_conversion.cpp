// Converted link and the would-be-converted test.
#include "core/engine/link_conversion.h"

#include "core/address/address.h"
#include "core/address/local_link.h"
#include "core/address/local_path_mapper.h"
#include "core/project/doc.h"
#include "core/project/node_placement.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <sys/stat.h>

namespace {

bool IsStoredFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A node whose download failed or that the filters left out.
bool IsKnownAbsent(const CVQDocNode& node) {
    const int status = node.status;
    return status == kStatusError || status == kStatusFiltered;
}

// Every pass gets a number of its own, whichever conversion runs it.
std::atomic<std::uint64_t> g_passes{0};

// What a thread read at its first link of a pass: the pass's starting directory and path
// mapping, without a lock or a copy per link.
struct CVQPassView {
    std::uint64_t pass = 0;
    std::string startDirUrl;
    std::shared_ptr<const CVQLocalPathMapper> mapper;
};

const CVQPassView& PassView(CVQDoc& doc, std::uint64_t pass) {
    thread_local CVQPassView view;
    if (view.pass != pass) {
        view.startDirUrl = doc.StartDirUrl();
        view.mapper = doc.Mapper();
        view.pass = pass;
    }
    return view;
}

std::int8_t Narrow(int value) {
    return static_cast<std::int8_t>(std::clamp(value, -1, 3));
}

} // namespace

CVQLinkConversion::CVQRules CVQLinkConversion::ReadRules(CVQDoc& doc) {
    const std::shared_ptr<const CVQPrjSettings> settings = doc.Settings();
    const CVQDownloadState& run = doc.Run();
    // The "Convert Links" command converts also when the setting says not to.
    const int updLinks = settings->updLinks == 0 && run.convertCommand ? 1 : settings->updLinks;
    return {Narrow(updLinks), Narrow(run.conversionScope), Narrow(settings->offsite), false};
}

CVQLinkConversion::CVQRules CVQLinkConversion::Rules(CVQDoc& doc) const {
    const CVQRules rules = m_passRules.load(std::memory_order_acquire);
    return rules.inPass ? rules : ReadRules(doc);
}

void CVQLinkConversion::BeginPass(CVQDoc& doc) {
    CVQRules rules = ReadRules(doc);
    rules.inPass = true;
    m_passNumber.store(++g_passes, std::memory_order_relaxed);
    m_passRules.store(rules, std::memory_order_release);
}

void CVQLinkConversion::EndPass() {
    m_passRules.store(CVQRules{}, std::memory_order_release);
}

bool CVQLinkConversion::WouldBeConverted(CVQDoc& doc, const CVQRules& rules,
                                         std::string_view address, int dirPosition,
                                         const CVQDocNode* node) const {
    if (rules.scope == 0)
        return true;
    if (dirPosition >= 0 && dirPosition != kNoPosition)
        return rules.updLinks == 1 || rules.updLinks == 2;
    if (rules.updLinks == 2)
        return true;
    if (rules.updLinks != 1)
        return false;
    if (rules.offsite != 0)
        return true;
    if (m_filters.urlFilter)
        if (const std::optional<bool> included = m_filters.urlFilter(doc, address))
            return *included;
    return node && m_filters.fromAnyLocation && m_filters.fromAnyLocation(doc, *node);
}

bool CVQLinkConversion::WouldBeConverted(CVQDoc& doc, std::string_view address, int dirPosition,
                                         const CVQDocNode* node) const {
    return WouldBeConverted(doc, Rules(doc), address, dirPosition, node);
}

bool CVQLinkConversion::WouldBeConverted(CVQDoc& doc, const CVQDocNode& node) const {
    std::string address;
    {
        const std::lock_guard lock(doc.TreeLock());
        address = node.Address();
    }
    int position = node.dirPosition;
    if (position == kNoPosition)
        position = vq::DirectoryPosition(address, doc.StartDirUrl());
    return WouldBeConverted(doc, address, position, &node);
}

std::optional<std::string> CVQLinkConversion::ConvertedLink(CVQDoc& doc,
                                                            const CVQLinkToConvert& link) {
    if (link.link.empty() || link.link.front() == '#')
        return std::nullopt;
    const CVQRules rules = Rules(doc);
    if (rules.updLinks == 0)
        return std::nullopt;

    // Each thread keeps the room of its texts from one link to the next.
    thread_local std::string resolved;
    thread_local std::string target;
    thread_local std::string relative;
    vq::ResolveLinkInto(link.link, link.pageDirUrl, link.pageAddress, resolved);
    const std::size_t hash = std::min(resolved.find('#'), resolved.size());
    const std::string_view address = std::string_view(resolved).substr(0, hash);
    const std::string_view fragment = std::string_view(resolved).substr(hash);

    // The file the address is stored in: where its node keeps it (a renamed file, a file of
    // another start address, a name chosen by the server's answer), else where it would be.
    target.clear();
    const CVQDocNode* node = link.target;
    if (!link.targetKnown) {
        node = doc.Tree().FindByAddress(address, target);
    } else if (node) {
        const std::shared_lock lock(doc.TreeLock());
        target.assign(node->LocalPath());
    }
    const CVQPassView* pass =
        rules.inPass ? &PassView(doc, m_passNumber.load(std::memory_order_relaxed)) : nullptr;
    if (target.empty() && pass) {
        target = pass->mapper->Map(address, true, link.isHtml).path;
    } else if (target.empty()) {
        bool renamed = false; // the project's flag is the download's business, not the pass's
        target = doc.MapToLocalPath(address, true, link.isHtml, &renamed).path;
    }
    if (target.empty())
        return std::nullopt;

    if (rules.updLinks == 1) {
        // "Convert only DOWNLOADED links": a target that failed or was left out is not in the
        // copy; its link says where it lives on the server, as it did on the site.
        if (node && IsKnownAbsent(*node) && !IsStoredFile(target))
            return resolved;
        if (link.requireExisting) {
            // A node downloaded by this run (or kept from an earlier one) has its file: the
            // disk is asked only about the others, once per link of a page being read.
            const bool stored = node && node->status == kStatusDownloaded;
            if (!stored && !IsStoredFile(target))
                return std::nullopt;
        } else {
            int position = node ? node->dirPosition : kNoPosition;
            if (position == kNoPosition)
                position =
                    vq::DirectoryPosition(address, pass ? pass->startDirUrl : doc.StartDirUrl());
            if (!WouldBeConverted(doc, rules, address, position, node))
                return std::nullopt;
        }
    }

    std::string text;
    if (link.absolute) {
        text = "file://";
        vq::AppendEncodedLocalPath(target, text);
    } else {
        vq::RelativeLinkPath(target, link.pagePath, relative);
        text.reserve(relative.size() + fragment.size() + 16);
        vq::AppendEncodedLocalPath(relative, text);
    }
    text += fragment;
    return text;
}
