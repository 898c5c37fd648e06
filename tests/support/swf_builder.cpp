// Test movies and their reader.
#include "tests/support/swf_builder.h"

#include <zlib.h>

namespace vq::test {

namespace {

// Little-endian, low byte first: 0x1234 is written as 34 12; bits above 16 are dropped.
void U16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// Two 16-bit halves, low half first, so the whole value is little-endian.
void U32(std::string& out, std::uint32_t v) {
    U16(out, v & 0xFFFF);
    U16(out, v >> 16);
}

// No bounds check: the caller makes sure b[at + 1] exists.
std::uint32_t ReadU16(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

std::uint32_t ReadU32(std::string_view b, std::size_t at) {
    return ReadU16(b, at) | ReadU16(b, at + 2) << 16;
}

// An action record with a body: its code, the body's length in 16 bits, then the body; the body
// must stay under 65536 bytes.
std::string Record(std::uint8_t code, const std::string& body) {
    std::string out(1, static_cast<char>(code));
    U16(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

// Each string is followed by a zero byte, with none between or after.
std::string Strings(const std::vector<std::string>& strings) {
    std::string out;
    for (const std::string& s : strings)
        out += s + '\0';
    return out;
}

// Seven bits a byte, low bits first, the high bit set while more follow: 300 becomes 0xAC 0x02,
// and 0 a single zero byte.
void AbcNumber(std::string& out, std::uint32_t v) {
    do {
        const auto byte = static_cast<char>(v & 0x7F);
        v >>= 7;
        out += static_cast<char>(v ? (byte | 0x80) : byte);
    } while (v);
}

} // namespace

// The 16-bit count comes before the strings.
std::string ActionConstantPool(const std::vector<std::string>& strings) {
    std::string body;
    U16(body, static_cast<std::uint32_t>(strings.size()));
    return Record(0x88, body + Strings(strings));
}

// Each value starts with type byte 0 (a string), then the zero-terminated text.
std::string ActionPushStrings(const std::vector<std::string>& strings) {
    std::string body;
    for (const std::string& s : strings)
        body += std::string(1, '\0') + s + '\0';
    return Record(0x96, body);
}

// Type bytes 0, 7 and 8 precede the string, the 32-bit number and the one-byte pool index.
std::string ActionPushMixed(const std::string& text, std::uint32_t number, std::uint8_t constant) {
    std::string body = std::string(1, '\0') + text + '\0';
    body += '\x07';
    U32(body, number);
    body += '\x08';
    body += static_cast<char>(constant);
    return Record(0x96, body);
}

std::string ActionGetUrl(const std::string& url, const std::string& target) {
    return Record(0x83, url + '\0' + target + '\0');
}

// A negative offset is written in two's complement: -5 becomes FB FF.
std::string ActionJump(std::int16_t offset) {
    std::string body;
    U16(body, static_cast<std::uint16_t>(offset));
    return Record(0x99, body);
}

std::string ActionIf(std::int16_t offset) {
    std::string body;
    U16(body, static_cast<std::uint16_t>(offset));
    return Record(0x9D, body);
}

// The record's length covers only the name and the two counts; the function's records follow it,
// and the code size field says how many bytes they take.
std::string ActionDefineFunction(const std::string& name, const std::string& body) {
    std::string record = name + '\0';
    U16(record, 0); // no parameters
    U16(record, static_cast<std::uint32_t>(body.size()));
    return Record(0x9B, record) + body;
}

// A single byte with no length field, as ReadActions reads every code below 0x80.
std::string ActionShort(std::uint8_t code) {
    return std::string(1, static_cast<char>(code));
}

// The zero byte at which ReadActions stops with ok true.
std::string ActionEnd() {
    return std::string(1, '\0');
}

// Short form packs the code into the upper 10 bits and the length into the lower 6: code 12,
// length 10 gives 0x030A. A length of 63 or more, or longForm, writes 63 there and the length in
// 32 bits after it.
std::string TagHeader(int code, std::size_t length, bool longForm) {
    std::string out;
    if (!longForm && length < 63) {
        U16(out, static_cast<std::uint32_t>(code) << 6 | static_cast<std::uint32_t>(length));
        return out;
    }
    U16(out, static_cast<std::uint32_t>(code) << 6 | 63);
    U32(out, static_cast<std::uint32_t>(length));
    return out;
}

std::string Tag(int code, std::string_view body, bool longForm) {
    return TagHeader(code, body.size(), longForm) + std::string(body);
}

std::string DoAction(const std::string& actions) {
    return Tag(12, actions + ActionEnd());
}

// The action offset is patched once the character records' size is known.
std::string DefineButton2(const std::vector<std::string>& conditionActions) {
    std::string body;
    U16(body, 5); // button id
    body += '\0'; // flags
    const std::size_t offsetAt = body.size();
    U16(body, 0); // action offset, set below
    // One character record: flags, character, depth, an empty matrix, an empty colour
    // transform; then the end of the records.
    body += '\x0F';
    U16(body, 1);
    U16(body, 1);
    body += '\0'; // matrix: no scale, no rotation, 0-bit translation
    body += '\0'; // colour transform: no terms
    body += '\0';
    // The offset counts from the offset field itself: 2 of the field, 1 of flags, 2 and 2, then
    // three single bytes, 10 in all.
    const std::uint32_t offset = static_cast<std::uint32_t>(body.size() - offsetAt);
    body[offsetAt] = static_cast<char>(offset & 0xFF);
    body[offsetAt + 1] = static_cast<char>(offset >> 8);
    // Each condition starts with the size to the next one, 4 bytes of size and flags plus its
    // actions; 0 marks the last.
    for (std::size_t i = 0; i < conditionActions.size(); ++i) {
        const std::string actions = conditionActions[i] + ActionEnd();
        const bool last = i + 1 == conditionActions.size();
        U16(body, last ? 0 : static_cast<std::uint32_t>(4 + actions.size()));
        U16(body, 0x0008); // on release
        body += actions;
    }
    return Tag(34, body);
}

// Sprite id 7 and a frame count of 1, then the tags, a show-frame and an end tag of its own.
std::string DefineSprite(const std::string& tags) {
    std::string body;
    U16(body, 7);
    U16(body, 1);
    return Tag(39, body + tags + Tag(1, "") + Tag(0, ""));
}

// Field id 9, then the rectangle, two flag bytes, the variable name and the text.
std::string DefineEditText(const std::string& text) {
    std::string body;
    U16(body, 9);
    body += '\0';   // an empty rectangle: 0-bit fields
    body += '\x80'; // has text
    body += '\x02'; // HTML
    body += std::string("field") + '\0';
    body += text + '\0';
    return Tag(37, body);
}

// Pool counts are one more than the entries they hold, as the 2 for one integer and strings.size()
// + 1 show; zero means none.
std::string DoAbc(const std::vector<std::string>& strings) {
    std::string abc;
    U16(abc, 16);      // minor
    U16(abc, 46);      // major
    AbcNumber(abc, 2); // one integer
    AbcNumber(abc, 300);
    AbcNumber(abc, 0); // no unsigned integers
    AbcNumber(abc, 2); // one double
    abc += std::string(8, '\x01');
    AbcNumber(abc, static_cast<std::uint32_t>(strings.size() + 1));
    for (const std::string& s : strings) {
        AbcNumber(abc, static_cast<std::uint32_t>(s.size()));
        abc += s;
    }
    abc += std::string("\x05", 1) + '\0' + "rest-of-the-code"; // what follows the pool stays
    std::string body;
    // The tag body starts with a 32-bit flags value of 1 and a zero-terminated name before the
    // byte code; it is always written in the long form.
    U32(body, 1);
    body += std::string("frame1") + '\0';
    return Tag(82, body + abc, true);
}

// Data id 11, then 4 zero bytes, then the bytes as given; always the long form.
std::string DefineBinaryData(std::string_view bytes) {
    std::string body;
    U16(body, 11);
    U32(body, 0);
    return Tag(87, body + std::string(bytes), true);
}

// The header holds the signature, the version and the length of the whole uncompressed file: the 8
// header bytes plus rest.
std::string Movie(const std::string& tags, bool compressed, int version) {
    // A frame of 0-bit fields (one byte), 12 frames a second, one frame.
    std::string rest =
        std::string(1, '\0') + std::string("\x00\x0C\x01\x00", 4) + tags + Tag(1, "") + Tag(0, "");
    std::string header = compressed ? "CWS" : "FWS";
    header += static_cast<char>(version);
    U32(header, static_cast<std::uint32_t>(8 + rest.size()));
    if (!compressed)
        return header + rest;
    // Only what follows the 8-byte header is compressed; the buffer starts at compressBound and is
    // cut to the size compress reports.
    uLongf size = compressBound(static_cast<uLong>(rest.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(rest.data()), static_cast<uLong>(rest.size()));
    packed.resize(size);
    return header + packed;
}

// Reads every tag to the end of b, past end tags too; ok stays false when a header or a length
// runs past the end, and the tags before it are still returned.
std::vector<SwfTag> ReadTags(std::string_view b, std::size_t at, bool& ok) {
    std::vector<SwfTag> tags;
    ok = false;
    while (at < b.size()) {
        if (b.size() - at < 2)
            return tags;
        const std::uint32_t word = ReadU16(b, at);
        at += 2;
        SwfTag tag;
        tag.code = static_cast<int>(word >> 6);
        std::size_t length = word & 63;
        if (length == 63) {
            if (b.size() - at < 4)
                return tags;
            length = ReadU32(b, at);
            at += 4;
            tag.longForm = true;
        }
        // Compared against what remains, so a large 32-bit length cannot overflow at + length.
        if (length > b.size() - at)
            return tags;
        tag.body = std::string(b.substr(at, length));
        at += length;
        tags.push_back(std::move(tag));
    }
    ok = true;
    return tags;
}

// Only bytes 1 and 2 are checked; a first letter other than 'C' is read as plain.
SwfMovie ReadMovie(std::string_view bytes) {
    SwfMovie movie;
    if (bytes.size() < 8 || bytes.substr(1, 2) != "WS")
        return movie;
    movie.compressed = bytes[0] == 'C';
    movie.claimedLength = ReadU32(bytes, 4);
    std::string rest(bytes.substr(8));
    if (movie.compressed) {
        // The output is sized by the header's length, so a claim smaller than the real data makes
        // uncompress fail and ok stay false.
        std::string plain(movie.claimedLength, '\0');
        uLongf size = movie.claimedLength;
        if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                       reinterpret_cast<const Bytef*>(rest.data()),
                       static_cast<uLong>(rest.size())) != Z_OK)
            return movie;
        plain.resize(size);
        rest = plain;
    }
    movie.actualLength = static_cast<std::uint32_t>(8 + rest.size());
    // The first 5 bits give the width of each of the 4 fields: a first byte of 0 gives (5 + 0 + 7)
    // / 8 = 1 byte, and 0x78 (15 bits) gives 9; the frame rate and frame count take 4 more.
    const std::size_t rectBytes = (5 + 4 * (static_cast<unsigned char>(rest[0]) >> 3) + 7) / 8;
    movie.tags = ReadTags(rest, rectBytes + 4, movie.ok);
    return movie;
}

std::vector<SwfTag> SpriteTags(std::string_view body, bool& ok) {
    // Skips the sprite's 16-bit id and frame count.
    return ReadTags(body, 4, ok);
}

// offset is the record's position in block, which a branch offset can be checked against.
std::vector<SwfAction> ReadActions(std::string_view block, bool& ok) {
    std::vector<SwfAction> actions;
    ok = false;
    std::size_t at = 0;
    while (at < block.size()) {
        SwfAction action;
        action.offset = at;
        action.code = static_cast<std::uint8_t>(block[at]);
        if (action.code == 0) {
            actions.push_back(action);
            ok = true;
            return actions;
        }
        if (action.code < 0x80) {
            actions.push_back(action);
            ++at;
            continue;
        }
        if (block.size() - at < 3)
            return actions;
        const std::size_t length = ReadU16(block, at + 1);
        // Checked against what remains after the 3-byte header, so the sum cannot overflow.
        if (length > block.size() - at - 3)
            return actions;
        action.body = std::string(block.substr(at + 3, length));
        actions.push_back(std::move(action));
        at += 3 + length;
    }
    // A block that ends without an end action also counts as read whole.
    ok = true;
    return actions;
}

// Empty strings are dropped, and so is trailing text that has no zero after it: "\0url\0" gives
// {"url"}, "a\0\0b" gives {"a"}.
std::vector<std::string> StringsOf(std::string_view body) {
    std::vector<std::string> strings;
    std::size_t start = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\0')
            continue;
        if (i > start)
            strings.emplace_back(body.substr(start, i - start));
        start = i + 1;
    }
    return strings;
}

} // namespace vq::test
