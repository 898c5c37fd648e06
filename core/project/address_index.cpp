// Linear probing with backward-shift deletion, so that removals leave no tombstones behind.
#include "core/project/address_index.h"

#include "core/address/address.h"
#include "core/address/text_util.h"
#include "core/project/doc_node.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kInitialEntries = 800;

std::size_t CapacityFor(std::size_t entries) {
    std::size_t capacity = 1024;
    while (capacity / 4 * 3 < entries)
        capacity *= 2;
    return capacity;
}

// The slot an entry would like: in the circular run from home to here, it may not be moved to
// hole unless its home lies outside (hole, here].
bool MayMoveTo(std::size_t home, std::size_t hole, std::size_t here) {
    if (hole <= here)
        return home <= hole || home > here;
    return home <= hole && home > here;
}

// The eight bytes of word with the ASCII capitals made small, as vq::AsciiLower does each: a
// byte gets 0x20 when it lies in 'A'..'Z'; no byte carries into the next.
std::uint64_t LowerAsciiLetters(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t low = word & ~kHigh;
    const std::uint64_t fromA = low + (0x80 - 'A') * kOnes;     // high bit: at least 'A'
    const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes; // high bit: past 'Z'
    const std::uint64_t capitals = fromA & ~pastZ & ~word & kHigh;
    return word | (capitals >> 2);
}

} // namespace

CVQAddressIndex::CVQAddressIndex(std::size_t expected) {
    Resize(CapacityFor(std::max(expected, kInitialEntries)));
}

std::uint32_t CVQAddressIndex::KeyHash(std::string_view address) {
    std::string_view key = address.substr(0, address.find('#'));
    if (!key.empty() && vq::IsSlash(key.back()))
        key.remove_suffix(1);
    // Eight bytes a step: every link of a page asks for a hash.
    std::uint64_t h = 0xcbf29ce484222325ULL ^ key.size();
    while (!key.empty()) {
        std::uint64_t word = 0;
        const std::size_t n = std::min<std::size_t>(8, key.size());
        std::memcpy(&word, key.data(), n);
        key.remove_prefix(n);
        h = (h ^ LowerAsciiLetters(word)) * 0x9e3779b97f4a7c15ULL;
        h ^= h >> 32;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

void CVQAddressIndex::Resize(std::size_t capacity) {
    std::vector<CVQDocNode*> oldNodes(capacity, nullptr);
    std::vector<std::uint32_t> oldHashes(capacity, 0);
    oldNodes.swap(m_nodes);
    oldHashes.swap(m_hashes);
    m_mask = capacity - 1;
    for (std::size_t i = 0; i < oldNodes.size(); ++i)
        if (oldNodes[i])
            Place(oldNodes[i], oldHashes[i]);
}

void CVQAddressIndex::Place(CVQDocNode* node, std::uint32_t hash) {
    std::size_t i = hash & m_mask;
    while (m_nodes[i])
        i = (i + 1) & m_mask;
    m_nodes[i] = node;
    m_hashes[i] = hash;
}

void CVQAddressIndex::Insert(CVQDocNode* node) {
    if ((m_count + 1) > m_nodes.size() / 4 * 3)
        Resize(m_nodes.size() * 2);
    Place(node, KeyHash(node->Address()));
    ++m_count;
}

bool CVQAddressIndex::Remove(const CVQDocNode* node) {
    std::size_t hole = KeyHash(node->Address()) & m_mask;
    while (m_nodes[hole] != node) {
        if (!m_nodes[hole])
            return false;
        hole = (hole + 1) & m_mask;
    }
    for (std::size_t here = (hole + 1) & m_mask; m_nodes[here]; here = (here + 1) & m_mask) {
        if (!MayMoveTo(m_hashes[here] & m_mask, hole, here))
            continue;
        m_nodes[hole] = m_nodes[here];
        m_hashes[hole] = m_hashes[here];
        hole = here;
    }
    m_nodes[hole] = nullptr;
    --m_count;
    return true;
}

CVQDocNode* CVQAddressIndex::Find(std::string_view address) const {
    const std::uint32_t hash = KeyHash(address);
    for (std::size_t i = hash & m_mask; m_nodes[i]; i = (i + 1) & m_mask)
        if (m_hashes[i] == hash && vq::SameAddress(m_nodes[i]->Address(), address))
            return m_nodes[i];
    return nullptr;
}
