// The constant pool of an ABC file.
#include "core/content/swf_abc.h"

#include <cstdint>

namespace {

// A reader of the pool's variable-length numbers (7 bits a byte, at most 5 bytes).
class CVQAbcReader {
public:
    explicit CVQAbcReader(std::string_view data) : m_data(data) {}

    // Each byte gives 7 bits, lowest group first, and a set high bit means more bytes follow. For
    // example, 0x85 0x01 gives 5 + (1 << 7) = 133. Running out of data, or a fifth byte that still
    // has its high bit set, fails.
    bool Number(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 5; ++i) {
            if (m_pos >= m_data.size())
                return false;
            const auto byte = static_cast<unsigned char>(m_data[m_pos++]);
            value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    }
    bool Skip(std::size_t n) {
        // Comparing n with the bytes left, rather than adding to m_pos, keeps a huge n from
        // overflowing.
        if (n > m_data.size() - m_pos)
            return false;
        m_pos += n;
        return true;
    }
    // A count of entries and then count - 1 entries of numbers (entry 0 is implied).
    bool SkipNumbers() {
        std::uint32_t count = 0, ignored = 0;
        if (!Number(count))
            return false;
        // A count of 0 or 1 means no entries follow.
        for (std::uint32_t i = 1; i < count; ++i)
            if (!Number(ignored))
                return false;
        return true;
    }
    std::size_t Pos() const { return m_pos; }

private:
    std::string_view m_data;
    std::size_t m_pos = 0;
};

// The inverse of Number: 133 gives 0x85 0x01, and 0 gives a single zero byte.
void AppendNumber(std::string& out, std::uint32_t value) {
    do {
        const auto byte = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
        out += static_cast<char>(value ? byte | 0x80 : byte);
    } while (value);
}

} // namespace

bool CVQSwfAbc::Rewrite(std::string_view abc, const CVQSwfActions::Replacer& replace,
                        std::string& out) {
    CVQAbcReader reader(abc);
    std::uint32_t doubles = 0, strings = 0;
    // Version, integers, unsigned integers, doubles, then the strings.
    if (!reader.Skip(4) || !reader.SkipNumbers() || !reader.SkipNumbers() ||
        !reader.Number(doubles) || (doubles > 1 && !reader.Skip((doubles - 1) * std::size_t{8})))
        return false;
    if (!reader.Number(strings))
        return false;
    // Everything before the strings is copied unchanged.
    std::string result(abc.substr(0, reader.Pos()));
    bool changed = false;
    for (std::uint32_t i = 1; i < strings; ++i) {
        std::uint32_t length = 0;
        const std::size_t start = reader.Pos();
        if (!reader.Number(length) || !reader.Skip(length))
            return false;
        const std::string_view text = abc.substr(reader.Pos() - length, length);
        const std::string replaced = replace(text);
        // An unchanged string, or a replacement of 2^30 bytes or more, is copied with its original
        // length bytes.
        if (replaced == text || replaced.size() >= (1u << 30)) {
            result.append(abc.substr(start, reader.Pos() - start));
            continue;
        }
        AppendNumber(result, static_cast<std::uint32_t>(replaced.size()));
        result += replaced;
        changed = true;
    }
    if (!changed)
        return false;
    // The rest of the data after the string pool is copied as it is.
    result.append(abc.substr(reader.Pos()));
    out = std::move(result);
    return true;
}
