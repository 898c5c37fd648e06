// The tag walk of a movie.
#include "core/content/swf_scan.h"

#include "core/address/text_util.h"
#include "core/content/swf_output.h"
#include "core/content/swf_stream.h"
#include "core/content/swf_tags.h"
#include "core/content/swf_util.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Tag bodies are searched in chunks of kChunk bytes, and each chunk after the first repeats the
// last kOverlap bytes of the one before, so an address that crosses a chunk boundary still stands
// whole in one chunk.
constexpr std::size_t kChunk = CVQSwfUtil::kChunkBytes;
constexpr std::size_t kOverlap = CVQSwfUtil::kOverlapBytes;
// SearchChunk counts every chunk it searches and asks keepGoing once every kChunksPerLook of them.
constexpr std::size_t kChunksPerLook = 50;
// A held tag is read in pieces, so that memory follows the bytes there are, not the length a
// tag claims.
constexpr std::size_t kReadPiece = 64 * 1024;

// Characters that continue a name: an address replaced inside a string must stand alone.
bool ContinuesName(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '/' || c == '\\' || c == '_' || c == '-' || c == '~' || c == '%' || c == ':';
}

// The addresses of one tag and their new texts, replaced inside the tag's strings where they
// stand as whole names. The work is bounded: a hostile tag that would take longer than
// kBudget comparisons is left as it is.
class CVQReplacements {
public:
    // Comparisons are counted in At across every In call on one object. Once the count passes the
    // budget, In returns its text unchanged and HoldTag copies the tag as it is.
    static constexpr std::size_t kBudget = 20'000'000;

    // Whether the address is to be asked for its new text (the first time it comes).
    bool IsNew(const std::string& link) { return m_links.insert(link).second; }
    void Add(std::string link, std::string converted) {
        m_pairs.emplace_back(std::move(link), std::move(converted));
    }
    bool Empty() const { return m_pairs.empty(); }
    bool OverBudget() const { return m_spent > kBudget; }

    // Sorts the addresses, the longest first, and indexes them by their first byte.
    void Prepare() {
        // Longest first, so at one position a longer address wins over its own prefix. For
        // example, with "page.htm?id=1" and "page.htm", the text "page.htm?id=1" is matched whole,
        // because "?" does not continue a name and the shorter one would also match there.
        std::sort(m_pairs.begin(), m_pairs.end(),
                  [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        // first[0] exists because HoldTag never adds an empty address. The buckets hold indices
        // into m_pairs, so Add must not follow Prepare.
        for (std::size_t i = 0; i < m_pairs.size(); ++i)
            m_byFirst[static_cast<unsigned char>(m_pairs[i].first[0])].push_back(i);
    }

    // Tries a match only where a name can begin: at the start, or after a byte that does not
    // continue a name. So "page.htm" is not replaced inside "go/page.htm". On a match the new text
    // is copied and the old one skipped; otherwise one byte is copied.
    std::string In(std::string_view text) {
        std::string out;
        bool any = false;
        for (std::size_t pos = 0; pos < text.size();) {
            const std::pair<std::string, std::string>* match =
                pos == 0 || !ContinuesName(text[pos - 1]) ? At(text, pos) : nullptr;
            if (match) {
                out += match->second;
                pos += match->first.size();
                any = true;
            } else {
                out += text[pos++];
            }
        }
        // Nothing matched, or the budget ran out, so the text is given back whole rather than
        // partly replaced.
        return any && !OverBudget() ? out : std::string(text);
    }

private:
    // Candidates come in Prepare's order, longest first. A candidate matches when its bytes follow
    // pos and the byte after it, if any, does not continue a name. A candidate running past the
    // end of text fails the compare.
    const std::pair<std::string, std::string>* At(std::string_view text, std::size_t pos) {
        for (std::size_t i : m_byFirst[static_cast<unsigned char>(text[pos])]) {
            if (++m_spent > kBudget)
                return nullptr;
            const std::string& link = m_pairs[i].first;
            const std::size_t end = pos + link.size();
            if (text.compare(pos, link.size(), link) == 0 &&
                (end == text.size() || !ContinuesName(text[end])))
                return &m_pairs[i];
        }
        return nullptr;
    }

    std::unordered_set<std::string> m_links;
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::vector<std::size_t> m_byFirst[256];
    std::size_t m_spent = 0;
};

} // namespace

// The stream and the search are held by reference and must outlive the scan.
CVQSwfScan::CVQSwfScan(CVQSwfStream& in, CVQSwfSearch& search, KeepGoing keepGoing)
    : m_in(in), m_search(search), m_keepGoing(std::move(keepGoing)) {}

// Must come before Run to rewrite. Without it m_out stays null, so Write writes nothing and no tag
// is held.
void CVQSwfScan::RewriteInto(CVQSwfOutput& out, Converter convert) {
    m_out = &out;
    m_convert = std::move(convert);
}

// The first failed write is sticky: later writes are skipped and every call returns false. Without
// an output it returns true.
bool CVQSwfScan::Write(std::string_view bytes) {
    if (m_out && !m_writeFailed && !m_out->Write(bytes))
        m_writeFailed = true;
    return !m_writeFailed;
}

// Each address text is added to m_links once, in the order first found. Every hit, repeats
// included, goes to tagLinks. A stop from keepGoing stays set.
bool CVQSwfScan::SearchChunk(std::string_view chunk, std::vector<CVQSwfLink>* tagLinks) {
    std::vector<CVQSwfLink> found;
    m_search.Search(chunk, found);
    for (CVQSwfLink& link : found) {
        if (m_seen.insert(link.text).second)
            m_links.push_back(link.text);
        if (tagLinks)
            tagLinks->push_back(std::move(link));
    }
    if (++m_chunks % kChunksPerLook == 0 && m_keepGoing && !m_keepGoing())
        m_stopped = true;
    return !m_stopped;
}

// For example, a body of kChunk + 10 bytes is searched as [0, kChunk), then from kChunk - kOverlap
// to its end. An empty body is searched once as an empty chunk.
void CVQSwfScan::SearchHeld(std::string_view body, std::vector<CVQSwfLink>& tagLinks) {
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(body.size(), start + kChunk);
        if (!SearchChunk(body.substr(start, end - start), &tagLinks) || end == body.size())
            return;
        start = end - kOverlap;
    }
}

bool CVQSwfScan::CopyFrameHeader() {
    // The frame size is a rectangle whose first 5 bits give the width of its four fields;
    // frame rate and count follow.
    unsigned char first = 0;
    if (!m_in.ReadExactly(&first, 1))
        return false;
    // For example, a first byte of 0x78 gives fields of 15 bits: 5 + 60 = 65 bits, which is 9
    // bytes. So 8 more rectangle bytes plus the 4 bytes of rate and count are read.
    const std::size_t rectBytes = (5 + 4 * static_cast<std::size_t>(first >> 3) + 7) / 8;
    std::string rest(rectBytes - 1 + 4, '\0');
    const std::size_t n = m_in.Read(reinterpret_cast<unsigned char*>(rest.data()), rest.size());
    // Whatever was read is copied even when it is short, so the output keeps the same bytes. A
    // short read then ends Run.
    Write(std::string_view(reinterpret_cast<const char*>(&first), 1));
    Write(std::string_view(rest.data(), n));
    return n == rest.size();
}

bool CVQSwfScan::StreamTag(std::string_view header, std::size_t length, bool& truncated) {
    Write(header);
    // Each chunk after the first begins with the last bytes of the one before.
    std::string chunk;
    std::size_t left = length;
    // The empty-chunk test lets a zero-length tag pass through once. In that pass want and n are
    // 0, nothing is searched, and the loop breaks.
    while (left > 0 || chunk.empty()) {
        const std::size_t keep = chunk.empty() ? 0 : kOverlap;
        // Keeps only the last kOverlap bytes of the previous chunk. The first time this erases
        // nothing.
        chunk.erase(0, chunk.size() - keep);
        const std::size_t want = std::min(left, kChunk - keep);
        chunk.resize(keep + want);
        const std::size_t n =
            m_in.Read(reinterpret_cast<unsigned char*>(chunk.data() + keep), want);
        chunk.resize(keep + n);
        left -= n;
        // Only the new bytes are written; the overlap was written with the previous chunk.
        Write(std::string_view(chunk).substr(keep));
        if (n > 0 && !SearchChunk(chunk, nullptr))
            return false;
        if (n < want) {
            truncated = true;
            return false;
        }
        if (left == 0)
            break;
    }
    return true;
}

bool CVQSwfScan::HoldTag(int code, std::string_view header, std::size_t length, bool longForm,
                         bool& truncated) {
    std::string body;
    // The body grows only as bytes actually arrive. A short read marks the tag truncated, but what
    // came is still searched and copied.
    while (body.size() < length) {
        const std::size_t want = std::min(kReadPiece, length - body.size());
        const std::size_t at = body.size();
        body.resize(at + want);
        const std::size_t n = m_in.Read(reinterpret_cast<unsigned char*>(body.data() + at), want);
        body.resize(at + n);
        if (n < want) {
            truncated = true;
            break;
        }
    }
    std::vector<CVQSwfLink> tagLinks;
    SearchHeld(body, tagLinks);
    // A stop during the search ends the walk before any byte of this tag is written.
    if (m_stopped)
        return false;
    // The addresses of this tag that stand in it as they are, and what they become.
    CVQReplacements replacements;
    for (const CVQSwfLink& link : tagLinks) {
        // Only literal, non-empty addresses are converted, each once. A new text that differs from
        // the address only in letter case leaves it as it is.
        if (!link.literal || link.text.empty() || !replacements.IsNew(link.text))
            continue;
        std::string converted = m_convert(link.text);
        if (!vq::EqualsIgnoreCase(converted, link.text))
            replacements.Add(link.text, std::move(converted));
    }
    replacements.Prepare();
    std::string rewritten;
    // The rewrite is used only when the whole body was read, something is to be replaced, the
    // tag's layout could be rewritten, and the budget held throughout. The new header keeps the
    // long form if the old one had it.
    if (!truncated && !replacements.Empty() &&
        CVQSwfTags::Rewrite(
            code, body, m_in.Version(),
            [&](std::string_view text) { return replacements.In(text); }, rewritten) &&
        !replacements.OverBudget()) {
        m_changed = true;
        return Write(CVQSwfTags::Header(code, rewritten.size(), longForm)) && Write(rewritten);
    }
    // Otherwise the original header and body are copied byte for byte. A truncated tag still
    // returns false so that Run stops.
    return Write(header) && Write(body) && !truncated;
}

bool CVQSwfScan::Run() {
    // The output began with the movie's header already.
    if (!CopyFrameHeader())
        return !m_writeFailed;
    // Each tag begins with a little-endian 16-bit word: its upper 10 bits are the code and its low
    // bits the length. For example, the bytes 0x05 0x03 give the word 0x0305 and code 12.
    while (!m_stopped && !m_writeFailed) {
        unsigned char bytes[CVQSwfTags::kLongHeader];
        const std::size_t got = m_in.Read(bytes, CVQSwfTags::kShortHeader);
        // At the end of the movie got is 0 and nothing is written. A lone trailing byte is copied
        // before the walk ends.
        if (got < CVQSwfTags::kShortHeader) {
            Write(std::string_view(reinterpret_cast<const char*>(bytes), got));
            break;
        }
        const unsigned word = bytes[0] | static_cast<unsigned>(bytes[1]) << 8;
        const int code = static_cast<int>(word >> 6);
        std::size_t length = word & CVQSwfTags::kShortLimit;
        const bool longForm = length == CVQSwfTags::kShortLimit;
        std::size_t headerBytes = CVQSwfTags::kShortHeader;
        if (longForm) {
            // The long form follows the word with a 4-byte little-endian length.
            const std::size_t more = m_in.Read(bytes + 2, 4);
            headerBytes += more;
            if (more < 4) {
                Write(std::string_view(reinterpret_cast<const char*>(bytes), headerBytes));
                break;
            }
            length = bytes[2] | static_cast<std::size_t>(bytes[3]) << 8 |
                     static_cast<std::size_t>(bytes[4]) << 16 |
                     static_cast<std::size_t>(bytes[5]) << 24;
        }
        const std::string_view header(reinterpret_cast<const char*>(bytes), headerBytes);
        bool truncated = false;
        // Rewritable tags longer than kMaxRewrittenTagBytes are streamed: they are searched but
        // never changed.
        const bool held =
            m_out && CVQSwfTags::IsRewritable(code) && length <= CVQSwfUtil::kMaxRewrittenTagBytes;
        const bool ok = held ? HoldTag(code, header, length, longForm, truncated)
                             : StreamTag(header, length, truncated);
        if (!ok || truncated)
            break;
    }
    // Only the write status is returned. Whether keepGoing ended the walk is read through
    // Stopped().
    return !m_writeFailed;
}
