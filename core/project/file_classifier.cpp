// The extension-list snapshot and the page/file kind of a node.
#include "core/project/file_classifier.h"

#include "core/address/text_util.h"
#include "core/project/doc_node.h"
#include "core/project/project_settings.h"

#include <algorithm>
#include <array>

namespace {

bool IsOneOf(std::string_view ext, std::initializer_list<std::string_view> list) {
    // A case-insensitive match against a short literal list.
    return std::any_of(list.begin(), list.end(),
                       [ext](std::string_view e) { return vq::EqualsIgnoreCase(ext, e); });
}

} // namespace

CVQFileClassifier::CVQFileClassifier(const CVQPrjSettings& settings) {
    for (int group : vq::kFileGroupOrder) {
        const CVQCustomArray* list = settings.ExtList(group);
        if (!list)
            continue;
        // try_emplace keeps the first entry per lower-cased extension. Because the groups are
        // walked in kFileGroupOrder, the snapshot picks the same group as vq::ClassifyExtension. A
        // duplicate within one list also keeps its first entry.
        for (const CVQFileExt& entry : *list)
            m_byExt.try_emplace(vq::ToLowerAscii(entry.ext), Entry{group, entry.enabled});
    }
}

CVQFileClass CVQFileClassifier::ClassifyExtension(std::string_view ext) const {
    // Longer extensions return group 0 without a lookup. The bound also lets the lower-casing use
    // a fixed buffer of kMaxLength characters.
    if (ext.empty() || ext.size() > CVQFileExt::kMaxLength)
        return {};
    std::array<char, CVQFileExt::kMaxLength> lower{};
    for (std::size_t i = 0; i < ext.size(); ++i)
        lower[i] = vq::AsciiLower(ext[i]);
    // The key uses only the first ext.size() characters of the buffer; the zeroed rest is ignored.
    const auto it = m_byExt.find(std::string(lower.data(), ext.size()));
    CVQFileClass result;
    if (it != m_byExt.end()) {
        result.group = it->second.group;
        result.extEnabled = it->second.extEnabled;
    }
    return result;
}

namespace vq {

int NodeKindFor(int group, int contentClass, std::string_view ext, bool whenAdded) {
    // Content class 1 makes a file of the Document, Other, Audio, Video or Image group a page
    // whatever its extension. Archive and unknown groups fall to default and stay files.
    const bool special = contentClass == 1;
    bool page = false;
    switch (group) {
    case kGroupHtml:
    case kGroupJava:
        page = true;
        break;
    case kGroupDocument:
        page = special || IsOneOf(ext, {"pdf", "wrl", "wrz"});
        break;
    case kGroupOther:
        page = special || IsOneOf(ext, {"swf"});
        break;
    case kGroupAudio:
        page = special || IsOneOf(ext, {"m3u"});
        break;
    case kGroupVideo:
        page = special || IsOneOf(ext, {"flv"});
        break;
    case kGroupImage:
        page = special || IsOneOf(ext, {"svg", "svgz"});
        break;
    default:
        break;
    }
    // When the node comes from a link, class 1 or 2 overrides the group. For example, a group-0
    // file with class 2 and whenAdded set becomes kNodePage.
    if (whenAdded && (contentClass == 1 || contentClass == 2))
        page = true;
    return page ? kNodePage : kNodeFile;
}

} // namespace vq
