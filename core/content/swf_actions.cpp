// Action records with new strings, branches and block sizes kept consistent.
#include "core/content/swf_actions.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace {

enum : unsigned char {
    kActionEnd = 0x00,
    kActionGetUrl = 0x83,
    kActionConstantPool = 0x88,
    kActionDefineFunction2 = 0x8E,
    kActionTry = 0x8F,
    kActionWith = 0x94,
    kActionPush = 0x96,
    kActionJump = 0x99,
    kActionDefineFunction = 0x9B,
    kActionIf = 0x9D,
};

// Bytes of a record's header: the code and, for codes from 0x80 on, a 16-bit length.
constexpr std::size_t kLongHeader = 3;

std::size_t U16(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

void PutU16(std::string& bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// The strings of a record's body, copied with their replacements.
class CVQRecordStrings {
public:
    CVQRecordStrings(std::string_view body, const CVQSwfActions::Replacer& replace)
        : m_body(body), m_replace(replace) {}

    // The next zero-terminated string, replaced; false when it is not terminated.
    bool String() {
        const std::size_t zero = m_body.find('\0', m_pos);
        if (zero == std::string_view::npos)
            return false;
        const std::string_view text = m_body.substr(m_pos, zero - m_pos);
        const std::string replaced = m_replace(text);
        m_changed = m_changed || replaced != text;
        m_out += replaced;
        m_out += '\0';
        m_pos = zero + 1;
        return true;
    }
    // The next n bytes as they are.
    bool Bytes(std::size_t n) {
        if (n > m_body.size() - m_pos)
            return false;
        m_out += m_body.substr(m_pos, n);
        m_pos += n;
        return true;
    }
    // The next byte, copied; -1 at the end.
    int Byte() {
        if (AtEnd())
            return -1;
        m_out += m_body[m_pos];
        return static_cast<unsigned char>(m_body[m_pos++]);
    }
    bool AtEnd() const { return m_pos == m_body.size(); }
    bool Changed() const { return m_changed; }
    std::string TakeOut() { return std::move(m_out); }

private:
    std::string_view m_body;
    const CVQSwfActions::Replacer& m_replace;
    std::size_t m_pos = 0;
    std::string m_out;
    bool m_changed = false;
};

// The pushed values: a type byte, then a string or a value of a fixed size.
bool PushedValues(CVQRecordStrings& strings) {
    static constexpr int kSizes[] = {-1, 4, 0, 0, 1, 1, 8, 4, 1, 2}; // -1: a string
    while (!strings.AtEnd()) {
        const int type = strings.Byte();
        if (type < 0 || static_cast<std::size_t>(type) >= std::size(kSizes))
            return false;
        const bool ok = kSizes[type] < 0 ? strings.String()
                                         : strings.Bytes(static_cast<std::size_t>(kSizes[type]));
        if (!ok)
            return false;
    }
    return true;
}

// The new body of a record that holds address strings; nothing when it stays as it is.
std::optional<std::string> ReplacedBody(unsigned char code, std::string_view body,
                                        const CVQSwfActions::Replacer& replace) {
    CVQRecordStrings strings(body, replace);
    bool ok = false;
    switch (code) {
    case kActionGetUrl:
        ok = strings.String() && strings.String() && strings.AtEnd();
        break;
    case kActionConstantPool: {
        ok = body.size() >= 2 && strings.Bytes(2);
        for (std::size_t i = 0, count = ok ? U16(body, 0) : 0; ok && i < count; ++i)
            ok = strings.String();
        ok = ok && strings.AtEnd();
        break;
    }
    case kActionPush:
        ok = PushedValues(strings);
        break;
    default:
        break;
    }
    if (!ok || !strings.Changed())
        return std::nullopt;
    return strings.TakeOut();
}

// A record whose body changed.
struct Edit {
    std::size_t offset;
    std::size_t oldLength; // of the whole record
    std::string record;
    std::ptrdiff_t shiftAfter = 0; // how far the records after it move, this edit included
};

// A field that measures code: a branch offset (signed, from the end of its record) or the size
// of a block of code that starts at from (a function's body, a with or try block).
struct Measure {
    std::size_t fieldAt;
    std::size_t from;
    std::ptrdiff_t value;
    bool isBranch;
};

class CVQActionBlock {
public:
    CVQActionBlock(std::string_view block, const CVQSwfActions::Replacer& replace)
        : m_block(block), m_replace(replace), m_starts(block.size() + 1, false) {}

    bool Read();
    bool Changed() const { return !m_edits.empty(); }
    bool Write(std::string& out) const;

private:
    bool ReadMeasures(unsigned char code, std::size_t at, std::size_t bodyLength);
    // Where an old place of the block lies in the new one.
    std::size_t NewPlace(std::size_t old) const;

    std::string_view m_block;
    const CVQSwfActions::Replacer& m_replace;
    std::vector<bool> m_starts; // where records begin (and the block's end)
    std::vector<Edit> m_edits;
    std::vector<Measure> m_measures;
};

bool CVQActionBlock::ReadMeasures(unsigned char code, std::size_t at, std::size_t bodyLength) {
    const std::size_t body = at + kLongHeader;
    const std::size_t end = body + bodyLength;
    switch (code) {
    case kActionJump:
    case kActionIf:
        if (bodyLength != 2)
            return false;
        m_measures.push_back({body, end, static_cast<std::int16_t>(U16(m_block, body)), true});
        return true;
    case kActionWith:
    case kActionDefineFunction:
    case kActionDefineFunction2:
        // The size of the code after the record is the body's last field.
        if (bodyLength < 2)
            return false;
        m_measures.push_back(
            {end - 2, end, static_cast<std::ptrdiff_t>(U16(m_block, end - 2)), false});
        return true;
    case kActionTry: {
        // Flags, then the sizes of the try, catch and finally blocks, one after the other.
        if (bodyLength < 7)
            return false;
        std::size_t from = end;
        for (std::size_t field = body + 1; field < body + 7; field += 2) {
            const auto size = static_cast<std::ptrdiff_t>(U16(m_block, field));
            m_measures.push_back({field, from, size, false});
            from += static_cast<std::size_t>(size);
        }
        return true;
    }
    default:
        return true;
    }
}

bool CVQActionBlock::Read() {
    std::size_t at = 0;
    while (at < m_block.size()) {
        m_starts[at] = true;
        const auto code = static_cast<unsigned char>(m_block[at]);
        if (code == kActionEnd) {
            ++at;
            break;
        }
        if (code < 0x80) {
            ++at;
            continue;
        }
        if (m_block.size() - at < kLongHeader)
            return false;
        const std::size_t length = U16(m_block, at + 1);
        if (length > m_block.size() - at - kLongHeader)
            return false;
        if (!ReadMeasures(code, at, length))
            return false;
        const std::string_view body = m_block.substr(at + kLongHeader, length);
        if (std::optional<std::string> replaced = ReplacedBody(code, body, m_replace)) {
            if (replaced->size() > 0xFFFF)
                return false;
            std::string record(kLongHeader, '\0');
            record[0] = static_cast<char>(code);
            PutU16(record, 1, replaced->size());
            const std::ptrdiff_t before = m_edits.empty() ? 0 : m_edits.back().shiftAfter;
            const std::ptrdiff_t grown =
                static_cast<std::ptrdiff_t>(record.size() + replaced->size()) -
                static_cast<std::ptrdiff_t>(kLongHeader + length);
            m_edits.push_back({at, kLongHeader + length, record + *replaced, before + grown});
        }
        at += kLongHeader + length;
    }
    m_starts[at] = true; // the end of the code; what follows an end action is copied as it is
    return true;
}

std::size_t CVQActionBlock::NewPlace(std::size_t old) const {
    // The edits before old, found by their offsets (they are in block order).
    const auto after =
        std::lower_bound(m_edits.begin(), m_edits.end(), old,
                         [](const Edit& e, std::size_t at) { return e.offset < at; });
    const std::ptrdiff_t shift = after == m_edits.begin() ? 0 : std::prev(after)->shiftAfter;
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(old) + shift);
}

bool CVQActionBlock::Write(std::string& out) const {
    std::string block;
    block.reserve(m_block.size() + 256);
    std::size_t copied = 0;
    for (const Edit& edit : m_edits) {
        block.append(m_block.substr(copied, edit.offset - copied));
        block += edit.record;
        copied = edit.offset + edit.oldLength;
    }
    block.append(m_block.substr(copied));
    // Every branch and block size still has to reach the same record.
    for (const Measure& m : m_measures) {
        const std::ptrdiff_t target = static_cast<std::ptrdiff_t>(m.from) + m.value;
        if (target < 0 || static_cast<std::size_t>(target) >= m_starts.size() ||
            m.from >= m_starts.size() || !m_starts[static_cast<std::size_t>(target)] ||
            !m_starts[m.from])
            return false;
        const std::ptrdiff_t value =
            static_cast<std::ptrdiff_t>(NewPlace(static_cast<std::size_t>(target))) -
            static_cast<std::ptrdiff_t>(NewPlace(m.from));
        if (m.isBranch ? value < INT16_MIN || value > INT16_MAX : value < 0 || value > 0xFFFF)
            return false;
        PutU16(block, NewPlace(m.fieldAt), static_cast<std::size_t>(value) & 0xFFFF);
    }
    out = std::move(block);
    return true;
}

} // namespace

bool CVQSwfActions::Rewrite(std::string_view block, const Replacer& replace, std::string& out) {
    CVQActionBlock actions(block, replace);
    return actions.Read() && actions.Changed() && actions.Write(out);
}
