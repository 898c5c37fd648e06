/*
 * Resolves page links into absolute addresses and splits addresses into protocol, host and
 * directory. The four known protocols are matched case-insensitively at the start. HostEnd, the
 * index of the first slash after the protocol, bounds the host, so no step climbs or cuts into the
 * server part. ResolveLinkInto chooses one case per form of link, and every case after the
 * fragment ones ends by dropping a slash before "#", trimming blanks and turning backslashes into
 * slashes. DirectoryUrl and DirectoryUrlIn give the base that relative links join to.
 */
#include "core/address/address.h"

#include "core/address/text_util.h"

#include <array>

namespace vq {

namespace {

constexpr std::array<std::string_view, 4> kPrefixes = {"http://", "https://", "ftp://", "file://"};
// Bits are matched to kPrefixes by index, so both arrays must keep the same order.
constexpr std::array<int, 4> kPrefixBits = {kProtoHttp, kProtoHttps, kProtoFtp, kProtoFile};
// Scheme words that a page may write without "//" (http:page.htm means page.htm).
constexpr std::array<std::string_view, 4> kSchemeWords = {"http:", "https:", "ftp:", "file:"};

bool StartsWithSlash(std::string_view s) {
    return !s.empty() && IsSlash(s[0]);
}

bool StartsWithTwoSlashes(std::string_view s) {
    return s.size() >= 2 && ((s[0] == '/' && s[1] == '/') || (s[0] == '\\' && s[1] == '\\'));
}

bool StartsWithDotDot(std::string_view s) {
    return s.starts_with("../") || s.starts_with("..\\");
}

bool StartsWithWww(std::string_view s) {
    return StartsWithIgnoreCase(s, "www.") || StartsWithIgnoreCase(s, "www2.");
}

// A link written as "http:page.htm" is relative: the scheme word is dropped.
std::string_view DropBareSchemeWord(std::string_view link) {
    for (std::string_view word : kSchemeWords) {
        if (!StartsWithIgnoreCase(link, word))
            continue;
        std::string_view rest = link.substr(word.size());
        if (rest.starts_with("//"))
            return link;
        return rest;
    }
    return link;
}

// "../" steps: n occurrences climb n directories, never into the host part.
void AppendParentLink(std::string_view link, std::string_view dirUrl, std::string& out) {
    std::size_t n = 0;
    std::size_t restStart = 0;
    // Every "../" is counted wherever it stands, and the rest starts after the last one.
    // "../a/../b.htm" counts 2 and keeps "b.htm".
    for (std::size_t i = 0; i + 3 <= link.size(); ++i) {
        if (link[i] == '.' && link[i + 1] == '.' && IsSlash(link[i + 2])) {
            ++n;
            restStart = i + 3;
        }
    }
    std::string_view base = dirUrl;
    if (!base.empty() && IsSlash(base.back()))
        base.remove_suffix(1);
    const std::size_t hostEnd = HostEnd(dirUrl);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t slash = FindLastSlash(base);
        if (slash == std::string_view::npos || slash < hostEnd)
            break;
        base = base.substr(0, slash);
    }
    out.append(base);
    out += '/';
    out.append(link.substr(restStart));
}

// "page.htm/#a" becomes "page.htm#a". A directory keeps its slash: "dir/#a" is the directory
// itself, as a browser reads it.
void FixFragmentAfterSlash(std::string& result) {
    const std::size_t hash = result.find('#');
    if (hash == std::string::npos || hash == 0 || !IsSlash(result[hash - 1]))
        return;
    const std::size_t slash = hash - 1;
    const std::size_t prev = FindLastSlash(std::string_view(result).substr(0, slash));
    const std::size_t segBegin = prev == std::string::npos ? 0 : prev + 1;
    const std::string_view segment(result.data() + segBegin, slash - segBegin);
    if (slash != HostEnd(result) && segment.find('.') != std::string_view::npos)
        result.erase(slash, 1);
}

// first and then second after out, growing it once.
void AppendJoined(std::string_view first, std::string_view second, std::string& out) {
    out.reserve(out.size() + first.size() + second.size());
    out.append(first).append(second);
}

} // namespace

std::string_view ProtocolPrefix(std::string_view address) {
    // Returns the prefix as written in the address, case kept, or empty.
    for (std::string_view prefix : kPrefixes)
        if (StartsWithIgnoreCase(address, prefix))
            return address.substr(0, prefix.size());
    return {};
}

bool HasProtocol(std::string_view address) {
    // Unlike ProtocolPrefix, this finds a prefix anywhere in the text, a query included.
    for (std::string_view prefix : kPrefixes)
        if (FindIgnoreCase(address, prefix) != std::string_view::npos)
            return true;
    return false;
}

int ProtocolBits(std::string_view address) {
    for (std::size_t i = 0; i < kPrefixes.size(); ++i)
        if (StartsWithIgnoreCase(address, kPrefixes[i]))
            return kPrefixBits[i];
    return 0;
}

std::size_t HostEnd(std::string_view address) {
    const std::size_t slash = FindFirstSlash(address, ProtocolPrefix(address).size());
    return slash == std::string_view::npos ? address.size() : slash;
}

std::string SchemeAndHost(std::string_view address) {
    return std::string(address.substr(0, HostEnd(address)));
}

std::string HostName(std::string_view address) {
    return std::string(HostNameView(address));
}

std::string_view HostNameView(std::string_view address) {
    std::string_view host = address.substr(0, HostEnd(address));
    host.remove_prefix(ProtocolPrefix(host).size());
    if (const std::size_t at = host.rfind('@'); at != std::string_view::npos)
        host.remove_prefix(at + 1);
    if (!host.starts_with('[')) {
        if (const std::size_t colon = host.find(':'); colon != std::string_view::npos)
            host = host.substr(0, colon);
    } else if (const std::size_t close = host.find(']'); close != std::string_view::npos) {
        host = host.substr(0, close + 1);
    }
    return host;
}

std::string DirectoryUrl(std::string_view address) {
    std::string text(TrimBlanks(address));
    if (ProtocolPrefix(text).empty()) {
        if (text.size() > 1 && text[1] == ':') {
            text[1] = '|';
            text.insert(0, "file://");
        } else {
            text.insert(0, "http://");
        }
    }
    const std::size_t question = text.rfind('?');
    const std::size_t caret = text.rfind('^');
    // Cuts at the earlier of the last '?' and the last '^'. Since npos is the largest value, min
    // picks whichever is present.
    const std::size_t cut = std::min(question, caret);
    if (cut != std::string::npos)
        text.resize(cut);
    const std::size_t hostEnd = HostEnd(text);
    const std::size_t slash = FindLastSlash(text);
    if (slash == std::string::npos || slash < hostEnd) {
        text.resize(hostEnd);
        text += '/';
        return text;
    }
    text.resize(slash);
    text += '/';
    return text;
}

std::string_view DirectoryUrlIn(std::string_view address, std::string& own) {
    // The fast path returns a view into address without allocating. It needs a known prefix, no
    // surrounding blanks, and a forward slash at or after the host end. Otherwise the view points
    // into own, which must outlive it.
    if (!ProtocolPrefix(address).empty() && TrimBlanks(address).size() == address.size()) {
        const std::string_view text =
            address.substr(0, std::min(address.rfind('?'), address.rfind('^')));
        const std::size_t slash = FindLastSlash(text);
        if (slash != std::string_view::npos && slash >= HostEnd(text) && text[slash] == '/')
            return text.substr(0, slash + 1);
    }
    own = DirectoryUrl(address);
    return own;
}

std::string LookupKey(std::string_view address) {
    std::string_view key = address.substr(0, address.find('#'));
    if (!key.empty() && IsSlash(key.back()))
        key.remove_suffix(1);
    return ToLowerAscii(key);
}

bool SameAddress(std::string_view a, std::string_view b, bool exact) {
    if (EqualsIgnoreCase(a, b))
        return true;
    if (exact)
        return false;
    // Without exact, the longer text may be the shorter plus one trailing slash. That part
    // compares case-sensitively.
    if (a.size() < b.size())
        std::swap(a, b);
    return a.size() == b.size() + 1 && IsSlash(a.back()) && a.substr(0, b.size()) == b;
}

bool SameServer(std::string_view hostA, std::string_view hostB) {
    if (EqualsIgnoreCase(hostA, hostB))
        return true;
    std::string a =
        StartsWithIgnoreCase(hostA, "www.") ? std::string(hostA) : "www." + std::string(hostA);
    std::string b =
        StartsWithIgnoreCase(hostB, "www.") ? std::string(hostB) : "www." + std::string(hostB);
    return EqualsIgnoreCase(a, b);
}

std::string ResolveLink(std::string_view link, std::string_view pageDirUrl,
                        std::string_view pageAddress, bool* needsConversion) {
    std::string result;
    ResolveLinkInto(link, pageDirUrl, pageAddress, result, needsConversion);
    return result;
}

void ResolveLinkInto(std::string_view link, std::string_view pageDirUrl,
                     std::string_view pageAddress, std::string& result, bool* needsConversion) {
    result.clear();
    link = TrimBlanks(link);
    // An empty link gives the page's directory, and "#" alone gives the page's full address,
    // fragment included.
    if (link.empty()) {
        result.append(pageDirUrl);
        return;
    }
    if (link == "#") {
        result.append(pageAddress);
        return;
    }
    // A fragment alone stays on the page that holds it.
    if (link.front() == '#') {
        result.append(pageAddress.substr(0, pageAddress.find('#'))).append(link);
        return;
    }
    link = DropBareSchemeWord(link);

    if (FindFirstSlash(link) == std::string_view::npos) {
        AppendJoined(pageDirUrl, link, result);
    } else if (StartsWithSlash(link) && !StartsWithTwoSlashes(link)) {
        result.append(pageAddress.substr(0, HostEnd(pageAddress)));
        result.append(link);
        if (needsConversion)
            *needsConversion = true;
    } else if (StartsWithDotDot(link)) {
        AppendParentLink(link, pageDirUrl, result);
    } else if (link.starts_with("./") || link.starts_with(".\\")) {
        AppendJoined(pageDirUrl, link.substr(2), result);
    } else if (ProtocolPrefix(link).empty() && !StartsWithWww(link)) {
        if (StartsWithTwoSlashes(link)) {
            std::string_view prefix = ProtocolPrefix(pageAddress);
            AppendJoined(prefix.empty() ? "http://" : prefix, link.substr(2), result);
        } else {
            AppendJoined(pageDirUrl, link, result);
        }
    } else if (!ProtocolPrefix(link).empty()) {
        result.append(link);
    } else if (link.find('.') < HostEnd(link)) {
        AppendJoined("http://", link, result);
    } else {
        AppendJoined(pageDirUrl, link, result);
    }

    FixFragmentAfterSlash(result);
    // Trimmed where it stands: most links have nothing to trim.
    const std::string_view trimmed = TrimBlanks(result);
    // The leading blank count is measured from the trimmed view, then the tail is cut and the head
    // erased.
    const auto lead = static_cast<std::size_t>(trimmed.data() - result.data());
    result.resize(lead + trimmed.size());
    result.erase(0, lead);
    // Backslashes become forward slashes only at the end, after every step that treats both kinds
    // as slashes.
    for (char& c : result)
        if (c == '\\')
            c = '/';
}

} // namespace vq
