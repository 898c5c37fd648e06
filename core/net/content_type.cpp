// The group and content-class tables of content types.
#include "core/net/content_type.h"

#include "core/address/text_util.h"
#include "core/project/file_class.h"
#include "core/project/project_settings.h"

#include <algorithm>

namespace {

// Both parts are matched ignoring case by InList.
struct TypePair {
    std::string_view type;
    std::string_view subtype;
};

// Types that give kClassSpecial.
constexpr TypePair kSpecialTypes[] = {
    {"text", "xml"},
    {"application", "pdf"},
    {"application", "rss+xml"},
    {"application", "xml"},
    {"application", "x-shockwave-flash"},
    {"audio", "x-mpegurl"},
    {"video", "x-flv"},
    {"image", "svg+xml"},
    {"image", "svg-xml"},
};

// Types that give kClassWmlVrml.
constexpr TypePair kWmlVrmlTypes[] = {
    {"text", "vnd.wap.wml"},
    {"x-world", "x-vrml"},
    {"model", "vrml"},
};

// Splits at the first "/"; the subtype ends at the first ";". Blanks around either are dropped.
bool SplitType(std::string_view value, std::string_view& type, std::string_view& subtype) {
    // For example, "Text/HTML ; charset=utf-8" gives type "Text" and subtype "HTML".
    const std::size_t slash = value.find('/');
    if (slash == std::string_view::npos)
        return false;
    type = vq::TrimBlanks(value.substr(0, slash));
    subtype = value.substr(slash + 1);
    subtype = vq::TrimBlanks(subtype.substr(0, subtype.find(';')));
    // A part longer than 127 bytes makes the whole value count as having no type.
    return type.size() <= vq::kMaxTypePart && subtype.size() <= vq::kMaxTypePart;
}

bool InList(std::span<const TypePair> list, std::string_view type, std::string_view subtype) {
    return std::any_of(list.begin(), list.end(), [&](const TypePair& pair) {
        return vq::EqualsIgnoreCase(pair.type, type) && vq::EqualsIgnoreCase(pair.subtype, subtype);
    });
}

// The project's own spelling of ext when its list for group holds it.
std::string ListExtension(const CVQPrjSettings& settings, int group, std::string_view ext) {
    // A missing list or a missing entry gives an empty string, which callers read as "not in the
    // group". A hit gives the project's own spelling rather than the server's.
    const CVQCustomArray* list = settings.ExtList(group);
    const CVQFileExt* entry = list ? vq::FindExt(*list, ext) : nullptr;
    return entry ? entry->ext : std::string();
}

// The cast to unsigned char keeps bytes of 0x80 and above from counting as control characters.
bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

} // namespace

namespace vq {

int ContentClassOf(std::string_view contentType) {
    std::string_view type, subtype;
    if (!SplitType(contentType, type, subtype))
        return kClassOrdinary;
    // The special list is checked first, so a pair found in both lists gets class 1.
    if (InList(kSpecialTypes, type, subtype))
        return kClassSpecial;
    if (InList(kWmlVrmlTypes, type, subtype))
        return kClassWmlVrml;
    return kClassOrdinary;
}

CVQContentKind KindFromContentType(const CVQPrjSettings& settings, std::string_view contentType) {
    CVQContentKind kind;
    // Set before the split, so even a value without "/" that contains "text/" counts as text.
    kind.isText = FindIgnoreCase(contentType, "text/") != std::string_view::npos;
    std::string_view type, subtype;
    if (!SplitType(contentType, type, subtype))
        return kind;
    kind.contentClass = ContentClassOf(contentType);
    const auto is = [](std::string_view a, std::string_view b) { return EqualsIgnoreCase(a, b); };
    const auto kept = [&](int group) { return ListExtension(settings, group, subtype); };
    // A text subtype found in the HTML list keeps the list's spelling. "plain" goes to documents,
    // and any other text subtype, such as "css", goes to HTML with no extension.
    if (is(type, "text")) {
        if (std::string html = kept(kGroupHtml); !html.empty()) {
            kind.group = kGroupHtml;
            kind.extension = std::move(html);
        } else {
            kind.group = is(subtype, "plain") ? kGroupDocument : kGroupHtml;
        }
    } else if (is(type, "image")) {
        kind.group = kGroupImage;
        kind.extension = kept(kGroupImage);
    } else if (is(type, "audio")) {
        kind.group = kGroupAudio;
        kind.extension = kept(kGroupAudio);
    } else if (is(type, "video")) {
        kind.group = kGroupVideo;
        kind.extension = kept(kGroupVideo);
    } else if (is(type, "application")) {
        // The order of checks decides the result: zip, then XML and RSS, then the document list,
        // then "x-javascript". A document list holding "x-javascript" therefore wins over the Java
        // group.
        if (is(subtype, "zip") || is(subtype, "x-zip-compressed")) {
            kind.group = kGroupArchive;
            kind.extension = "zip";
        } else if (is(subtype, "rss+xml") || is(subtype, "xml")) {
            kind.group = kGroupHtml;
            kind.extension = kept(kGroupHtml);
        } else if (std::string document = kept(kGroupDocument); !document.empty()) {
            kind.group = kGroupDocument;
            kind.extension = std::move(document);
        } else if (is(subtype, "x-javascript")) {
            kind.group = kGroupJava;
            kind.extension = "js";
        } else {
            kind.group = kGroupOther;
        }
    } else if ((is(type, "x-world") && is(subtype, "x-vrml")) ||
               (is(type, "model") && is(subtype, "vrml"))) {
        kind.group = kGroupDocument;
        // For example, "X-VRML" becomes the extension "x-vrml".
        kind.extension = ToLowerAscii(subtype);
    }
    // Any other type has no group, so its subtype never renames a stored file.
    return kind;
}

std::string DispositionFileName(std::string_view disposition, bool* reduced) {
    if (reduced)
        *reduced = false;
    // The first "filename" anywhere in the value is used, with case ignored.
    const std::size_t key = FindIgnoreCase(disposition, "filename");
    if (key == std::string_view::npos)
        return {};
    const std::size_t equals = disposition.find('=', key);
    if (equals == std::string_view::npos)
        return {};
    std::string_view value = TrimBlanks(disposition.substr(equals + 1));
    // A quoted name runs to the next quote or to the end. An unquoted one runs to ";" and is
    // trimmed.
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        value = value.substr(0, value.find('"'));
    } else {
        value = TrimBlanks(value.substr(0, value.find(';')));
    }
    const std::string_view raw = value;
    // Only the part after the last slash is kept: "../dir/a.txt" becomes "a.txt", and reduced is
    // set.
    const std::size_t slash = FindLastSlash(value);
    if (slash != std::string_view::npos)
        value = value.substr(slash + 1);
    std::string name;
    std::copy_if(value.begin(), value.end(), std::back_inserter(name),
                 [](char c) { return !IsControl(c); });
    // A bare "." or ".." would name a folder, so no name is given for it.
    if (name == "." || name == "..")
        name.clear();
    // raw is taken after the quotes are removed, so quoting alone does not count as reducing the
    // name.
    if (reduced)
        *reduced = name != raw;
    return name;
}

CVQContentKind KindFromDisposition(const CVQPrjSettings& settings, std::string_view disposition) {
    CVQContentKind kind;
    const std::string name = DispositionFileName(disposition, &kind.nameReduced);
    kind.fileName = name;
    // The group comes from the name's extension through the project's extension lists.
    kind.group = ClassifyExtension(settings, PathExtension(name)).group;
    kind.isText = kind.group == kGroupHtml;
    // A name of no group gives no extension, so the stored name is kept.
    if (kind.group == 0)
        return kind;
    // Splits at the first dot: "a.tar.gz" offers "tar.gz", which IsSafeExtension must then accept.
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos && IsSafeExtension(name.substr(dot + 1)))
        kind.extension = name.substr(dot + 1);
    return kind;
}

bool IsSafeExtension(std::string_view extension) {
    if (extension.empty() || extension.find("..") != std::string_view::npos)
        return false;
    return std::none_of(extension.begin(), extension.end(),
                        [](char c) { return IsSlash(c) || IsControl(c); });
}

std::string ContentTypeForFile(const CVQPrjSettings& settings, std::string_view fileName) {
    // Uses the last dot and lower case: "Photo.JPG" gives "jpg".
    const std::size_t dot = fileName.rfind('.');
    const std::string ext =
        dot == std::string_view::npos ? std::string() : ToLowerAscii(fileName.substr(dot + 1));
    const auto inGroup = [&](int group) { return !ListExtension(settings, group, ext).empty(); };
    // Checked before any list is searched: a name with no extension gets no type.
    if (ext.empty())
        return {};
    if (inGroup(kGroupHtml))
        return "text/html";
    // Groups are tried in the order HTML, image, document; an extension in several lists takes the
    // first of them.
    if (inGroup(kGroupImage)) {
        if (ext == "png" || ext == "gif")
            return "image/" + ext;
        if (ext == "jpg" || ext == "jpeg" || ext == "jpe")
            return "image/jpeg";
        // Any other image extension gets the bare prefix "image/".
        return "image/";
    }
    if (inGroup(kGroupDocument)) {
        if (ext == "pdf")
            return "application/pdf";
        if (ext == "doc")
            return "application/msword";
        return "application/";
    }
    return {};
}

} // namespace vq
