// The group table and the extension tables every new project starts from.
#include "core/project/file_types.h"

#include "core/address/text_util.h"
#include "core/resources/string_table.h"

namespace {

using Table = std::span<const std::string_view>;

// The order within a table is the order of the entries in a default list.
constexpr std::string_view kHtmlBase[] = {
    "htm", "html", "shtm", "shtml", "htms", "htmlx", "asp",  "pl",  "stm",  "stml", "idc", "htx",
    "xsp", "css",  "xml",  "rxml",  "cfm",  "cgi",   "htmp", "php", "php3", "nsf",  "jsp"};
constexpr std::string_view kHtmlExtra[] = {"aspx", "wml", "rss", "htc"};
constexpr std::string_view kImageBase[] = {"gif", "jpg",  "jpeg", "png", "bmp",
                                           "tif", "tiff", "xbm",  "fif"};
// The extra tables come into new projects' lists only; stored lists are changes against the base
// tables, which therefore never change. Today's web formats are extras for that reason.
constexpr std::string_view kImageExtra[] = {"wbmp", "svg", "svgz", "webp", "avif", "ico", "apng"};
constexpr std::string_view kAudioBase[] = {"au", "wav", "mid", "midi", "mp3", "m3u", "riff", "mp2"};
constexpr std::string_view kAudioExtra[] = {"pls", "ogg", "oga",  "opus",
                                            "m4a", "aac", "flac", "weba"};
constexpr std::string_view kVideoBase[] = {"mpg", "mpeg", "avi", "ani", "mov", "fli", "flc"};
constexpr std::string_view kVideoExtra[] = {"flv", "mp4", "m4v", "webm", "ogv"};
constexpr std::string_view kJavaBase[] = {"js", "class"};
constexpr std::string_view kJavaExtra[] = {"mjs"};
constexpr std::string_view kOtherBase[] = {"swf", "exe"};
constexpr std::string_view kOtherExtra[] = {"woff", "woff2", "ttf", "otf", "eot", "wasm"};
constexpr std::string_view kDocumentBase[] = {"doc", "pdf", "txt", "text", "wrl", "xls", "xlw"};
constexpr std::string_view kDocumentExtra[] = {"wrz", "vtt", "webmanifest"};
// Archive has no extra table; its row passes an empty span.
constexpr std::string_view kArchiveBase[] = {"zip", "arc", "gz",  "z",   "arj", "lha",
                                             "lay", "lei", "rar", "cab", "tar"};

// The base and extra spans point into the static arrays above, so they stay valid for the whole
// program.
struct GroupRow {
    int bit;
    int nameId;
    Table base;
    Table extra;
};

// In list order, matching kFileGroupOrder.
const GroupRow kGroups[] = {
    {vq::kGroupHtml, IDS_GROUP_HTML, kHtmlBase, kHtmlExtra},
    {vq::kGroupImage, IDS_GROUP_IMAGE, kImageBase, kImageExtra},
    {vq::kGroupAudio, IDS_GROUP_AUDIO, kAudioBase, kAudioExtra},
    {vq::kGroupVideo, IDS_GROUP_VIDEO, kVideoBase, kVideoExtra},
    {vq::kGroupJava, IDS_GROUP_JAVA, kJavaBase, kJavaExtra},
    {vq::kGroupDocument, IDS_GROUP_DOCUMENT, kDocumentBase, kDocumentExtra},
    {vq::kGroupArchive, IDS_GROUP_ARCHIVE, kArchiveBase, {}},
    {vq::kGroupOther, IDS_GROUP_OTHER, kOtherBase, kOtherExtra},
};

// kGroups is indexed with a position in kFileGroupOrder, so both must list the groups in the same
// order. Otherwise a group bit would get another group's name and tables.
const GroupRow* FindGroup(int groupBit) {
    const int index = vq::FileGroupIndex(groupBit);
    return index < 0 ? nullptr : &kGroups[index];
}

bool IsForbiddenInExtension(char c) {
    // Blanks, a dot, path separators and a double quote are rejected.
    return c == '.' || c == '/' || c == '\\' || c == '"' || c == ' ' || c == '\t' || c == '\r' ||
           c == '\n';
}

// One template serves both FindExt overloads; the return type follows the list's constness. The
// first matching entry in list order is returned.
template <typename List> auto FindIn(List& list, std::string_view ext) -> decltype(&list[0]) {
    for (auto& entry : list)
        if (vq::EqualsIgnoreCase(entry.ext, ext))
            return &entry;
    return nullptr;
}

} // namespace

namespace vq {

int FileGroupIndex(int groupBit) {
    // Only one exact group bit matches. Bit 4, combinations such as 3, and kGroupAll (511) all
    // give -1.
    for (std::size_t i = 0; i < kFileGroupCount; ++i)
        if (kFileGroupOrder[i] == groupBit)
            return static_cast<int>(i);
    return -1;
}

std::string FileGroupName(int groupBit) {
    const GroupRow* group = FindGroup(groupBit);
    return group ? VQText(group->nameId) : std::string();
}

std::span<const std::string_view> BaseExtensions(int groupBit) {
    const GroupRow* group = FindGroup(groupBit);
    return group ? group->base : Table{};
}

std::span<const std::string_view> ExtraExtensions(int groupBit) {
    const GroupRow* group = FindGroup(groupBit);
    return group ? group->extra : Table{};
}

std::optional<CVQFileExt> MakeFileExt(std::string_view text) {
    // Example: " .JPG " is trimmed to ".JPG", loses its dot to become "JPG", and is stored as
    // "jpg". Only one leading dot is dropped, so "..jpg" keeps a dot and is rejected below.
    text = TrimBlanks(text);
    if (text.starts_with('.'))
        text.remove_prefix(1);
    // The length is checked after trimming and dropping the dot, so " .abc" counts as 3
    // characters.
    if (text.empty() || text.size() > CVQFileExt::kMaxLength)
        return std::nullopt;
    for (char c : text)
        if (IsForbiddenInExtension(c))
            return std::nullopt;
    // The entry keeps its defaults: enabled 1 and no size limits.
    CVQFileExt entry;
    entry.ext = ToLowerAscii(text);
    return entry;
}

// For a value that is not one group bit, both spans are empty, so the list is empty.
CVQCustomArray DefaultExtList(int groupBit, bool withExtraExtensions) {
    CVQCustomArray list;
    const auto append = [&list](Table table) {
        for (std::string_view ext : table)
            list.push_back(CVQFileExt{.ext = std::string(ext)});
    };
    append(BaseExtensions(groupBit));
    if (withExtraExtensions)
        append(ExtraExtensions(groupBit));
    return list;
}

// Both overloads compare ignoring case, so "JPG" finds a stored "jpg".
const CVQFileExt* FindExt(const CVQCustomArray& list, std::string_view ext) {
    return FindIn(list, ext);
}

CVQFileExt* FindExt(CVQCustomArray& list, std::string_view ext) {
    return FindIn(list, ext);
}

} // namespace vq
