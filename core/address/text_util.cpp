/*
 * Byte-string helpers for addresses and links. They cover ASCII-only case folding and matching,
 * fast searches for a byte set or a slash, percent decoding, UTF-8 encoding, link clean-up and
 * escaping for terminals and HTML. Bytes outside A–Z are always compared exactly. FindIgnoreCase
 * uses NextIgnoringCase to jump to each possible first byte and then compares the rest with
 * EqualsIgnoreCase.
 */
#include "core/address/text_util.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vq {

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

namespace {

// The first position in [at, end) whose byte equals c ignoring ASCII case (c in lower case).
const char* NextIgnoringCase(const char* at, const char* end, char lower) {
    // A byte that is not a lower-case letter has no other case, so a plain memchr finds it.
    if (lower < 'a' || lower > 'z') {
        const void* hit =
            at < end ? memchr(at, lower, static_cast<std::size_t>(end - at)) : nullptr;
        return hit ? static_cast<const char*>(hit) : end;
    }
#if defined(__SSE2__)
    // For a letter, setting the case bit of every byte folds exactly its two cases together.
    const __m128i wanted = _mm_set1_epi8(lower);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    while (end - at >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // With 'a' (0x61), only 0x61 and 0x41 become 0x61 after the OR. Each matching byte sets
        // one mask bit at its position.
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(block, caseBit), wanted));
        if (mask != 0)
            return at + __builtin_ctz(static_cast<unsigned>(mask));
        at += 16;
    }
#endif
    // This finishes the blocks shorter than 16 bytes, or does the whole scan without SSE2.
    while (at < end && (*at | 0x20) != lower)
        ++at;
    return at;
}

} // namespace

std::size_t FindIgnoreCase(std::string_view text, std::string_view needle, std::size_t from) {
    constexpr std::size_t npos = std::string_view::npos;
    if (needle.empty())
        return from <= text.size() ? from : npos;
    if (from > text.size() || needle.size() > text.size() - from)
        return npos;
    const char lower = AsciiLower(needle[0]);
    const std::string_view rest = needle.substr(1);
    const char* const begin = text.data();
    // Starts are only tried where the whole needle still fits, so at + 1 + rest never reads past
    // text. For example, "xABc" with "bc" tries up to index 2 and returns 2.
    const char* const end = begin + (text.size() - needle.size() + 1); // one past the last start
    for (const char* at = NextIgnoringCase(begin + from, end, lower); at < end;
         at = NextIgnoringCase(at + 1, end, lower))
        if (EqualsIgnoreCase(std::string_view(at + 1, rest.size()), rest))
            return static_cast<std::size_t>(at - begin);
    return npos;
}

std::size_t FindFirstOf(std::string_view text, std::string_view set, std::size_t from) {
    // A 256-bit set of bytes: byte >> 6 picks the word and byte & 63 picks the bit. An empty set
    // matches nothing.
    std::uint64_t wanted[4] = {};
    for (char c : set) {
        const auto byte = static_cast<unsigned char>(c);
        wanted[byte >> 6] |= std::uint64_t{1} << (byte & 63);
    }
    for (std::size_t i = from; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((wanted[byte >> 6] >> (byte & 63)) & 1)
            return i;
    }
    return std::string_view::npos;
}

static bool IsBlank(char c) {
    // Only these four bytes count as blanks; a form feed or vertical tab is kept.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsSlash(char c) {
    return c == '/' || c == '\\';
}

// find_last_of with a two-character set calls memchr once per character; two vectorised
// reverse scans are much cheaper on long file names.
std::size_t FindLastSlash(std::string_view text) {
    if (text.empty())
        return std::string_view::npos;
    // memrchr is a GNU extension. The backslash is searched for only after the last slash, so the
    // later of the two wins: "a/b\\c" gives 3 and "a\\b/c" gives 3.
    const void* slash = memrchr(text.data(), '/', text.size());
    const void* from = slash ? static_cast<const char*>(slash) + 1 : text.data();
    const std::size_t rest =
        text.size() - static_cast<std::size_t>(static_cast<const char*>(from) - text.data());
    const void* backslash = memrchr(from, '\\', rest);
    const void* last = backslash ? backslash : slash;
    return last ? static_cast<std::size_t>(static_cast<const char*>(last) - text.data())
                : std::string_view::npos;
}

std::size_t FindFirstSlash(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (IsSlash(text[i]))
            return i;
    return std::string_view::npos;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = AsciiLower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // i + 2 < size requires both digits to be present. A trailing "%4" or "%zz" stays as
        // written, and "a%2Fb" gives "a/b".
        const int hi = text[i] == '%' && i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        const int lo = hi >= 0 ? HexDigitValue(text[i + 2]) : -1;
        if (lo < 0) {
            out += text[i];
            continue;
        }
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    // One to four bytes by range. For example, 0xE9 is below 0x800 and gives C3 A9.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

namespace {

bool IsControlByte(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

} // namespace

std::string CleanLinkText(std::string_view link) {
    std::string text;
    text.reserve(link.size());
    for (char c : link)
        if (!IsControlByte(c))
            text += c;
    // Control bytes are removed before the length is measured. text[cut] exists because the text
    // is longer than kMaxLinkLength.
    if (text.size() > kMaxLinkLength) {
        std::size_t cut = kMaxLinkLength;
        // Not in the middle of a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    // Trimming comes last, so blanks that the cut leaves at the end are removed too.
    return std::string(TrimBlanks(text));
}

std::string PrintableText(std::string_view text, bool keepLineBreaks) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A carriage return is kept only when a line feed follows; a lone one is encoded.
        const bool lineBreak =
            c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
        // Bytes 0x80 and above are never control bytes here, so UTF-8 passes through. A tab
        // becomes "%09".
        if (!IsControlByte(c) || (keepLineBreaks && lineBreak)) {
            out += c;
            continue;
        }
        out += '%';
        out += kHex[static_cast<unsigned char>(c) >> 4];
        out += kHex[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Works byte by byte, so the "&" of an entity it writes is never escaped again.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace vq
