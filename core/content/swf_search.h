// The search of a Flash movie's bytes for the addresses it loads. A movie stores them as
// zero-terminated strings: file names with a known extension (with a query put together from
// the strings after a "?"), the address argument before a window target, absolute addresses,
// and the values of scope variables ("_root.path = ...") that other strings use.
#pragma once

#include "core/content/link_test.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct CVQPrjSettings;

// A link found in a movie. A literal one stands in the movie exactly as it is and can be
// replaced there; one put together from several strings cannot.
struct CVQSwfLink {
    std::string text;
    bool literal = true;
};

// Looks up strings by their views without copying them.
struct CVQTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

class CVQSwfSearch {
public:
    // Scope variables kept per movie.
    static constexpr std::size_t kMaxVariables = 100;

    // test must outlive the search. With rewrite, the values of scope variables that pass the
    // link test are links too.
    CVQSwfSearch(const CVQPrjSettings& settings, const CVQLinkTest& test, bool rewrite);

    // Appends the links of one chunk to found, in the order of the rules. Variables defined in
    // it are remembered for the later chunks.
    void Search(std::string_view chunk, std::vector<CVQSwfLink>& found);

private:
    void ScopeVariables(std::string_view chunk, std::vector<CVQSwfLink>& found);
    void FileNames(std::string_view chunk, std::vector<CVQSwfLink>& found) const;
    // The end of the enabled extension after the dot at chunk[dot] (one that no letter or
    // digit continues), or 0.
    std::size_t ExtensionAt(std::string_view chunk, std::size_t dot) const;
    void WindowTargets(std::string_view chunk, std::vector<CVQSwfLink>& found) const;
    void Addresses(std::string_view chunk, std::vector<CVQSwfLink>& found) const;
    // The query after the "?" at chunk[question]: the rest of its string, then the strings that
    // follow as long as they are variables, "&" parts or scope names. appended tells whether a
    // later string was used.
    std::string Query(std::string_view chunk, std::size_t question, bool& appended) const;
    const std::string* Variable(std::string_view name) const;
    void Add(std::string_view text, bool literal, std::vector<CVQSwfLink>& found) const;

    const CVQLinkTest& m_test;
    bool m_rewrite;
    // The enabled extensions as written in the lists and in upper case ("htm", "HTM"), and
    // their lengths, shortest first.
    std::unordered_set<std::string, CVQTextHash, std::equal_to<>> m_extensions;
    std::vector<std::size_t> m_extensionLengths;
    std::map<std::string, std::string, std::less<>> m_variables;
};
