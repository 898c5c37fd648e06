// Reading each rewritable tag's layout far enough to reach its strings and byte code.
#include "core/content/swf_tags.h"

#include "core/content/swf_abc.h"

#include <cstdint>

namespace {

enum VQSwfTag : int {
    kTagDefineButton = 7,
    kTagDoAction = 12,
    kTagPlaceObject2 = 26,
    kTagDefineButton2 = 34,
    kTagDefineEditText = 37,
    kTagDefineSprite = 39,
    kTagImportAssets = 57,
    kTagDoInitAction = 59,
    kTagPlaceObject3 = 70,
    kTagImportAssets2 = 71,
    kTagDoAbcPlain = 72,
    kTagDoAbc = 82,
};

// Sprites hold only control tags; a sprite inside a sprite is already more than a player takes.
constexpr int kMaxSpriteDepth = 2;

// A cursor over a tag's body for its fixed fields, strings and bit-packed records.
class CVQTagReader {
public:
    explicit CVQTagReader(std::string_view body) : m_body(body) {}

    bool Skip(std::size_t n) {
        if (m_failed || n > m_body.size() - m_pos)
            return Fail();
        m_pos += n;
        return true;
    }
    std::uint32_t U8() { return Skip(1) ? Byte(m_pos - 1) : 0; }
    std::uint32_t U16() { return Skip(2) ? Byte(m_pos - 2) | Byte(m_pos - 1) << 8 : 0; }
    std::uint32_t U32() {
        if (!Skip(4))
            return 0;
        return Byte(m_pos - 4) | Byte(m_pos - 3) << 8 | Byte(m_pos - 2) << 16 |
               Byte(m_pos - 1) << 24;
    }
    // A zero-terminated string.
    std::string_view String() {
        const std::size_t zero = m_failed ? std::string_view::npos : m_body.find('\0', m_pos);
        if (zero == std::string_view::npos) {
            Fail();
            return {};
        }
        const std::string_view text = m_body.substr(m_pos, zero - m_pos);
        m_pos = zero + 1;
        return text;
    }
    // A rectangle: a 5-bit width, then four fields of that width.
    void Rect() {
        BeginBits();
        const std::uint32_t n = Bits(5);
        Bits(4 * n);
        EndBits();
    }
    // A transformation matrix: optional scale and rotation pairs, then the translation pair.
    void Matrix() {
        BeginBits();
        for (int optional = 0; optional < 2; ++optional)
            if (Bits(1))
                Bits(2 * Bits(5));
        Bits(2 * Bits(5));
        EndBits();
    }
    // A colour transformation with alpha: flags for the add and multiply terms, a 4-bit width,
    // then four fields for each term present.
    void ColorTransform() {
        BeginBits();
        const std::uint32_t terms = Bits(1) + Bits(1);
        Bits(terms * 4 * Bits(4));
        EndBits();
    }

    std::size_t Pos() const { return m_pos; }
    bool Failed() const { return m_failed; }

private:
    std::uint32_t Byte(std::size_t at) const { return static_cast<unsigned char>(m_body[at]); }
    bool Fail() {
        m_failed = true;
        return false;
    }
    void BeginBits() { m_bit = m_pos * 8; }
    // The value of the next n bits (n up to 32 gives a value; larger counts are skipped).
    std::uint32_t Bits(std::uint64_t n) {
        if (m_failed || n > m_body.size() * 8 - m_bit) {
            Fail();
            return 0;
        }
        std::uint32_t value = 0;
        if (n <= 32)
            for (std::uint64_t i = 0; i < n; ++i) {
                const std::uint64_t bit = m_bit + i;
                value = value << 1 | ((Byte(bit / 8) >> (7 - bit % 8)) & 1);
            }
        m_bit += n;
        return value;
    }
    void EndBits() {
        if (!m_failed)
            m_pos = (m_bit + 7) / 8;
    }

    std::string_view m_body;
    std::size_t m_pos = 0;
    std::uint64_t m_bit = 0;
    bool m_failed = false;
};

void AppendU16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void AppendU32(std::string& out, std::uint32_t value) {
    AppendU16(out, value & 0xFFFF);
    AppendU16(out, value >> 16);
}

// The body up to at, then the byte code from at to its end rewritten.
bool RewriteActionsFrom(std::string_view body, std::size_t at,
                        const CVQSwfActions::Replacer& replace, std::string& out) {
    std::string actions;
    if (at > body.size() || !CVQSwfActions::Rewrite(body.substr(at), replace, actions))
        return false;
    out = std::string(body.substr(0, at)) + actions;
    return true;
}

// A button of the first kind: its character records (each with a matrix) end with a zero
// byte; its byte code follows.
bool RewriteButton(std::string_view body, const CVQSwfActions::Replacer& replace,
                   std::string& out) {
    CVQTagReader reader(body);
    reader.U16();
    while (!reader.Failed() && reader.U8() != 0) {
        reader.Skip(4); // character and depth
        reader.Matrix();
    }
    return !reader.Failed() && RewriteActionsFrom(body, reader.Pos(), replace, out);
}

// A button of the second kind: condition records, each with its size and its byte code.
bool RewriteButton2(std::string_view body, const CVQSwfActions::Replacer& replace,
                    std::string& out) {
    CVQTagReader reader(body);
    reader.Skip(3);
    const std::size_t first = reader.U16();
    if (reader.Failed() || first == 0 || 3 + first > body.size())
        return false;
    std::string result(body.substr(0, 3 + first));
    bool changed = false;
    for (std::size_t at = 3 + first;;) {
        if (body.size() - at < 4)
            return false;
        const std::size_t size = static_cast<unsigned char>(body[at]) |
                                 static_cast<std::size_t>(static_cast<unsigned char>(body[at + 1]))
                                     << 8;
        const std::size_t end = size == 0 ? body.size() : at + size;
        if (end > body.size() || end < at + 4)
            return false;
        std::string actions(body.substr(at + 4, end - at - 4));
        if (std::string rewritten; CVQSwfActions::Rewrite(actions, replace, rewritten)) {
            actions = std::move(rewritten);
            changed = true;
        }
        if (size != 0 && 4 + actions.size() > 0xFFFF)
            return false;
        AppendU16(result, size == 0 ? 0 : static_cast<std::uint32_t>(4 + actions.size()));
        result.append(body.substr(at + 2, 2));
        result += actions;
        if (size == 0)
            break;
        at = end;
    }
    if (!changed)
        return false;
    out = std::move(result);
    return true;
}

// The clip actions at the end of a placed object: event records with their sizes.
bool RewriteClipActions(std::string_view body, std::size_t at, int version,
                        const CVQSwfActions::Replacer& replace, std::string& out) {
    const std::size_t flagBytes = version >= 6 ? 4 : 2;
    constexpr std::uint32_t kKeyPress = 0x20000; // a key code byte precedes the byte code
    CVQTagReader reader(body);
    reader.Skip(at);
    reader.Skip(2 + flagBytes); // reserved, the union of all events
    std::string result(body.substr(0, reader.Failed() ? 0 : reader.Pos()));
    bool changed = false;
    while (!reader.Failed()) {
        const std::uint32_t events = flagBytes == 4 ? reader.U32() : reader.U16();
        if (reader.Failed())
            return false;
        if (events == 0) {
            result.append(body.substr(reader.Pos() - flagBytes));
            break;
        }
        const std::size_t size = reader.U32();
        const std::size_t start = reader.Pos();
        if (!reader.Skip(size))
            return false;
        const std::size_t key = flagBytes == 4 && (events & kKeyPress) && size > 0 ? 1 : 0;
        std::string actions(body.substr(start + key, size - key));
        if (std::string rewritten; CVQSwfActions::Rewrite(actions, replace, rewritten)) {
            actions = std::move(rewritten);
            changed = true;
        }
        result.append(body.substr(start - 4 - flagBytes, flagBytes));
        AppendU32(result, static_cast<std::uint32_t>(key + actions.size()));
        result.append(body.substr(start, key));
        result += actions;
    }
    if (reader.Failed() || !changed)
        return false;
    out = std::move(result);
    return true;
}

// A placed object (second or third kind) with clip actions. The third kind is read only
// without filters, visibility and background, whose layouts this reader does not walk.
bool RewritePlaceObject(int code, std::string_view body, int version,
                        const CVQSwfActions::Replacer& replace, std::string& out) {
    CVQTagReader reader(body);
    const std::uint32_t flags = reader.U8();
    const std::uint32_t flags2 = code == kTagPlaceObject3 ? reader.U8() : 0;
    if (!(flags & 0x80) || (flags2 & 0x61) != 0)
        return false;
    reader.U16(); // depth
    if ((flags2 & 0x08) || ((flags2 & 0x10) && (flags & 0x02)))
        reader.String(); // class name
    if (flags & 0x02)
        reader.U16(); // character
    if (flags & 0x04)
        reader.Matrix();
    if (flags & 0x08)
        reader.ColorTransform();
    if (flags & 0x10)
        reader.U16(); // ratio
    if (flags & 0x20)
        reader.String(); // instance name
    if (flags & 0x40)
        reader.U16(); // clip depth
    if (flags2 & 0x02)
        reader.U8(); // blend mode
    if (flags2 & 0x04)
        reader.U8(); // bitmap cache
    return !reader.Failed() && RewriteClipActions(body, reader.Pos(), version, replace, out);
}

// A text field: its initial text (HTML text may hold links) is its last field.
bool RewriteEditText(std::string_view body, const CVQSwfActions::Replacer& replace,
                     std::string& out) {
    CVQTagReader reader(body);
    reader.U16();
    reader.Rect();
    const std::uint32_t flags = reader.U8();
    const std::uint32_t flags2 = reader.U8();
    // Without initial text nothing changes; with a font class the layout is not certain.
    if (!(flags & 0x80) || (flags2 & 0x80))
        return false;
    if (flags & 0x01)
        reader.Skip(4); // font and height
    if (flags & 0x04)
        reader.Skip(4); // colour
    if (flags & 0x02)
        reader.Skip(2); // maximum length
    if (flags2 & 0x20)
        reader.Skip(9); // layout
    reader.String();    // variable name
    const std::size_t textAt = reader.Pos();
    const std::string_view text = reader.String();
    if (reader.Failed())
        return false;
    const std::string replaced = replace(text);
    if (replaced == text)
        return false;
    out =
        std::string(body.substr(0, textAt)) + replaced + std::string(body.substr(reader.Pos() - 1));
    return true;
}

// Imported assets: the address of the movie they come from is the first field.
bool RewriteImport(std::string_view body, const CVQSwfActions::Replacer& replace,
                   std::string& out) {
    CVQTagReader reader(body);
    const std::string_view address = reader.String();
    if (reader.Failed())
        return false;
    const std::string replaced = replace(address);
    if (replaced == address)
        return false;
    out = replaced + std::string(body.substr(address.size()));
    return true;
}

} // namespace

bool CVQSwfTags::IsRewritable(int code) {
    switch (code) {
    case kTagDefineButton:
    case kTagDoAction:
    case kTagPlaceObject2:
    case kTagDefineButton2:
    case kTagDefineEditText:
    case kTagDefineSprite:
    case kTagImportAssets:
    case kTagDoInitAction:
    case kTagPlaceObject3:
    case kTagImportAssets2:
    case kTagDoAbcPlain:
    case kTagDoAbc:
        return true;
    default:
        return false;
    }
}

std::string CVQSwfTags::Header(int code, std::size_t length, bool longForm) {
    std::string header;
    const auto word = static_cast<std::uint32_t>(code) << 6;
    if (!longForm && length < kShortLimit) {
        AppendU16(header, word | static_cast<std::uint32_t>(length));
        return header;
    }
    AppendU16(header, word | kShortLimit);
    AppendU32(header, static_cast<std::uint32_t>(length));
    return header;
}

bool CVQSwfTags::Rewrite(int code, std::string_view body, int version,
                         const CVQSwfActions::Replacer& replace, std::string& out) {
    return Rewrite(code, body, version, replace, out, 0);
}

bool CVQSwfTags::Rewrite(int code, std::string_view body, int version,
                         const CVQSwfActions::Replacer& replace, std::string& out, int depth) {
    switch (code) {
    case kTagDoAction:
        return CVQSwfActions::Rewrite(body, replace, out);
    case kTagDoInitAction:
        return RewriteActionsFrom(body, 2, replace, out);
    case kTagDefineButton:
        return RewriteButton(body, replace, out);
    case kTagDefineButton2:
        return RewriteButton2(body, replace, out);
    case kTagPlaceObject2:
    case kTagPlaceObject3:
        return RewritePlaceObject(code, body, version, replace, out);
    case kTagDefineEditText:
        return RewriteEditText(body, replace, out);
    case kTagImportAssets:
    case kTagImportAssets2:
        return RewriteImport(body, replace, out);
    case kTagDoAbcPlain:
        return CVQSwfAbc::Rewrite(body, replace, out);
    case kTagDoAbc: {
        CVQTagReader reader(body);
        reader.U32(); // flags
        reader.String();
        std::string abc;
        if (reader.Failed() || !CVQSwfAbc::Rewrite(body.substr(reader.Pos()), replace, abc))
            return false;
        out = std::string(body.substr(0, reader.Pos())) + abc;
        return true;
    }
    case kTagDefineSprite:
        break;
    default:
        return false;
    }
    if (depth >= kMaxSpriteDepth || body.size() < 4)
        return false;
    // A sprite: its identifier and frame count, then tags of its own.
    std::string result(body.substr(0, 4));
    bool changed = false;
    std::size_t at = 4;
    while (body.size() - at >= kShortHeader) {
        CVQTagReader reader(body.substr(at));
        const std::uint32_t word = reader.U16();
        const bool longForm = (word & kShortLimit) == kShortLimit;
        const std::size_t length = longForm ? reader.U32() : word & kShortLimit;
        if (reader.Failed() || length > body.size() - at - reader.Pos())
            break;
        const std::size_t bodyAt = at + reader.Pos();
        const std::string_view inner = body.substr(bodyAt, length);
        const int innerCode = static_cast<int>(word >> 6);
        std::string rewritten;
        if (IsRewritable(innerCode) &&
            Rewrite(innerCode, inner, version, replace, rewritten, depth + 1)) {
            result += Header(innerCode, rewritten.size(), longForm) + rewritten;
            changed = true;
        } else {
            result.append(body.substr(at, reader.Pos() + length));
        }
        at = bodyAt + length;
    }
    if (!changed)
        return false;
    result.append(body.substr(at));
    out = std::move(result);
    return true;
}
