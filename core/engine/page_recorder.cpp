// Recording a browsed page and what it needs.
#include "core/engine/page_recorder.h"

#include "core/address/address.h"
#include "core/address/text_util.h"
#include "core/content/parser.h"
#include "core/engine/url_parts.h"
#include "core/net/client.h"
#include "core/net/local_copy.h"
#include "core/project/doc.h"
#include "core/project/file_class.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Record sets m_nesting to 0. Each frame, script or style sheet read for links adds one, and no
// read starts once the count reaches this limit.
constexpr int kMaxNesting = 10;

// The text after the last slash, or the whole path when there is none: a/b.htm gives b.htm.
std::string FileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsExtension(std::string_view address, std::string_view ext) {
    return vq::EqualsIgnoreCase(vq::AddressExtension(address), ext);
}

// A page on its parent page's level without children of its own: a frame of that page.
bool IsFramePage(const CVQDocNode& node, const CVQDocNode& page) {
    return node.IsHtml() && node.level == page.level && !node.HasChildren();
}

// The next node of page's subtree in pre-order that is not below node.
CVQDocNode* NextAfterSubtree(const CVQDocNode* node, const CVQDocNode* page) {
    // Walks up from node, without going past page, to the first ancestor that has a next sibling.
    // The result is null once page's subtree is exhausted.
    for (const CVQDocNode* n = node; n && n != page; n = n->parent)
        if (CVQDocNode* next = n->next)
            return next;
    return nullptr;
}

// The error_code overload: a file that cannot be removed is left behind without an exception.
void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

} // namespace

// A file found in the URL cache is used where it is and is not temporary. Only a fetched file is
// temporary, and the caller must remove it.
bool CVQPageRecorder::Fetch(CVQInet& inet, const std::string& address, std::string& file,
                            bool& temporary) {
    std::uint64_t cachedSize = 0;
    temporary = false;
    if (CVQInet::FindInUrlCache(address, std::nullopt, 0, cachedSize, file))
        return true;
    std::uint64_t bytes = 0;
    temporary = inet.FetchToFile(address, m_doc, file, bytes);
    return temporary;
}

// Copies the file to the path mapped from the address and clamps the size to 32 bits. changed is
// true when status, path or size differ, or when an HTML page has no children yet, so that it gets
// parsed.
bool CVQPageRecorder::Store(CVQDocNode& node, const std::string& file, bool& changed) {
    const std::string address(node.Address());
    const std::string path = m_doc.MapToLocalPath(address, false, true).path;
    const CVQCopyResult copy = CopyLocalFile(file, m_doc.CopyFolderOf(path), path, nullptr);
    if (copy.end != CVQCopyResult::kCopied)
        return false;
    const auto size = static_cast<std::uint32_t>(std::min<std::uint64_t>(copy.length, 0xFFFFFFFFu));
    changed = node.status != kStatusDownloaded || !vq::EqualsIgnoreCase(node.LocalPath(), path) ||
              node.size != size || (node.IsHtml() && !node.HasChildren());
    node.status = kStatusDownloaded;
    node.size = size;
    m_doc.Tree().SetLocalPath(&node, path);
    m_doc.TreeNotice(&node, VQTreeChange::Changed);
    return true;
}

bool CVQPageRecorder::Record(const std::string& address) {
    CVQInet inet;
    if (!inet.OpenSession(m_doc, false))
        return false;
    std::string source;
    bool temporary = false;
    if (!Fetch(inet, address, source, temporary))
        return false;
    // Removes a fetched temporary file on every exit after the fetch succeeded.
    const auto cleanUp = [&] {
        if (temporary)
            RemoveFile(source);
    };

    if (!m_doc.ExpandSaveDirectory(true)) {
        cleanUp();
        return false;
    }
    const std::shared_ptr<const CVQPrjSettings> held = m_doc.Settings();
    const CVQPrjSettings& settings = *held;
    if (m_doc.StartDirUrl().empty() && !settings.startUrl.empty())
        m_doc.SetStartDirUrl(vq::DirectoryUrl(settings.startUrl.front()));

    // An address missing from the tree is added under the root at level 0. It becomes the start
    // address when the settings have none.
    CVQDocNode* node = m_doc.Tree().FindByAddress(address);
    if (!node) {
        const CVQFileClass cls = vq::ClassifyAddress(settings, address);
        const std::string path = m_doc.MapToLocalPath(address, false, true).path;
        const std::string title = FileName(path);
        node = m_doc.Tree().AddNode(
            m_doc.Tree().Root(),
            CVQNodeInit{.kind = cls.group == vq::kGroupHtml ? kNodePage : kNodeFile,
                        .address = address,
                        .title = title,
                        .group = cls.group,
                        .extEnabled = cls.extEnabled,
                        .dirPosition = 0,
                        .level = 0});
        if (!node) {
            cleanUp();
            return false;
        }
        m_doc.TreeNotice(node, VQTreeChange::Added);
        if (settings.startUrl.empty() || settings.startUrl.front().empty())
            m_doc.EditSettings([&address](CVQPrjSettings& s) { s.AddStartUrl(address); });
    }

    bool changed = false;
    const bool stored = Store(*node, source, changed);
    cleanUp();
    if (!stored)
        return false;
    // Links are read only when the stored copy changed.
    if (changed) {
        CVQParser parser;
        parser.UseClient(inet);
        const std::string path(node->LocalPath());
        parser.ParseFile(address, path, node, 0, m_doc);
        m_nesting = 0;
        RecordDescendants(inet, parser, *node);
    }
    m_doc.SetModified();
    return true;
}

// Walks page's subtree in pre-order. Frames, images, style sheets and scripts are fetched and
// stored, but only frames, scripts and style sheets are read for links and recursed into.
void CVQPageRecorder::RecordDescendants(CVQInet& inet, CVQParser& parser, CVQDocNode& page) {
    CVQDocNode* d = page.firstChild;
    while (d) {
        const std::string address(d->Address());
        const bool frame = IsFramePage(*d, page);
        const bool needed = frame || d->group == vq::kGroupImage || IsExtension(address, "css") ||
                            IsExtension(address, "js");
        std::string source;
        bool temporary = false;
        bool readIt = false;
        if (needed && !address.empty() && Fetch(inet, address, source, temporary)) {
            bool changed = false;
            if (Store(*d, source, changed) && m_nesting < kMaxNesting &&
                (frame || IsExtension(address, "js") || IsExtension(address, "css"))) {
                const std::string path(d->LocalPath());
                parser.ParseFile(address, path, d, 0, m_doc);
                RecordDescendants(inet, parser, *d);
                ++m_nesting;
                readIt = true;
            }
            if (temporary)
                RemoveFile(source);
        }
        // A node read for links had its own subtree recorded just now.
        d = readIt ? NextAfterSubtree(d, &page) : CVQDocTree::NextPreOrder(d, &page);
    }
}
