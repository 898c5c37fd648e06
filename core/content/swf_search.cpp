// The rules that pick addresses out of a movie's strings.
#include "core/content/swf_search.h"

#include "core/address/text_util.h"
#include "core/content/class_file_scanner.h"
#include "core/project/file_types.h"

#include <algorithm>

namespace {

constexpr std::size_t npos = std::string_view::npos;

// An absolute address runs to a zero byte, a blank, a quote or ")". Strings of ActionScript 3
// code are not zero-terminated but preceded by their length, so a control byte ends one too.
bool EndsAddress(char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\'' || c == ')';
}

bool IsAlnumText(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!vq::IsAsciiAlnum(c))
            return false;
    return true;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Every occurrence of key, first as written (lower case) and then in upper case.
template <typename Visit>
void ForEachHit(std::string_view chunk, std::string_view key, Visit visit) {
    const std::string upper = Upper(key);
    for (std::string_view needle : {key, std::string_view(upper)}) {
        for (std::size_t hit = chunk.find(needle); hit != npos; hit = chunk.find(needle, hit + 1))
            visit(hit, needle.size());
        if (upper == key)
            break;
    }
}

// The zero-terminated string that starts at pos; false when it is not terminated inside the
// chunk.
bool StringAt(std::string_view chunk, std::size_t pos, std::string_view& out) {
    if (pos >= chunk.size())
        return false;
    const std::size_t zero = chunk.find('\0', pos);
    if (zero == npos)
        return false;
    out = chunk.substr(pos, zero - pos);
    return true;
}

// The string that ends right before pos (chunk[pos - 1] is its terminator), if any.
bool StringBefore(std::string_view chunk, std::size_t pos, std::string_view& out) {
    if (pos < 2 || chunk[pos - 1] != '\0')
        return false;
    const std::size_t zero = chunk.rfind('\0', pos - 2);
    const std::size_t start = zero == npos ? 0 : zero + 1;
    out = chunk.substr(start, pos - 1 - start);
    return zero != npos; // a string cut by the chunk's start is not known whole
}

bool IsScopeName(std::string_view text) {
    return text == "_global" || text == "_root" || text == "_GLOBAL" || text == "_ROOT";
}

} // namespace

CVQSwfSearch::CVQSwfSearch(const CVQPrjSettings& settings, const CVQLinkTest& test, bool rewrite)
    : m_test(test), m_rewrite(rewrite) {
    for (const std::string& needle : CVQClassFileScanner::ExtensionNeedles(
             settings, {vq::kGroupHtml, vq::kGroupImage, vq::kGroupAudio, vq::kGroupVideo,
                        vq::kGroupJava, vq::kGroupDocument, vq::kGroupOther, vq::kGroupArchive})) {
        const std::string extension = needle.substr(1); // without its dot
        m_extensions.insert(extension);
        if (std::find(m_extensionLengths.begin(), m_extensionLengths.end(), extension.size()) ==
            m_extensionLengths.end())
            m_extensionLengths.push_back(extension.size());
    }
    std::sort(m_extensionLengths.begin(), m_extensionLengths.end());
}

void CVQSwfSearch::Search(std::string_view chunk, std::vector<CVQSwfLink>& found) {
    ScopeVariables(chunk, found);
    FileNames(chunk, found);
    WindowTargets(chunk, found);
    Addresses(chunk, found);
}

const std::string* CVQSwfSearch::Variable(std::string_view name) const {
    const auto it = m_variables.find(name);
    return it == m_variables.end() ? nullptr : &it->second;
}

void CVQSwfSearch::Add(std::string_view text, bool literal, std::vector<CVQSwfLink>& found) const {
    const CVQSpan span = m_test.Test(text);
    if (!span.Found())
        return;
    // Only the address part of a text that holds one is the link; it stands in the movie as
    // it does in the text.
    found.push_back({std::string(span.In(text)), literal});
}

void CVQSwfSearch::ScopeVariables(std::string_view chunk, std::vector<CVQSwfLink>& found) {
    for (std::string_view key : {"_global", "_root"}) {
        ForEachHit(chunk, key, [&](std::size_t hit, std::size_t length) {
            // The pairs begin with the string after the one that holds the scope name.
            const std::size_t zero = chunk.find('\0', hit + length);
            if (zero == npos)
                return;
            std::size_t pos = zero + 1;
            std::string_view name, value;
            while (StringAt(chunk, pos, name) && IsAlnumText(name) && !Variable(name) &&
                   StringAt(chunk, pos + name.size() + 1, value)) {
                if (m_variables.size() < kMaxVariables)
                    m_variables.emplace(std::string(name), std::string(value));
                if (m_rewrite)
                    Add(value, true, found);
                pos += name.size() + 1 + value.size() + 1;
            }
        });
    }
}

std::string CVQSwfSearch::Query(std::string_view chunk, std::size_t question,
                                bool& appended) const {
    appended = false;
    std::string_view rest;
    if (!StringAt(chunk, question, rest))
        return std::string(chunk.substr(question));
    std::string query(rest);
    std::size_t pos = question + rest.size() + 1;
    std::string_view next;
    while (StringAt(chunk, pos, next)) {
        pos += next.size() + 1;
        if (IsScopeName(next))
            continue;
        if (const std::string* value = Variable(next)) {
            query += *value;
        } else if (next.starts_with('&')) {
            query += next;
        } else {
            break;
        }
        appended = true;
    }
    return query;
}

std::size_t CVQSwfSearch::ExtensionAt(std::string_view chunk, std::size_t dot) const {
    for (std::size_t length : m_extensionLengths) {
        const std::size_t end = dot + 1 + length;
        if (end > chunk.size())
            break;
        // ".htm" in "page.html" is not the name's extension.
        if (end < chunk.size() && vq::IsAsciiAlnum(chunk[end]))
            continue;
        if (m_extensions.contains(chunk.substr(dot + 1, length)))
            return end;
    }
    return 0;
}

void CVQSwfSearch::FileNames(std::string_view chunk, std::vector<CVQSwfLink>& found) const {
    // One pass over the dots of the chunk rather than one per extension and case.
    for (std::size_t hit = chunk.find('.'); hit != npos; hit = chunk.find('.', hit + 1)) {
        const std::size_t end = ExtensionAt(chunk, hit);
        if (end == 0)
            continue;
        std::size_t start = hit;
        while (start > 0 && CVQClassFileScanner::IsNameChar(chunk[start - 1]))
            --start;
        if (start == hit)
            continue;
        std::string link(chunk.substr(start, end - start));
        bool literal = true;
        if (end < chunk.size() && chunk[end] == '?') {
            bool appended = false;
            link += Query(chunk, end, appended);
            literal = !appended;
        }
        if (!m_test.Passes(link))
            continue;
        // A path held in a variable, then the file name: "_root.dir + 'page.htm'".
        std::string_view before;
        if (StringBefore(chunk, start, before))
            if (const std::string* value = Variable(before); value && m_test.Passes(*value)) {
                link = *value + link;
                literal = false;
            }
        Add(link, literal, found);
    }
}

void CVQSwfSearch::WindowTargets(std::string_view chunk, std::vector<CVQSwfLink>& found) const {
    for (std::string_view target : {"_top", "_blank", "_self", "_parent"}) {
        ForEachHit(chunk, target, [&](std::size_t hit, std::size_t) {
            // The target is a string of its own; the address is the string before it.
            if (hit < 2 || chunk[hit - 1] != '\0')
                return;
            const std::size_t end = hit - 1;
            std::size_t start = end;
            while (start > 0 && CVQClassFileScanner::IsNameChar(chunk[start - 1]))
                --start;
            if (start < end)
                Add(chunk.substr(start, end - start), true, found);
        });
    }
}

void CVQSwfSearch::Addresses(std::string_view chunk, std::vector<CVQSwfLink>& found) const {
    for (std::string_view prefix : {"http://", "https://"}) {
        ForEachHit(chunk, prefix, [&](std::size_t hit, std::size_t) {
            std::size_t end = hit;
            while (end < chunk.size() && !EndsAddress(chunk[end]))
                ++end;
            Add(chunk.substr(hit, end - hit), true, found);
        });
    }
}
