// A hash of the path to every node that ever held it.
#include "core/project/local_path_index.h"

#include "core/project/doc_node.h"

#include <functional>

namespace {

// std::hash of a string_view hashes only the characters, so equal paths give equal keys whatever
// string holds them.
std::uint64_t PathHash(std::string_view path) {
    return std::hash<std::string_view>{}(path);
}

} // namespace

void CVQLocalPathIndex::Insert(CVQDocNode* node) {
    const std::string_view path = node->LocalPath();
    if (!path.empty())
        m_nodes.emplace(PathHash(path), node);
}

CVQDocNode* CVQLocalPathIndex::Find(std::string_view path, const CVQDocNode* except) const {
    // Different paths can share a hash, so every entry under the key is compared, and the first
    // match in the range's order is returned.
    const auto [first, last] = m_nodes.equal_range(PathHash(path));
    for (auto it = first; it != last; ++it)
        if (it->second != except && it->second->LocalPath() == path)
            return it->second;
    return nullptr;
}
