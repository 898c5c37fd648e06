// Classification of names by the project's extension lists.
#include "core/project/file_class.h"

#include "core/address/text_util.h"
#include "core/project/project_settings.h"

namespace vq {

std::string_view PathExtension(std::string_view path) {
    // The extension is taken from the last name part only, so a dot in a directory name is
    // ignored: "a.b/c" gives an empty view.
    const std::size_t slash = FindLastSlash(path);
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // The last dot decides: "x.tar.gz" gives "gz", and a name ending in "." gives an empty
    // extension.
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

CVQFileClass ClassifyExtension(const CVQPrjSettings& settings, std::string_view ext) {
    CVQFileClass result;
    // An empty extension keeps the defaults: group 0 and extEnabled 1.
    if (ext.empty())
        return result;
    // The first list in kFileGroupOrder that holds ext wins, even if a later list also holds it.
    for (int group : kFileGroupOrder) {
        const CVQCustomArray* list = settings.ExtList(group);
        const CVQFileExt* entry = list ? FindExt(*list, ext) : nullptr;
        if (!entry)
            continue;
        result.group = group;
        result.extEnabled = entry->enabled;
        result.entry = entry;
        return result;
    }
    return result;
}

CVQFileClass ClassifyAddress(const CVQPrjSettings& settings, std::string_view address) {
    const std::size_t slash = FindLastSlash(address);
    std::string_view name = slash == std::string_view::npos ? address : address.substr(slash + 1);
    const std::size_t query = name.find_first_of("?^");
    if (query == 0 || name.empty()) {
        CVQFileClass page;
        page.group = kGroupHtml;
        return page;
    }
    if (query != std::string_view::npos)
        name = name.substr(0, query);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return ClassifyExtension(settings, name.substr(dot + 1));
}

} // namespace vq
