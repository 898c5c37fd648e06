// Reading the header block of an HTTP answer.
#include "core/net/response_headers.h"

#include "core/address/text_util.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <curl/curl.h>

namespace {

// The whole text must be decimal digits. "200" parses, while "", " 200", "+5", "20x" or a value
// above 2^64-1 give none.
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

void CVQResponseHeaders::Clear() {
    m_fields.clear();
    m_status = 0;
    m_complete = false;
}

void CVQResponseHeaders::AddLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // A status line also drops any earlier block, such as an interim 100 answer or a redirect's,
    // so only the last answer's fields remain.
    if (line.starts_with("HTTP/")) {
        Clear();
        const std::size_t blank = line.find(' ');
        if (blank != std::string_view::npos) {
            // Takes the three characters after the first blank. "HTTP/1.1 200 OK" and "HTTP/2 404"
            // give 200 and 404; an unreadable code leaves the status 0.
            const std::string_view code = line.substr(blank + 1, 3);
            if (const std::optional<std::uint64_t> number = ParseNumber(code))
                m_status = static_cast<int>(*number);
        }
        return;
    }
    if (line.empty()) {
        m_complete = true;
        return;
    }
    const std::size_t colon = line.find(':');
    // A line with no colon, or with nothing before it, is ignored.
    if (colon == std::string_view::npos || colon == 0)
        return;
    m_fields.emplace_back(std::string(vq::TrimBlanks(line.substr(0, colon))),
                          std::string(vq::TrimBlanks(line.substr(colon + 1))));
}

bool CVQResponseHeaders::IsCompressed() const {
    // Every Content-Encoding field is looked at, not only the first; an empty value counts as
    // none.
    for (const auto& [field, value] : m_fields)
        if (vq::EqualsIgnoreCase(field, "Content-Encoding") && !value.empty() &&
            !vq::EqualsIgnoreCase(value, "identity"))
            return true;
    return false;
}

std::optional<std::string> CVQResponseHeaders::Value(std::string_view name) const {
    for (const auto& [field, value] : m_fields) {
        // Only the first field with the name counts. If it is too long the header is absent, even
        // when a later one would fit.
        if (!vq::EqualsIgnoreCase(field, name))
            continue;
        if (value.size() > kMaxValue)
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> CVQResponseHeaders::ContentLength() const {
    const std::optional<std::string> value = Value("Content-Length");
    return value ? ParseNumber(*value) : std::nullopt;
}

std::optional<std::int64_t> CVQResponseHeaders::LastModified() const {
    const std::optional<std::string> value = Value("Last-Modified");
    return value ? vq::ParseHttpDate(*value) : std::nullopt;
}

std::optional<std::uint64_t> CVQResponseHeaders::ContentRangeStart() const {
    const std::optional<std::string> value = Value("Content-Range");
    if (!value || !vq::StartsWithIgnoreCase(*value, "bytes "))
        return std::nullopt;
    const std::string_view range = std::string_view(*value).substr(6);
    return ParseNumber(vq::TrimBlanks(range.substr(0, range.find('-'))));
}

namespace vq {

std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
    // curl_getdate needs a zero-terminated string, which a string_view does not promise.
    const std::string copy(text);
    const time_t seconds = curl_getdate(copy.c_str(), nullptr);
    // curl_getdate gives -1 for text it cannot read.
    if (seconds == -1)
        return std::nullopt;
    std::tm utc{};
    if (!gmtime_r(&seconds, &utc))
        return std::nullopt;
    const int year = utc.tm_year + 1900;
    // A readable date whose year lies outside 1-2037 counts as absent, as the header promises.
    if (year < 1 || year > 2037)
        return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

std::string HttpDateText(std::int64_t seconds) {
    // Names in English whatever the locale: the date is for the server, not the user.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The tables are indexed by tm_wday (0 is Sunday) and tm_mon (0 is January).
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t time = static_cast<time_t>(seconds);
    std::tm utc{};
    if (!gmtime_r(&time, &utc))
        return {};
    char text[40];
    // 0 seconds gives "Thu, 01 Jan 1970 00:00:00 GMT".
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday],
                  utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

} // namespace vq
