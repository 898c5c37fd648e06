// XML documents through pugixml, kept byte for byte where they are not changed.
#include "core/content/xml_util.h"

#include "core/address/text_util.h"
#include "core/project/text_format.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

// The file's bytes are kept as they are: no references decoded (the texts read out decode
// them), no line ends or attribute blanks normalised, every kind of node kept, and entities
// and DTDs never looked at beyond keeping their text.
constexpr unsigned kParseFlags = pugi::parse_pi | pugi::parse_comments | pugi::parse_cdata |
                                 pugi::parse_ws_pcdata | pugi::parse_declaration |
                                 pugi::parse_doctype;
// Written as it was read: the texts hold their references still.
constexpr unsigned kSaveFlags =
    pugi::format_raw | pugi::format_no_escapes | pugi::format_no_declaration;

// The character a reference at text[0] ("&amp;", "&#38;", "&#x26;") stands for, appended to
// out; its length, 0 when text does not begin with a reference XML defines by itself.
std::size_t DecodeOne(std::string_view text, std::string& out) {
    // The five references XML predefines, matched by exact prefix with case counting: "&amp;x"
    // appends '&' and returns 5, while "&AMP;" matches none of them.
    static constexpr struct {
        std::string_view name;
        char c;
    } kPredefined[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& entity : kPredefined) {
        if (text.starts_with(entity.name)) {
            out += entity.c;
            return entity.name.size();
        }
    }
    if (!text.starts_with("&#"))
        return 0;
    // "&#x" or "&#X" selects hex; i starts past the prefix and digits keeps where the digits
    // begin, so i == digits afterwards means no digit was read.
    const bool hex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
    std::size_t i = hex ? 3 : 2;
    const std::size_t digits = i;
    std::uint32_t code = 0;
    // At most 8 digits, leading zeros included, are read, so code cannot overflow 32 bits
    // (99999999 or 0xFFFFFFFF at most).
    for (; i < text.size() && i < digits + 8; ++i) {
        const int digit = hex ? vq::HexDigitValue(text[i])
                              : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            break;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    // Tracing "&#x26;": digits '2' and '6' give 0x26 and text[5] is ';', so '&' is appended and 6
    // returned. Without a ';' right after the digits, or for 0, a surrogate or a value past
    // 0x10FFFF, nothing is appended and 0 leaves the text as written.
    if (i == digits || i >= text.size() || text[i] != ';' || code == 0 || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    vq::AppendUtf8(out, code);
    return i + 1;
}

// A text of the document with its references decoded; one that XML does not define itself
// (an entity of the DTD) stays as written.
std::string Decoded(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] == '&') {
            // On 0 the '&' is copied as a plain byte and the scan resumes at the next byte, so
            // "&nbsp;" comes out whole.
            if (const std::size_t length = DecodeOne(raw.substr(i), out)) {
                i += length;
                continue;
            }
        }
        out += raw[i++];
    }
    return out;
}

// Cut to a buffer of size bytes with its terminator, not inside a UTF-8 sequence.
std::string Cut(std::string text, std::size_t size) {
    if (size == 0)
        return {};
    // A text shorter than size fits with its terminator and is kept whole.
    if (text.size() < size)
        return text;
    // Tracing size 256 with a 300-byte text: cut starts at 255; if byte 255 is a continuation
    // byte, cut backs up to the sequence's lead byte, and the resize drops the partial character
    // too.
    std::size_t cut = size - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

// The next node after node in document order below top (pre-order), without recursion: a
// hostile document may nest a million levels deep.
CVQXmlUtil::Node NextInOrder(CVQXmlUtil::Node node, CVQXmlUtil::Node top) {
    if (node.first_child())
        return node.first_child();
    // Climbs until a node with a next sibling is found; reaching top ends the walk with an empty
    // node, so siblings of top are never visited.
    for (; node && node != top; node = node.parent())
        if (node.next_sibling())
            return node.next_sibling();
    return {};
}

bool ReadFile(const std::string& path, std::string& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.clear();
    char block[65536];
    // The loop also takes the last short block: read fails there, but gcount still holds its
    // bytes.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        data.append(block, static_cast<std::size_t>(in.gcount()));
        // Checked after each 64 KiB block, so reading stops soon after the limit instead of
        // loading the whole file.
        if (data.size() > CVQXmlUtil::kMaxDocumentBytes)
            return false;
    }
    // End of file sets the fail bit on the last read; only a real read error makes this false.
    return !in.bad();
}

class CVQFileWriter : public pugi::xml_writer {
public:
    explicit CVQFileWriter(std::FILE* file) : m_file(file) {}
    void write(const void* data, std::size_t size) override {
        // A short write is only recorded; Save reads it once all output is written.
        if (std::fwrite(data, 1, size, m_file) != size)
            m_failed = true;
    }
    bool Failed() const { return m_failed; }

private:
    std::FILE* m_file;
    bool m_failed = false;
};

} // namespace

bool CVQXmlUtil::SameName(std::string_view a, std::string_view b) {
    // An empty name equals only another empty name, so a nameless node never matches a wanted
    // name.
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    return vq::EqualsIgnoreCase(a, b);
}

bool CVQXmlUtil::Load(const std::string& path) {
    // Reset first, so every failing path below leaves an empty document and no prolog from an
    // earlier file.
    m_doc.reset();
    m_keepProlog = false;
    std::string data;
    if (path.empty() || !ReadFile(path, data))
        return false;
    const pugi::xml_parse_result result =
        m_doc.load_buffer(data.data(), data.size(), kParseFlags, pugi::encoding_auto);
    if (!result) {
        m_doc.reset();
        return false;
    }
    m_encoding = result.encoding;
    // Places in the document are places in the file only when nothing was converted.
    const Node first = FirstElementChild(m_doc);
    // The first element's name offset; the byte before it is '<' only when offsets in the parsed
    // buffer are offsets in the file, which the UTF-8 check backs up.
    const std::ptrdiff_t at = first.offset_debug();
    if (m_encoding == pugi::encoding_utf8 && at > 0 &&
        data[static_cast<std::size_t>(at) - 1] == '<') {
        // Tracing "<?xml version=\"1.0\"?>\n<wml>…</wml>\r\n": m_prolog is everything up to the
        // newline before "<wml>", and m_trailing is "\r\n".
        m_prolog = data.substr(0, static_cast<std::size_t>(at) - 1);
        const std::size_t end = data.find_last_not_of(" \t\r\n");
        m_trailing = end == std::string::npos ? std::string() : data.substr(end + 1);
        m_keepProlog = true;
    }
    return true;
}

void CVQXmlUtil::QuoteValues() {
    // A value read from between single quotes may hold a double quote.
    for (Node node = m_doc.first_child(); node; node = NextInOrder(node, m_doc))
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            if (std::string_view(a.value()).find('"') == std::string_view::npos)
                continue;
            std::string value = a.value();
            // Each '"' becomes six bytes, so the next search starts at at + 6, past the inserted
            // "&quot;", and never finds its own output.
            for (std::size_t at = value.find('"'); at != std::string::npos;
                 at = value.find('"', at + 6))
                value.replace(at, 1, "&quot;");
            a.set_value(value.c_str());
        }
}

bool CVQXmlUtil::Save(const std::string& path) {
    if (path.empty())
        return false;
    // Needed because kSaveFlags writes values without escaping, and values are written between
    // double quotes.
    QuoteValues();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         &std::fclose);
    if (!file)
        return false;
    CVQFileWriter writer(file.get());
    if (!m_keepProlog) {
        m_doc.save(writer, "", kSaveFlags, m_encoding);
    } else {
        writer.write(m_prolog.data(), m_prolog.size());
        // Nodes before the first element are written from m_prolog, so the printing starts at that
        // element and takes every sibling after it.
        for (Node node = FirstElementChild(m_doc); node; node = node.next_sibling())
            node.print(writer, "", kSaveFlags, m_encoding);
        writer.write(m_trailing.data(), m_trailing.size());
    }
    // If writing failed, release is never reached and the unique_ptr closes the file; otherwise
    // fclose is called here so that its own failure counts.
    return !writer.Failed() && std::fclose(file.release()) == 0;
}

CVQXmlUtil::Node CVQXmlUtil::FirstElementChild(Node node) {
    for (Node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            return child;
        // Only a document node is looked into; the children of other non-element nodes are
        // skipped.
        if (child.type() == pugi::node_document)
            if (Node inner = FirstElementChild(child))
                return inner;
    }
    return {};
}

std::string CVQXmlUtil::NodeName(Node node, std::size_t size) {
    return Cut(node.name(), size);
}

std::string CVQXmlUtil::NodeText(Node node, std::size_t size) {
    // Mixed content whose first child is an element yields nothing; NodeText never joins the texts
    // around child elements.
    if (node.first_child().type() == pugi::node_element)
        return {};
    if (node.type() == pugi::node_pcdata)
        return Cut(Decoded(node.value()), size);
    if (node.type() == pugi::node_cdata)
        return Cut(node.value(), size);
    std::string text;
    // Text nodes are decoded and CDATA is taken raw; collecting stops once size bytes are held,
    // and Cut trims the overshoot.
    for (Node n = node.first_child(); n && text.size() < size; n = NextInOrder(n, node)) {
        if (n.type() == pugi::node_pcdata)
            text += Decoded(n.value());
        else if (n.type() == pugi::node_cdata)
            text += n.value();
    }
    return Cut(std::move(text), size);
}

bool CVQXmlUtil::GetAttribute(Node node, std::string_view name, std::string& value,
                              std::size_t size) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (SameName(a.name(), name)) {
            // Tracing value "a&amp;b": it is returned as "a&b", cut to size minus one byte.
            value = Cut(Decoded(a.value()), size);
            return true;
        }
    }
    return false;
}

bool CVQXmlUtil::SetAttribute(Node element, std::string_view name, std::string_view value) {
    if (name.empty() || element.type() != pugi::node_element)
        return false;
    // Stored escaped, since the document keeps references in its texts and saves them unescaped.
    const std::string escaped = vq::HtmlEscape(value);
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
        if (SameName(a.name(), name))
            return a.set_value(escaped.c_str());
    return element.append_attribute(std::string(name).c_str()).set_value(escaped.c_str());
}

std::vector<CVQXmlUtil::Node> CVQXmlUtil::ElementsByTagName(std::string_view name) const {
    std::vector<Node> found;
    for (Node node = m_doc.first_child(); node; node = NextInOrder(node, m_doc))
        if (node.type() == pugi::node_element && SameName(node.name(), name))
            found.push_back(node);
    return found;
}

bool CVQXmlUtil::ReadVersionFile(const std::string& path, std::string& version,
                                 std::string& features, std::string& download,
                                 std::string& alternative) {
    download.clear();
    alternative.clear();
    if (!Load(path))
        return false;
    const std::vector<Node> products = ElementsByTagName("product");
    if (products.empty())
        return false;
    const Node product = products.front();
    GetAttribute(product, "version", version, kVersionTextSize);
    // Non-element children have empty names here and match none of the three names below.
    for (Node child = FirstElementChild(product); child; child = NextSibling(child)) {
        const std::string name = NodeName(child);
        if (SameName(name, "features")) {
            features = NodeText(child, kVersionTextSize);
        } else if (SameName(name, "download")) {
            GetAttribute(child, "url", download, kVersionTextSize);
        } else if (SameName(name, "alternative")) {
            std::string text(vq::TrimBlanks(NodeText(child, kVersionTextSize)));
            // The markers appear here only when they were written as text, for example escaped,
            // because CDATA nodes come out of NodeText without them.
            if (text.starts_with("<![CDATA["))
                text.erase(0, 9);
            // "]]>" is removed only when it ends the text; one standing elsewhere stays.
            if (const std::size_t end = text.find("]]>");
                end != std::string::npos && end + 3 == text.size())
                text.resize(end);
            alternative = std::move(text);
        }
    }
    // The result depends on version alone; the other three may stay empty.
    return !version.empty();
}
