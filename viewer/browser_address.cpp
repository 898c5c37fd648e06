/*
 * String functions that turn text into addresses. They check for a protocol prefix, escape spaces
 * under a 2048-character cap, complete address-bar input after cutting it to 1024 bytes at a
 * character boundary, and percent-encode local paths. The helpers walk UTF-8 bytes without
 * decoding them.
 */
#include "viewer/browser_address.h"

#include <array>

namespace {

// Only the text is lowercased, and only ASCII letters, so the prefix must already be lowercase.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Cuts UTF-8 text to at most maxBytes without splitting a character.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // Backs up past continuation bytes so that a character crossing the cut is dropped whole. For
    // example, "aé" (61 C3 A9) cut to 2 bytes gives "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The length of the UTF-8 character that starts at i (1 for a stray byte).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    std::size_t length = 1;
    // Counts the continuation bytes that follow position i.
    while (i + length < text.size() &&
           (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

// Letters, digits and the listed punctuation stay as they are; everything else, including space,
// "%", "#", "?" and non-ASCII bytes, is escaped.
bool KeepsInFileAddress(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/-._~!$&'()*+,;=:@").find(static_cast<char>(c)) !=
               std::string_view::npos;
}

} // namespace

bool HasProtocolPrefix(std::string_view text) {
    constexpr std::array<std::string_view, 4> kPrefixes = {"http://", "https://", "ftp://",
                                                           "file://"};
    for (const std::string_view prefix : kPrefixes)
        if (StartsWithIgnoringCase(text, prefix))
            return true;
    return false;
}

std::string PrepareAddress(std::string_view address) {
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < address.size()) {
        const std::size_t length = Utf8Length(address, i);
        const bool space = address[i] == ' ';
        // An escaped space counts as three characters toward the cap, while any other UTF-8
        // character counts as one.
        const std::size_t needed = space ? 3 : 1;
        // For example, with 2046 characters already used, a space needs 3, and 2049 > 2048 ends
        // the text there even if shorter characters follow.
        if (characters + needed > kMaxAddressChars)
            break;
        if (space)
            out += "%20";
        else
            out.append(address, i, length);
        characters += needed;
        i += length;
    }
    return out;
}

std::string CompleteAddressBarText(std::string_view text) {
    // The cut comes before a prefix is added, so the result can exceed 1024 bytes by the prefix
    // length.
    text = CutUtf8(text, kMaxAddressBarBytes);
    if (text.empty())
        return {};
    if (HasProtocolPrefix(text))
        return std::string(text);
    if (text.front() == '\\' || text.front() == '/')
        return "file://" + std::string(text);
    return "http://" + std::string(text);
}

std::string LocalFileAddress(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (KeepsInFileAddress(byte)) {
            out += c;
            continue;
        }
        // Each escaped byte becomes "%" and two uppercase hex digits; a space becomes "%20" and
        // "é" (C3 A9) becomes "%C3%A9".
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}
