// Small byte-string helpers shared by the address rules: ASCII case folding and trimming.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vq {

// Inline: it runs once per byte in every comparison of addresses.
inline char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
std::string ToLowerAscii(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);
// Position of needle in text ignoring case, or npos.
std::size_t FindIgnoreCase(std::string_view text, std::string_view needle, std::size_t from = 0);
// Position of the first character of text at or after from that is one of set, or npos. Unlike
// string_view::find_first_of it does not search the set once per character.
std::size_t FindFirstOf(std::string_view text, std::string_view set, std::size_t from = 0);
// Without blanks (spaces, tabs, line breaks) on both sides.
std::string_view TrimBlanks(std::string_view text);
bool IsSlash(char c);
// Position of the last slash or backslash, or npos.
std::size_t FindLastSlash(std::string_view text);
// Position of the first slash or backslash at or after from, or npos.
std::size_t FindFirstSlash(std::string_view text, std::size_t from = 0);
// The value of a hexadecimal digit, -1 for any other character.
int HexDigitValue(char c);
// Every "%" followed by two hexadecimal digits becomes that byte, as a browser reads the path
// of an address; anything else stays.
std::string PercentDecoded(std::string_view text);
// Appends the UTF-8 bytes of a character code (at most 0x10FFFF).
void AppendUtf8(std::string& out, std::uint32_t code);

// The clean-up of a link from a page or a redirect: control characters (tabs and line breaks
// too) removed, cut to 1039 bytes at a whole UTF-8 sequence, blanks trimmed.
inline constexpr std::size_t kMaxLinkLength = 1039;
std::string CleanLinkText(std::string_view link);
// The text with every control character written as "%" and two hexadecimal digits, so that an
// address from a server can be shown on a terminal, in the log or in the report without moving
// the cursor, clearing the screen or forging a line; keepLineBreaks leaves line feeds (and the
// carriage return before one) for texts made of lines.
std::string PrintableText(std::string_view text, bool keepLineBreaks = false);

// "&", "<", ">", '"' and "'" as entities, for text written into HTML.
std::string HtmlEscape(std::string_view text);

} // namespace vq
