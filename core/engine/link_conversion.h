// What each link of a stored page becomes for offline browsing (Converted link), and the test
// whether the conversion pass would rewrite a link to an address (the would-be-converted test).
#pragma once

#include "core/project/link_converter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CVQDoc;
class CVQDocNode;

// The parts of the download filters the would-be-converted test asks. Both are called under the
// project's queue lock; an empty one answers as if no filter matched and nothing were covered.
struct CVQConversionFilters {
    // The URL filters' answer for an address: none when no filter matches, else whether the
    // address is included.
    std::function<std::optional<bool>(const CVQDoc& doc, std::string_view address)> urlFilter;
    // Whether a node is fetched from any location ("Images", "Other files" and style sheets).
    std::function<bool(const CVQDoc& doc, const CVQDocNode& node)> fromAnyLocation;
};

class CVQLinkConversion : public CVQLinkConverter {
public:
    explicit CVQLinkConversion(CVQConversionFilters filters = {}) : m_filters(std::move(filters)) {}

    void SetFilters(CVQConversionFilters filters) { m_filters = std::move(filters); }

    // Converted link. An empty link, a fragment alone, and every link while VQ_UPDLINKS is 0
    // stay. Otherwise the link is resolved against the page's directory; its target is the
    // stored file of the address's node, or the file the address maps to. With VQ_UPDLINKS 1
    // the target must be on disk (requireExisting) or pass the would-be-converted test, and a
    // link to a node that failed or was filtered out, with no file on disk, becomes the
    // absolute address it names. The link becomes the target relative to the page (or
    // "file://" and the absolute path), percent-encoded where a browser would read the name
    // otherwise, with the address's fragment.
    std::optional<std::string> ConvertedLink(CVQDoc& doc, const CVQLinkToConvert& link) override;

    // The would-be-converted test for an address, its directory position (0 or more inside the
    // starting directory) and its node (none when the tree holds none).
    bool WouldBeConverted(CVQDoc& doc, std::string_view address, int dirPosition,
                          const CVQDocNode* node) const;
    // The same for a node of the tree, as the project's link rules ask it.
    bool WouldBeConverted(CVQDoc& doc, const CVQDocNode& node) const;

    // While a conversion pass runs, its settings and scope hold for every link it converts:
    // they are read once as it begins, and again by the next pass. So do the starting directory
    // and the path mapping, which each rewriting thread reads at its first link of the pass.
    void BeginPass(CVQDoc& doc);
    void EndPass();

private:
    // Small enough to be read in one step by every rewriting thread: each value keeps its
    // meaning (0, 1, 2 or another).
    struct CVQRules {
        std::int8_t updLinks = 0;
        std::int8_t scope = 0;
        std::int8_t offsite = 0;
        bool inPass = false;
    };
    static CVQRules ReadRules(CVQDoc& doc);
    CVQRules Rules(CVQDoc& doc) const;
    bool WouldBeConverted(CVQDoc& doc, const CVQRules& rules, std::string_view address,
                          int dirPosition, const CVQDocNode* node) const;

    CVQConversionFilters m_filters;
    std::atomic<CVQRules> m_passRules{};
    // The pass running, numbered across all conversions of the program (0: none yet).
    std::atomic<std::uint64_t> m_passNumber{0};
};
