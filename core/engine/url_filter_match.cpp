// URL filter weights and the verdict over a project's filter list.
#include "core/engine/url_filter_match.h"

#include "core/engine/url_pattern.h"

namespace vq {

namespace {

// The sum of the four protocol bits of CVQUrlParts (1, 2, 4, 8); a filter with it matches any
// protocol, even an address without a prefix.
constexpr int kAllProtocols = 15;

bool Matches(const std::string& part, const std::string& pattern) {
    // An unset lower pattern does not restrict the match.
    return pattern.empty() || MatchUrlPattern(part, pattern);
}

} // namespace

int UrlFilterWeight(const CVQUrl& filter, const CVQUrlParts& parts) {
    if (filter.protocol != kAllProtocols && filter.protocol != parts.protocol)
        return 0;
    const int weight = UrlFilterPatternWeight(filter);
    bool match = true;
    // The weight names the highest pattern set, which must match itself; lower patterns count only
    // when set. Weight 1 has no pattern, so every address of the protocol matches.
    switch (weight) {
    case 4:
        match = MatchUrlPattern(parts.file, filter.file) &&
                Matches(parts.directory, filter.directory) && Matches(parts.server, filter.server);
        break;
    case 3:
        match = MatchUrlPattern(parts.directory, filter.directory) &&
                Matches(parts.server, filter.server);
        break;
    case 2:
        match = MatchUrlPattern(parts.server, filter.server);
        break;
    default:
        break;
    }
    return match ? weight : 0;
}

int UrlFilterPatternWeight(const CVQUrl& filter) {
    if (!filter.file.empty())
        return 4;
    if (!filter.directory.empty())
        return 3;
    return filter.server.empty() ? 1 : 2;
}

VQFilterVerdict MatchUrlFilters(const CVQUrlArray& filters, std::string_view address) {
    // An empty list decides nothing and the address is not split.
    if (filters.empty())
        return VQFilterVerdict::kNone;
    const CVQUrlParts parts = SplitUrlForFilters(address);
    bool included = false;
    bool excluded = false;
    int includeWeight = 0;
    int excludeWeight = 0;
    // Each match overwrites the weight of its side, so the last matching include and the last
    // matching exclude are compared, not the heaviest. Example: include file (4), then include
    // server (2), then exclude directory (3), all matching: includeWeight 2 < 3 gives kExclude.
    for (const CVQUrl& filter : filters) {
        const int weight = UrlFilterWeight(filter, parts);
        if (weight == 0)
            continue;
        if (filter.include) {
            included = true;
            includeWeight = weight;
        } else {
            excluded = true;
            excludeWeight = weight;
        }
    }
    if (included && (!excluded || includeWeight >= excludeWeight))
        return VQFilterVerdict::kInclude;
    return included || excluded ? VQFilterVerdict::kExclude : VQFilterVerdict::kNone;
}

} // namespace vq
