// Retry-After as seconds to wait.
#include "core/net/retry_after.h"

#include "core/net/response_headers.h"

#include <charconv>

namespace vq {

std::optional<std::int64_t> RetryAfterSeconds(std::string_view value, std::int64_t now) {
    // Blanks and tabs on either side are ignored.
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    if (value.empty())
        return std::nullopt;
    // A leading digit selects the seconds form. "-5" therefore goes to the date parser and fails
    // there.
    if (value.front() >= '0' && value.front() <= '9') {
        std::int64_t seconds = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        // A value of all digits that is too large for int64 gives INT64_MAX rather than none;
        // "12a" gives none.
        if (ec == std::errc::result_out_of_range && end == value.data() + value.size())
            return INT64_MAX; // the caller's cap applies
        if (ec != std::errc() || end != value.data() + value.size())
            return std::nullopt;
        return seconds;
    }
    const std::optional<std::int64_t> date = ParseHttpDate(value);
    if (!date)
        return std::nullopt;
    // With now at 1000, a date of 1090 gives 90; a date at or before now gives 0.
    return *date > now ? *date - now : 0;
}

} // namespace vq
