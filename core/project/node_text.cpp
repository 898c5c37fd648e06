// The compact text of the contents tree's nodes.
#include "core/project/node_text.h"

#include <cstring>
#include <limits>

// Assign builds the new block before it frees the old one, so a throw from new leaves this text
// unchanged.
CVQNodeText& CVQNodeText::operator=(const CVQNodeText& other) {
    if (this != &other)
        Assign(other.View());
    return *this;
}

CVQNodeText& CVQNodeText::operator=(CVQNodeText&& other) noexcept {
    if (this != &other) {
        // The old block is released before the pointer is taken over, and other is left empty.
        Free();
        m_data = std::exchange(other.m_data, nullptr);
    }
    return *this;
}

void CVQNodeText::Assign(std::string_view text) {
    // Longer texts are cut to 4294967295 bytes so that the length fits the 32-bit header.
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        text = text.substr(0, std::numeric_limits<std::uint32_t>::max());
    char* block = nullptr;
    if (!text.empty()) {
        const auto length = static_cast<std::uint32_t>(text.size());
        block = new char[sizeof length + text.size()];
        std::memcpy(block, &length, sizeof length);
        std::memcpy(block + sizeof length, text.data(), text.size());
    }
    Free();
    m_data = block;
}

std::string_view CVQNodeText::View() const {
    if (!m_data)
        return {};
    std::uint32_t length = 0;
    // memcpy rather than a cast reads the length without aliasing or alignment concerns on the
    // char block.
    std::memcpy(&length, m_data, sizeof length);
    return {m_data + sizeof length, length};
}

void CVQNodeText::Free() {
    delete[] m_data;
    m_data = nullptr;
}
