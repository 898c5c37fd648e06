// The offline walk over a stored copy.
#include "tests/support/offline_check.h"

#include "core/address/text_util.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// Lowers ASCII letters only, whatever the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Removes the blanks IsSpace knows from both ends; the result views the caller's text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// "&amp;", "&quot;", "&lt;", "&gt;", "&#39;" and numeric references below 128, as the values
// of the copy use them.
std::string DecodeReferences(std::string_view text) {
    // Any other reference is copied as written, e.g. "&copy;" stays "&copy;".
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t semi = text.find(';', i);
        // An '&' with no ';' within eight characters is copied as a plain '&' and the scan goes on
        // with the next character.
        if (semi == std::string_view::npos || semi - i > 8) {
            out += '&';
            continue;
        }
        const std::string name(text.substr(i + 1, semi - i - 1));
        char c = 0;
        if (name == "amp")
            c = '&';
        else if (name == "quot")
            c = '"';
        else if (name == "lt")
            c = '<';
        else if (name == "gt")
            c = '>';
        else if (name == "apos")
            c = '\'';
        else if (name.size() > 1 && name[0] == '#') {
            // "&#38;" and "&#x26;" both give '&', read in base 10 or 16; a code of 0 or of 128 and
            // above leaves c at 0.
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const long code = std::strtol(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
            if (code > 0 && code < 128)
                c = static_cast<char>(code);
        }
        // Unknown references emit only the '&'; the rest of the name and its ';' are then copied
        // as ordinary text.
        if (c == 0) {
            out += '&';
            continue;
        }
        out += c;
        // Jumps to the ';', which the loop's ++i then steps past.
        i = semi;
    }
    return out;
}

// The addresses of a srcset: entries split at commas, each address up to its first blank.
void SourceSetLinks(std::string_view list, std::vector<std::string>& out) {
    // "a.png 1x, b.png 2x" gives "a.png" and "b.png": each address ends at a blank and its
    // descriptor is skipped up to the next comma.
    std::size_t pos = 0;
    while (pos < list.size()) {
        while (pos < list.size() && (IsSpace(list[pos]) || list[pos] == ','))
            ++pos;
        const std::size_t start = pos;
        while (pos < list.size() && !IsSpace(list[pos]))
            ++pos;
        std::string_view address = list.substr(start, pos - start);
        // An address that ends in a comma, as in "a.png, b.png", has no descriptor, so the comma
        // is dropped and nothing is skipped.
        if (!address.empty() && address.back() == ',') {
            while (!address.empty() && address.back() == ',')
                address.remove_suffix(1);
        } else {
            while (pos < list.size() && list[pos] != ',')
                ++pos;
        }
        if (!address.empty())
            out.emplace_back(address);
    }
}

// The quoted addresses inside image-set(...) (those in url() are read as such).
void ImageSetLinks(std::string_view css, const std::string& lower, std::vector<std::string>& out) {
    // Each match in the lowered copy is cut from css at the same offset, keeping the addresses'
    // case; 10 is the length of "image-set(".
    for (std::size_t at = lower.find("image-set("); at != std::string::npos;
         at = lower.find("image-set(", at + 10)) {
        // The inside ends at the first ')' after the opening, or runs to the end of the text when
        // there is none.
        const std::size_t close = css.find(')', at + 10);
        const std::string_view inside =
            css.substr(at + 10, close == std::string_view::npos ? close : close - at - 10);
        // Every quoted string, single or double, is taken whole; a quote left open ends the scan.
        for (std::size_t q = inside.find_first_of("\"'"); q != std::string_view::npos;) {
            const std::size_t end = inside.find(inside[q], q + 1);
            if (end == std::string_view::npos)
                break;
            out.emplace_back(inside.substr(q + 1, end - q - 1));
            q = inside.find_first_of("\"'", end + 1);
        }
    }
}

// The url(...), @import and image-set() values of style text.
void StyleLinks(std::string_view css, std::vector<std::string>& out) {
    // The lowered copy has the same offsets as css, so positions found in it cut values from the
    // original text.
    const std::string lower = LowerText(css);
    ImageSetLinks(css, lower, out);
    for (std::size_t at = lower.find("url("); at != std::string::npos;
         at = lower.find("url(", at + 4)) {
        // A "url(" with no ')' after it ends the url search.
        const std::size_t close = css.find(')', at + 4);
        if (close == std::string_view::npos)
            break;
        // Blanks inside the parentheses are trimmed and one pair of matching quotes removed: url(
        // "a b.png" ) gives a b.png.
        std::string_view value = Trim(css.substr(at + 4, close - at - 4));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        out.emplace_back(value);
    }
    for (std::size_t at = lower.find("@import"); at != std::string::npos;
         at = lower.find("@import", at + 7)) {
        std::size_t pos = at + 7;
        while (pos < css.size() && IsSpace(css[pos]))
            ++pos;
        // Only the quoted @import form is taken here; @import url(...) was already found by the
        // url search.
        if (pos >= css.size() || (css[pos] != '"' && css[pos] != '\''))
            continue;
        const std::size_t close = css.find(css[pos], pos + 1);
        if (close != std::string_view::npos)
            out.emplace_back(css.substr(pos + 1, close - pos - 1));
    }
}

// The attributes of one tag's text (after its name).
void TagLinks(std::string_view tag, std::vector<std::string>& out, std::string* base) {
    std::size_t pos = 0;
    std::size_t nameEnd = 0;
    // The tag name runs to the first blank or '>', lowered so that BASE is found in any case.
    while (nameEnd < tag.size() && !IsSpace(tag[nameEnd]) && tag[nameEnd] != '>')
        ++nameEnd;
    const std::string tagName = LowerText(tag.substr(0, nameEnd));
    pos = nameEnd;
    bool refresh = false;
    std::string content;
    while (pos < tag.size()) {
        // Slashes between attributes, as in "<img src=a />", are skipped like blanks.
        while (pos < tag.size() && (IsSpace(tag[pos]) || tag[pos] == '/'))
            ++pos;
        const std::size_t start = pos;
        while (pos < tag.size() && !IsSpace(tag[pos]) && tag[pos] != '=' && tag[pos] != '>')
            ++pos;
        const std::string name = LowerText(tag.substr(start, pos - start));
        while (pos < tag.size() && IsSpace(tag[pos]))
            ++pos;
        if (name.empty() && (pos >= tag.size() || tag[pos] == '>'))
            break;
        std::string value;
        // An attribute written without '=' keeps an empty value.
        if (pos < tag.size() && tag[pos] == '=') {
            ++pos;
            while (pos < tag.size() && IsSpace(tag[pos]))
                ++pos;
            if (pos < tag.size() && (tag[pos] == '"' || tag[pos] == '\'')) {
                // A quoted value runs to its matching quote, or to the tag's end when left open;
                // references are decoded before the value is used.
                const std::size_t close = tag.find(tag[pos], pos + 1);
                const std::size_t end = close == std::string_view::npos ? tag.size() : close;
                value = DecodeReferences(tag.substr(pos + 1, end - pos - 1));
                pos = end + 1;
            } else {
                const std::size_t valueStart = pos;
                while (pos < tag.size() && !IsSpace(tag[pos]) && tag[pos] != '>')
                    ++pos;
                value = DecodeReferences(tag.substr(valueStart, pos - valueStart));
            }
        } else if (name.empty()) {
            ++pos;
            continue;
        }
        // BASE's href goes to the caller through base and is not counted as a link; with base null
        // it is dropped.
        if (name == "href" && tagName == "base") {
            if (base)
                *base = std::string(Trim(value));
            continue;
        }
        if (name == "href" || name == "xlink:href" || name == "src" || name == "background" ||
            name == "lowsrc" || name == "action" || name == "data" || name == "poster" ||
            name == "data-src")
            out.emplace_back(Trim(value));
        else if (name == "srcset" || name == "imagesrcset" || name == "data-srcset")
            SourceSetLinks(value, out);
        else if (name == "style")
            StyleLinks(value, out);
        else if (name == "http-equiv" && LowerText(value) == "refresh")
            refresh = true;
        else if (name == "content")
            content = value;
    }
    // The refresh target is the text after "url=" in content, whichever order the two attributes
    // stand in: "5; url=next.html" gives next.html.
    if (refresh) {
        const std::size_t url = LowerText(content).find("url=");
        if (url != std::string::npos)
            out.emplace_back(Trim(std::string_view(content).substr(url + 4)));
    }
}

std::vector<std::string> PageLinks(std::string_view html, std::string* base) {
    std::vector<std::string> links;
    // Lowered once so that end tags are found in any case.
    const std::string lower = LowerText(html);
    std::size_t pos = 0;
    while ((pos = html.find('<', pos)) != std::string_view::npos) {
        // Comments are skipped whole; one left open ends the walk.
        if (html.substr(pos, 4) == "<!--") {
            const std::size_t end = html.find("-->", pos + 4);
            if (end == std::string_view::npos)
                break;
            pos = end + 3;
            continue;
        }
        const std::size_t end = html.find('>', pos);
        if (end == std::string_view::npos)
            break;
        const std::string_view tag = html.substr(pos + 1, end - pos - 1);
        TagLinks(tag, links, base);
        // Six characters are enough to tell "script" and "style" apart; the text inside those
        // elements is not walked as tags.
        const std::string name = LowerText(tag.substr(0, std::min<std::size_t>(tag.size(), 6)));
        pos = end + 1;
        // The text of scripts is code; that of style elements is style text.
        if (name.starts_with("script")) {
            // Script text is skipped up to its end tag, so markup inside a script yields no links.
            const std::size_t close = lower.find("</script", pos);
            pos = close == std::string::npos ? html.size() : close;
        } else if (name.starts_with("style")) {
            // Style element text is read for url(), @import and image-set() values instead.
            const std::size_t close = lower.find("</style", pos);
            const std::size_t stop = close == std::string::npos ? html.size() : close;
            StyleLinks(html.substr(pos, stop - pos), links);
            pos = stop;
        }
    }
    return links;
}

// The scheme of a reference ("http", "mailto"), empty for a relative one.
std::string SchemeOf(std::string_view link) {
    // "mailto:x" gives "mailto"; "a/b:c" and ":x" give empty, as a '/' ends the scan and a scheme
    // needs at least one letter before the ':'.
    for (std::size_t i = 0; i < link.size(); ++i) {
        const char c = link[i];
        if (c == ':')
            return i > 0 ? LowerText(link.substr(0, i)) : std::string();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other))
            return {};
    }
    return {};
}

// The path a relative reference names from the page's folder, with "." and ".." worked out and
// the escapes decoded. The folder stands in the page's address with its own "%" escaped.
std::string ResolveInFolder(const fs::path& folder, std::string_view reference) {
    // Escaping '%' lets the later decoding give the folder back unchanged: "/x/5%" becomes
    // "/x/5%25" and decodes to "/x/5%".
    std::string folderInAddress;
    for (char c : folder.string())
        folderInAddress += c == '%' ? std::string("%25") : std::string(1, c);
    // A reference starting with '/' is a path from the file system root, not from the folder.
    const fs::path joined = reference.starts_with('/')
                                ? fs::path(std::string(reference))
                                : fs::path(folderInAddress) / std::string(reference);
    // lexically_normal works out "." and ".." by text alone; decoding comes after it, so "%2E%2E"
    // is not treated as "..".
    return vq::PercentDecoded(joined.lexically_normal().string());
}

std::string ReadAll(const fs::path& path) {
    // Read as bytes; a file that cannot be opened gives an empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Style sheets have no tags and no BASE; pages here are read without keeping theirs.
std::vector<std::string> OfflineLinksOf(std::string_view text, bool styleSheet) {
    if (!styleSheet)
        return PageLinks(text, nullptr);
    std::vector<std::string> links;
    StyleLinks(text, links);
    return links;
}

std::vector<std::string> MovieLinksOf(std::string_view movie) {
    std::string bytes(movie);
    // A "CWS" header marks a compressed movie: bytes 4 to 7 hold a length, lowest byte first, and
    // the zlib stream starts at byte 8.
    if (movie.size() > 8 && movie.substr(0, 3) == "CWS") {
        const uLongf claimed = static_cast<unsigned char>(movie[4]) |
                               static_cast<uLongf>(static_cast<unsigned char>(movie[5])) << 8 |
                               static_cast<uLongf>(static_cast<unsigned char>(movie[6])) << 16 |
                               static_cast<uLongf>(static_cast<unsigned char>(movie[7])) << 24;
        // The declared length sizes the buffer; a stream that does not inflate into it gives no
        // links, and a shorter result is cut to its real size.
        bytes.assign(claimed, '\0');
        uLongf size = claimed;
        if (uncompress(reinterpret_cast<Bytef*>(bytes.data()), &size,
                       reinterpret_cast<const Bytef*>(movie.data() + 8),
                       static_cast<uLong>(movie.size() - 8)) != Z_OK)
            return {};
        bytes.resize(size);
    }
    std::vector<std::string> links;
    std::size_t start = 0;
    // The bytes split into runs of printable ASCII, i equal to the size closing the last run; a
    // run is kept when it has "://", ends in '/' and is longer than one character, or its last
    // part has a two to five letter extension, as "img/a.png".
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] >= ' ' && bytes[i] < 127)
            continue;
        const std::string_view text = std::string_view(bytes).substr(start, i - start);
        start = i + 1;
        const std::size_t slash = text.rfind('/');
        const std::string_view name =
            slash == std::string_view::npos ? text : text.substr(slash + 1);
        const std::size_t dot = name.rfind('.');
        const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
        // dot must be past the start, so a bare ".png" is no file name.
        const bool fileName = dot != std::string_view::npos && dot > 0 && ext.size() >= 2 &&
                              ext.size() <= 5 && std::all_of(ext.begin(), ext.end(), [](char c) {
                                  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                              });
        if (text.find("://") != std::string_view::npos ||
            (!text.empty() && text.back() == '/' && text.size() > 1) || fileName)
            links.emplace_back(text);
    }
    return links;
}

void CVQOfflineCheck::CheckLink(const std::string& file, const fs::path& folder,
                                const std::string& link, const std::string& base, Totals& counted,
                                std::vector<CVQOfflineProblem>& problems,
                                std::map<std::string, std::string>* movies) const {
    // Empty links and links to a place in the same page need no file.
    if (link.empty() || link.front() == '#')
        return;
    std::error_code ec;
    std::string scheme = SchemeOf(link);
    const std::string baseScheme = SchemeOf(base);
    std::string address;
    if (scheme.empty() && (baseScheme == "http" || baseScheme == "https")) {
        // A page that kept its BASE sends its relative links to the server.
        address = base + link;
        scheme = baseScheme;
    } else {
        address = link;
    }
    // Online links are only counted unless storedFileOf is set; then one whose address maps to a
    // file that exists is a LeftOnline problem.
    if (scheme == "http" || scheme == "https" || scheme == "ftp") {
        ++counted.onlineLinks;
        if (!storedFileOf)
            return;
        // The fragment goes before the lookup; the query stays.
        const std::string withoutFragment = address.substr(0, address.find('#'));
        if (const std::optional<std::string> stored = storedFileOf(withoutFragment);
            stored && fs::is_regular_file(*stored, ec))
            problems.push_back({CVQOfflineProblem::LeftOnline, file, link, withoutFragment});
        return;
    }
    // Only file: links and relative ones are resolved on disk; other schemes and "//host" links
    // end the check.
    std::string_view reference = link;
    if (scheme == "file") {
        reference.remove_prefix(5);
        if (reference.starts_with("//"))
            reference.remove_prefix(reference.find('/', 2) == std::string_view::npos
                                        ? reference.size()
                                        : reference.find('/', 2));
    } else if (!scheme.empty() || link.starts_with("//")) {
        return; // mail, scripts, data: nothing to open offline
    }
    // A file address has no query or fragment on disk.
    reference = reference.substr(0, reference.find_first_of("?#"));
    ++counted.localLinks;
    // Relative references resolve from the folder of the file that holds them.
    const std::string target = ResolveInFolder(folder, reference);
    if (!fs::is_regular_file(target, ec)) {
        problems.push_back({CVQOfflineProblem::MissingFile, file, link, target});
        return;
    }
    // A movie a page shows is read with the page's folder.
    if (movies && LowerText(fs::path(target).extension().string()) == ".swf")
        movies->emplace(target, folder.string());
}

std::vector<CVQOfflineProblem> CVQOfflineCheck::Run(const std::string& folder,
                                                    Totals* totals) const {
    std::vector<CVQOfflineProblem> problems;
    Totals counted;
    // emplace keeps the first entry, so a movie shown by several pages is read once, with the
    // folder of the first page the walk reaches.
    std::map<std::string, std::string> movies; // movie -> the folder of a page that shows it
    std::error_code ec;
    // Errors go to ec instead of throwing; failing entries are skipped.
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec || !it->is_regular_file())
            continue;
        const fs::path& path = it->path();
        // "Index.HTM" gives "htm", which is then looked up in pageExtensions.
        std::string ext = LowerText(path.extension().string());
        if (!ext.empty())
            ext.erase(0, 1);
        if (std::find(pageExtensions.begin(), pageExtensions.end(), ext) == pageExtensions.end())
            continue;
        ++counted.files;
        const std::string text = ReadAll(path);
        std::string base;
        // Only "css" files are read as style sheets; every other page extension is read as HTML,
        // keeping its BASE.
        const std::vector<std::string> links =
            ext == "css" ? OfflineLinksOf(text, true) : PageLinks(text, &base);
        for (const std::string& link : links)
            CheckLink(path.string(), path.parent_path(), link, base, counted, problems, &movies);
    }
    // Movies are read after every page, with no base and no movie map, so links found in a movie
    // add no further movies.
    for (const auto& [movie, pageFolder] : movies) {
        ++counted.movies;
        for (const std::string& link : MovieLinksOf(ReadAll(movie)))
            CheckLink(movie, pageFolder, link, {}, counted, problems, nullptr);
    }
    // The totals are filled in only when asked for.
    if (totals)
        *totals = counted;
    return problems;
}
