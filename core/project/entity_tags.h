// The entity tags (ETag) that servers gave the stored files of a tree's nodes, kept beside the
// nodes by id: few nodes have one, and a node record stays as small as it is.
#pragma once

#include "core/project/node_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class CVQEntityTags {
public:
    // Longer tags are not kept: no server needs more, and each one is sent back in a header.
    static constexpr std::size_t kMaxLength = 512;

    // Sets the tag of the node with id; an empty or unusable tag removes it.
    void Set(std::uint32_t id, std::string_view tag);
    // Empty when the node has none.
    std::string_view Of(std::uint32_t id) const;
    void Remove(std::uint32_t id);
    void Clear() { m_byId.clear(); }
    void Swap(CVQEntityTags& other) noexcept { m_byId.swap(other.m_byId); }

    // Calls visit(id, tag) for every node with a tag, in the order of the ids.
    template <typename Visit> void ForEach(Visit visit) const {
        for (std::size_t id = 0; id < m_byId.size(); ++id)
            if (!m_byId[id].Empty())
                visit(static_cast<std::uint32_t>(id), m_byId[id].View());
    }

private:
    std::vector<CVQNodeText> m_byId;
};

namespace vq {

// Whether a tag from a server or a project file may be kept and sent back in If-None-Match: at
// most kMaxLength visible characters, a quoted tag ("x" or W/"x") when it has quotes, no list
// separator, and not "*" (which would match any file the server has).
bool IsUsableEntityTag(std::string_view tag);

} // namespace vq
