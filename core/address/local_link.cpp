// Relative local paths and their form in a link.
#include "core/address/local_link.h"

#include <cstddef>
#include <optional>
#include <string>

namespace {

// The non-empty segments of a path, one after the other, without a copy.
class CVQSegmentReader {
public:
    explicit CVQSegmentReader(std::string_view path) : m_path(path) {}
    bool Next(std::string_view& segment) {
        while (m_start <= m_path.size()) {
            const std::size_t slash = m_path.find('/', m_start);
            const std::size_t end = slash == std::string_view::npos ? m_path.size() : slash;
            const std::size_t begin = m_start;
            m_start = slash == std::string_view::npos ? m_path.size() + 1 : slash + 1;
            if (end > begin) {
                segment = m_path.substr(begin, end - begin);
                return true;
            }
        }
        return false;
    }

private:
    std::string_view m_path;
    std::size_t m_start = 0;
};

std::size_t CountSegments(std::string_view path) {
    CVQSegmentReader reader(path);
    std::size_t count = 0;
    for (std::string_view segment; reader.Next(segment);)
        ++count;
    return count;
}

// The segments of path, or none when one of them is "..".
std::optional<std::size_t> CountPlainSegments(std::string_view path) {
    CVQSegmentReader reader(path);
    std::size_t count = 0;
    for (std::string_view segment; reader.Next(segment); ++count)
        if (segment == "..")
            return std::nullopt;
    return count;
}

// The segments of a page's folder: the links of one page all ask for the same.
std::size_t CountFolderSegments(std::string_view folder) {
    thread_local std::string last;
    thread_local std::size_t lastCount = 0;
    if (folder != last) {
        last.assign(folder);
        lastCount = CountSegments(folder);
    }
    return lastCount;
}

bool IsKept(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '/':
    case '!':
    case '$':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case '@':
        return true;
    default:
        return false;
    }
}

} // namespace

namespace vq {

std::string RelativeLinkPath(std::string_view target, std::string_view pagePath) {
    std::string out;
    RelativeLinkPath(target, pagePath, out);
    return out;
}

void RelativeLinkPath(std::string_view target, std::string_view pagePath, std::string& out) {
    out.clear();
    const std::optional<std::size_t> plainCount = CountPlainSegments(target);
    if (!plainCount || target.empty() || target.front() != '/' || pagePath.empty() ||
        pagePath.front() != '/') {
        out.assign(target);
        return;
    }
    const std::string_view pageDir = pagePath.substr(0, pagePath.rfind('/'));
    const std::size_t toCount = *plainCount;
    const std::size_t fromCount = CountFolderSegments(pageDir);
    // Only directories are shared: the target's last segment is its file name.
    CVQSegmentReader to(target);
    CVQSegmentReader from(pageDir);
    std::size_t common = 0;
    std::string_view toSegment;
    std::string_view fromSegment;
    bool toRead = false; // toSegment holds the first segment after the shared ones
    while (common < fromCount && common + 1 < toCount) {
        from.Next(fromSegment);
        to.Next(toSegment);
        if (fromSegment != toSegment) {
            toRead = true;
            break;
        }
        ++common;
    }
    for (std::size_t i = common; i < fromCount; ++i)
        out += "../";
    for (std::size_t i = common; i < toCount; ++i) {
        if (!toRead)
            to.Next(toSegment);
        toRead = false;
        out += toSegment;
        if (i + 1 < toCount)
            out += '/';
    }
    if (target.back() == '/' && !out.empty())
        out += '/';
}

std::string EncodeLocalPath(std::string_view path) {
    std::string out;
    AppendEncodedLocalPath(path, out);
    return out;
}

void AppendEncodedLocalPath(std::string_view path, std::string& out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.reserve(out.size() + path.size());
    std::size_t kept = 0; // the start of the bytes that stay as they are
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (IsKept(c))
            continue;
        out.append(path.substr(kept, i - kept));
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
        kept = i + 1;
    }
    out.append(path.substr(kept));
}

} // namespace vq
