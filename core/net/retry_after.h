// The wait a server asks for with Retry-After on a 429 or 503 answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vq {

// Seconds from now to the time value names: a count of seconds ("120") or an HTTP date (a date
// already past gives 0). None for an empty or unreadable value.
std::optional<std::int64_t> RetryAfterSeconds(std::string_view value, std::int64_t now);

} // namespace vq
