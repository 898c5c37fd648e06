// The first start's language file and system proxy.
#include "desktop/model/first_run_settings.h"

#include "core/project/program_options.h"
#include "core/project/project_template.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Only the first 255 bytes of a line are looked at, so a key or a quoted value that starts beyond
// them is not seen.
constexpr std::size_t kLineLimit = 255;
constexpr int kDefaultHttpPort = 80;
constexpr int kDefaultFtpPort = 21;

// The carriage return counts as blank because std::getline leaves it at the end of each line of a
// file with CRLF line ends.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Each char goes through unsigned char before std::tolower, since a negative char value is
// undefined for it.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Both kinds of separator and an embedded NUL are refused, so the value cannot reach outside the
// folder it is looked up in.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

struct CVQProxyPlace {
    std::string host;
    int port = 0;
};

// [scheme://][user[:password]@]host[:port][/...]
CVQProxyPlace ParseProxy(std::string_view text, int defaultPort) {
    if (const std::size_t scheme = text.find("://"); scheme != std::string_view::npos)
        text.remove_prefix(scheme + 3);
    text = text.substr(0, text.find('/'));
    // The last '@' is taken, so an '@' inside the password is dropped with the rest of the user
    // part.
    if (const std::size_t at = text.rfind('@'); at != std::string_view::npos)
        text.remove_prefix(at + 1);
    // Without a port part the whole remaining text is the host, with the default port.
    CVQProxyPlace place{std::string(text), defaultPort};
    const std::size_t colon = text.rfind(':');
    // A ']' after the last colon means that colon lies inside a bracketed IPv6 literal such as
    // "[::1]", so there is no port and the brackets stay in the host.
    if (colon == std::string_view::npos || text.find(']', colon) != std::string_view::npos)
        return place;
    int port = 0;
    const std::string_view digits = text.substr(colon + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The host loses ":port" even when the digits are bad: "proxy:abc" and "proxy:" both give host
    // "proxy" with the default port.
    place.host = std::string(text.substr(0, colon));
    // All of the digits must parse and lie in 1..65535; otherwise the default port set above
    // stays.
    if (error == std::errc() && end == digits.data() + digits.size() && port > 0 && port < 65536)
        place.port = port;
    return place;
}

// The lower-case variable wins; an unset or empty one falls back to the upper-case name, and the
// result is empty when neither is set.
std::string_view Environment(const char* lower, const char* upper) {
    const char* value = std::getenv(lower);
    if (!value || !*value)
        value = std::getenv(upper);
    return value ? std::string_view(value) : std::string_view();
}

} // namespace

namespace vq {

std::optional<std::string> LanguageIniChoice(std::string_view text) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::string_view rest(line);
        rest = rest.substr(0, kLineLimit);
        while (!rest.empty() && IsBlank(rest.front()))
            rest.remove_prefix(1);
        std::size_t wordEnd = 0;
        // The key ends at a blank or at a quote, so "LngFile\"x.wlg\"" splits into the key and its
        // quoted value too.
        while (wordEnd < rest.size() && !IsBlank(rest[wordEnd]) && rest[wordEnd] != '"')
            ++wordEnd;
        const std::string_view word = rest.substr(0, wordEnd);
        if (word.empty() || word.starts_with("//") || !EqualsNoCase(word, "LngFile"))
            continue;
        // The first "LngFile" line decides, whatever it holds.
        std::optional<std::string> value = CVQTempl::QuotedValue(rest.substr(wordEnd));
        // A first "LngFile" line without a quoted value, or with a name that is not plain, ends
        // the search with nullopt; later lines are not read.
        if (!value || !IsPlainFileName(*value))
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> ReadLanguageIni(const std::string& path) {
    // An unreadable or missing file gives nullopt, the same as a file without the key.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return LanguageIniChoice(text.str());
}

void ApplySystemProxy(CVQProgramOptions& options, std::string_view httpProxy,
                      std::string_view ftpProxy) {
    const CVQProxyPlace http = ParseProxy(httpProxy, kDefaultHttpPort);
    // Without an HTTP proxy nothing is written, even when "ftp_proxy" is set.
    if (http.host.empty())
        return;
    CVQProxyPlace ftp = ParseProxy(ftpProxy, kDefaultFtpPort);
    // The FTP side then takes the HTTP host and its port as well, not port 21.
    if (ftp.host.empty())
        ftp = http;
    options.proxyAddress = http.host;
    options.proxyPort = http.port;
    options.ftpProxyAddress = ftp.host;
    options.ftpProxyPort = ftp.port;
    options.useProxy = true;
    options.connType = 2;
}

void ApplySystemProxy(CVQProgramOptions& options) {
    ApplySystemProxy(options, Environment("http_proxy", "HTTP_PROXY"),
                     Environment("ftp_proxy", "FTP_PROXY"));
}

} // namespace vq
