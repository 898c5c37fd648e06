// The contents tree's index from a stored file's path to its node: the way back from a link of
// a stored page to the address it stands for. No path is stored; a hit is confirmed on the
// node's own local path, so an entry whose node took another path is passed over.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

class CVQDocNode;

class CVQLocalPathIndex {
public:
    // Throws std::bad_alloc, as does Insert.
    void Insert(CVQDocNode* node);
    // A node other than except whose local path is path (compared exactly).
    CVQDocNode* Find(std::string_view path, const CVQDocNode* except = nullptr) const;

private:
    std::unordered_multimap<std::uint64_t, CVQDocNode*> m_nodes;
};
