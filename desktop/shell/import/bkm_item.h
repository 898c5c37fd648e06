// The tree every bookmark reader fills, and the limits each keeps to against hostile input. Kept
// apart from the readers so that each reader needs only these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A folder (with children) or a link (with an address).
struct CVQBkmItem {
    std::string title;
    std::string address;
    bool folder = false;
    std::vector<CVQBkmItem> children;

    std::size_t LinkCount() const;
};

inline CVQBkmItem Folder(std::string title = {}) {
    CVQBkmItem folder;
    folder.title = std::move(title);
    folder.folder = true;
    return folder;
}

// What a reader made of its source: the tree, and an error text when nothing could be read.
struct CVQBkmResult {
    CVQBkmItem root = Folder();
    std::string error;

    bool Ok() const { return error.empty(); }
};

// What every reader keeps to, and how it titles a link.
struct CVQBkmLimits {
    static constexpr std::size_t kMaxTitle = 50; // characters
    static constexpr std::size_t kMaxDepth = 64;
    static constexpr std::size_t kMaxItems = 100000;
    static constexpr std::uintmax_t kMaxFileBytes = 64 * 1024 * 1024;

    // A link's title as the tree shows it: cut to kMaxTitle characters, the address when empty.
    static std::string LinkTitle(std::string_view title, std::string_view address);
    // The first count characters of a UTF-8 text, never cutting inside a character.
    static std::string CutCharacters(std::string_view text, std::size_t count);
};
