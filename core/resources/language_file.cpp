// The language file's reader: every record is checked against the file's size once, at loading,
// and kept in memory, so that a lookup from any thread reads nothing and needs no lock.
#include "core/resources/language_file.h"

#include <fstream>
#include <iterator>

namespace {

constexpr std::size_t kNameSize = 34;
constexpr std::size_t kFontSize = 44;
constexpr std::size_t kDirectorySize = 16;

std::uint32_t U32(std::string_view bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t I32(std::string_view bytes, std::size_t at) {
    return static_cast<std::int32_t>(U32(bytes, at));
}

// A NUL-padded text field: the text up to its first NUL.
std::string Padded(std::string_view bytes, std::size_t at, std::size_t size) {
    const std::string_view field = bytes.substr(at, size);
    return std::string(field.substr(0, field.find('\0')));
}

CVQLng::CVQFontAdjust ReadFont(std::string_view bytes, std::size_t at) {
    CVQLng::CVQFontAdjust font;
    font.height = I32(bytes, at);
    font.weight = I32(bytes, at + 4);
    font.charSet = static_cast<std::uint8_t>(bytes[at + 8]);
    font.pitchAndFamily = static_cast<std::uint8_t>(bytes[at + 9]);
    font.faceName = Padded(bytes, at + 10, kNameSize);
    return font;
}

// A record of `size` bytes at `offset` followed by `textLength` bytes lies inside the file.
bool Fits(std::string_view bytes, std::uint32_t offset, std::size_t size,
          std::int64_t textLength = 0) {
    if (textLength < 0)
        return false;
    const std::uint64_t end = std::uint64_t{offset} + size + static_cast<std::uint64_t>(textLength);
    return offset != 0 && end <= bytes.size();
}

} // namespace

// Walks the chains of a file, claiming each record's bytes. Sound files never share bytes between
// records, so a record met twice (a circular chain) or two records that overlap refuse the file;
// that also bounds the walk, and the texts copied, by the file's size.
class CVQLng::CVQReader {
public:
    explicit CVQReader(std::string_view bytes) : m_bytes(bytes) { m_spans.emplace(0, kHeaderSize); }

    // The entries along the section's chain up to its end or to a record of another type, which
    // ends every lookup there. The first entry of an identifier is the one a lookup finds.
    bool ReadSection(std::uint32_t directory, int section, CVQSectionMap& entries) {
        if (directory == 0)
            return true;
        if (!Claim(directory, kDirectorySize))
            return false;
        for (std::uint32_t at = U32(m_bytes, directory + 12); at != 0; at = U32(m_bytes, at + 24)) {
            if (!Fits(m_bytes, at, kEntrySize) || !Claim(at, kEntrySize, I32(m_bytes, at + 12)))
                return false;
            const std::int32_t count = I32(m_bytes, at + 8);
            if (count < 0)
                return false;
            if (I32(m_bytes, at) != section)
                return true;
            CVQEntry entry;
            entry.text = Text(at + kEntrySize, I32(m_bytes, at + 12));
            if (!ReadSubEntries(U32(m_bytes, at + 16), count, entry))
                return false;
            entries.emplace(I32(m_bytes, at + 4), std::move(entry));
        }
        return true;
    }

private:
    bool ReadSubEntries(std::uint32_t first, std::int32_t count, CVQEntry& entry) {
        std::uint32_t at = first;
        for (std::int32_t i = 0; i < count && at != 0; ++i, at = U32(m_bytes, at + 16)) {
            if (!Fits(m_bytes, at, kSubEntrySize))
                return false;
            const std::int32_t length = I32(m_bytes, at + 8);
            if (!Claim(at, kSubEntrySize, length))
                return false;
            entry.subEntries.emplace(I32(m_bytes, at + 4), Text(at + kSubEntrySize, length));
        }
        return true;
    }

    // A record of `size` bytes at `at` followed by `textLength` bytes of text lies inside the
    // file and shares no byte with the records claimed before it.
    bool Claim(std::uint32_t at, std::size_t size, std::int64_t textLength = 0) {
        if (!Fits(m_bytes, at, size, textLength))
            return false;
        const std::uint64_t end = std::uint64_t{at} + size + static_cast<std::uint64_t>(textLength);
        const auto next = m_spans.lower_bound(at);
        if (next != m_spans.end() && next->first < end)
            return false;
        if (next != m_spans.begin() && std::prev(next)->second > at)
            return false;
        m_spans.emplace_hint(next, at, end);
        return true;
    }

    std::string Text(std::uint32_t at, std::int32_t length) const {
        return std::string(m_bytes.substr(at, static_cast<std::size_t>(length)));
    }

    std::string_view m_bytes;
    std::map<std::uint64_t, std::uint64_t> m_spans; // start -> end of each claimed record
};

bool CVQLng::CVQFontAdjust::Unchanged() const {
    return *this == CVQFontAdjust{};
}

bool CVQLng::Load(const std::string& path) {
    Unload();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string bytes;
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (bytes.size() > kMaxFileSize)
            return false;
    }
    return !file.bad() && LoadBytes(bytes);
}

bool CVQLng::LoadBytes(std::string_view bytes) {
    Unload();
    if (bytes.size() < kHeaderSize || bytes.size() > kMaxFileSize ||
        Padded(bytes, 0, 30) != kSignature)
        return false;
    CVQHeader header;
    header.languageName = Padded(bytes, 30, kNameSize);
    header.fontA = ReadFont(bytes, 68);
    header.fontB = ReadFont(bytes, 68 + kFontSize);
    header.fontC = ReadFont(bytes, 68 + 2 * kFontSize);
    for (int i = 0; i < 4; ++i)
        header.directory[i] = U32(bytes, 200 + 4 * static_cast<std::size_t>(i));
    m_header = header;
    CVQReader reader(bytes);
    for (int section = kMenus; section <= kStrings; ++section) {
        if (!reader.ReadSection(header.directory[section - 1], section, m_sections[section - 1])) {
            Unload();
            return false;
        }
    }
    m_loaded = true;
    return true;
}

void CVQLng::Unload() {
    m_loaded = false;
    m_header = CVQHeader();
    for (CVQSectionMap& section : m_sections)
        section.clear();
}

const CVQLng::CVQEntry* CVQLng::FindEntry(int section, std::int32_t entryId) const {
    if (!m_loaded || section < kMenus || section > kStrings)
        return nullptr;
    const CVQSectionMap& entries = m_sections[section - 1];
    const auto entry = entries.find(entryId);
    return entry == entries.end() ? nullptr : &entry->second;
}

std::optional<std::string> CVQLng::Lookup(int section, std::int32_t entryId) const {
    const CVQEntry* entry = FindEntry(section, entryId);
    if (!entry)
        return std::nullopt;
    return entry->text;
}

std::optional<std::string> CVQLng::Lookup(int section, std::int32_t entryId,
                                          std::int32_t subEntryId) const {
    const CVQEntry* entry = FindEntry(section, entryId);
    if (!entry)
        return std::nullopt;
    const auto sub = entry->subEntries.find(subEntryId);
    if (sub == entry->subEntries.end())
        return std::nullopt;
    return sub->second;
}
