// A table of texts by node id that grows only as far as the highest id with a tag.
#include "core/project/entity_tags.h"

namespace {

// Visible ASCII and the bytes above it; no space, no control character, no DEL.
bool IsTagByte(unsigned char c) {
    return c > 0x20 && c != 0x7F;
}

bool IsQuoted(std::string_view tag) {
    if (tag.starts_with("W/"))
        tag.remove_prefix(2);
    return tag.size() >= 2 && tag.front() == '"' && tag.back() == '"' &&
           tag.substr(1, tag.size() - 2).find('"') == std::string_view::npos;
}

} // namespace

void CVQEntityTags::Set(std::uint32_t id, std::string_view tag) {
    if (!vq::IsUsableEntityTag(tag)) {
        Remove(id);
        return;
    }
    if (id >= m_byId.size())
        m_byId.resize(static_cast<std::size_t>(id) + 1);
    m_byId[id].Assign(tag);
}

std::string_view CVQEntityTags::Of(std::uint32_t id) const {
    return id < m_byId.size() ? m_byId[id].View() : std::string_view();
}

void CVQEntityTags::Remove(std::uint32_t id) {
    if (id < m_byId.size())
        m_byId[id] = CVQNodeText();
}

namespace vq {

bool IsUsableEntityTag(std::string_view tag) {
    if (tag.empty() || tag.size() > CVQEntityTags::kMaxLength || tag == "*")
        return false;
    for (const char c : tag)
        if (!IsTagByte(static_cast<unsigned char>(c)) || c == ',')
            return false;
    return tag.find('"') == std::string_view::npos || IsQuoted(tag);
}

} // namespace vq
