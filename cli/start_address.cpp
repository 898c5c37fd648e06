// What makes a typed text a start address.
#include "cli/start_address.h"

#include "core/address/address.h"
#include "core/address/text_util.h"
#include "core/resources/string_table.h"

#include <cctype>

namespace {

// Scheme names may use letters, digits, plus, minus and dot. The cast to unsigned char keeps bytes
// above 0x7F from reaching isalnum as negative values.
bool IsSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// "htp:" in "htp:/x" or "mailto:" in "mailto:x": a protocol of some kind, but none of ours
// ("h.com:8080" is a server and its port).
std::string ForeignScheme(std::string_view address) {
    const std::size_t colon = address.find(':');
    // The text before the first colon must be non-empty and start with a letter. So ":x" and
    // "1x:y" name no scheme and give an empty result.
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(address.front())))
        return {};
    for (std::size_t i = 0; i < colon; ++i)
        if (!IsSchemeChar(address[i]))
            return {};
    // A digit right after the colon makes it a port. "h.com:8080" therefore gives an empty result
    // and goes on to the server check, while "htp:/x" gives "htp:".
    const bool port =
        colon + 1 < address.size() && std::isdigit(static_cast<unsigned char>(address[colon + 1]));
    return port ? std::string() : std::string(address.substr(0, colon + 1));
}

bool IsHostChar(char c) {
    // Bytes at or above 0x80 pass unchecked, so a UTF-8 host name is accepted byte by byte.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80; // a name in its own script
}

// The server part of an address with one of our protocols: user, host and port.
std::string CheckServer(const std::string& address, const std::string& typed) {
    // The checked part runs from after the known prefix to the first slash, backslash, '?' or '#'.
    // User info up to the last '@' is then dropped.
    const std::size_t start = vq::ProtocolPrefix(address).size();
    std::size_t end = address.find_first_of("/?#\\", start);
    if (end == std::string::npos)
        end = address.size();
    std::string_view server(address.data() + start, end - start);
    if (const std::size_t at = server.rfind('@'); at != std::string_view::npos)
        server.remove_prefix(at + 1);
    std::string_view host = server;
    std::string_view port;
    // A bracketed host keeps its inner colons. Anything after the closing bracket must start with
    // a colon, so "[::1]x" is refused.
    if (host.starts_with('[')) { // [::1]:8080
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos)
            return VQFormat(IDS_CLI_URL_BAD_SERVER, typed.c_str(), std::string(host).c_str());
        port = host.substr(close + 1);
        host = host.substr(1, close - 1);
        if (!port.empty() && port.front() != ':')
            return VQFormat(IDS_CLI_URL_BAD_SERVER, typed.c_str(), std::string(server).c_str());
        if (!port.empty())
            port.remove_prefix(1);
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
        if (port.empty())
            return VQFormat(IDS_CLI_URL_BAD_PORT, typed.c_str(), "");
    }
    if (host.empty())
        return VQFormat(IDS_CLI_URL_NO_SERVER, typed.c_str());
    // Colons are allowed in the host only when the server part was bracketed.
    const bool bracketed = server.starts_with('[');
    for (char c : host)
        if (!IsHostChar(c) && !(bracketed && c == ':'))
            return VQFormat(IDS_CLI_URL_BAD_SERVER, typed.c_str(), std::string(host).c_str());
    if (!port.empty()) {
        long value = 0;
        for (char c : port) {
            // Accumulation stops once the value passes 65535, so long digit runs cannot overflow.
            // "99999" reaches 99999 and is refused below; "999999" turns to -1 at its sixth digit.
            if (!std::isdigit(static_cast<unsigned char>(c)) || value > 65535) {
                value = -1;
                break;
            }
            value = value * 10 + (c - '0');
        }
        // Port 0, a non-digit and anything above 65535 are all refused here.
        if (value < 1 || value > 65535)
            return VQFormat(IDS_CLI_URL_BAD_PORT, typed.c_str(), std::string(port).c_str());
    }
    return {};
}

} // namespace

namespace vq {

std::string StartAddress(const std::string& typed) {
    const std::string address(vq::TrimBlanks(typed));
    if (address.empty() || !vq::ProtocolPrefix(address).empty() ||
        vq::StartsWithIgnoreCase(address, "file:"))
        return address;
    return "http://" + address;
}

// Checks run in a fixed order: empty text, then "file:", then a foreign scheme, then the server.
// Each message quotes the text as typed, not the trimmed form.
std::optional<std::string> CheckedStartAddress(const std::string& typed, std::string& error) {
    const std::string trimmed(vq::TrimBlanks(typed));
    if (trimmed.empty()) {
        error = VQFormat(IDS_CLI_BAD_URL, typed.c_str());
        return std::nullopt;
    }
    if (vq::StartsWithIgnoreCase(trimmed, "file:")) {
        // A "file:" address passes with any text after its five characters; no server check is
        // made.
        if (trimmed.size() > 5)
            return trimmed;
        error = VQFormat(IDS_CLI_BAD_URL, typed.c_str());
        return std::nullopt;
    }
    if (vq::ProtocolPrefix(trimmed).empty()) {
        if (const std::string scheme = ForeignScheme(trimmed); !scheme.empty()) {
            error = VQFormat(IDS_CLI_URL_PROTOCOL, typed.c_str(), scheme.c_str());
            return std::nullopt;
        }
    }
    const std::string address = StartAddress(trimmed);
    // On this path a valid server leaves error empty.
    error = CheckServer(address, typed);
    if (!error.empty())
        return std::nullopt;
    return address;
}

} // namespace vq
