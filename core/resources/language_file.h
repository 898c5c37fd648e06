// A language file (".wlg"): little-endian records at absolute offsets, a 256-byte header with the
// language's name, three font adjustments and one directory per section, each directory leading
// to a chain of entries, each entry to a chain of sub-entries. Files come from anywhere, so the
// whole file is checked when it is loaded: an offset or a length outside the file, or a chain
// that runs in a circle, refuses the file, and the built-in texts stay in use.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class CVQLng {
public:
    // The sections a lookup asks; the fourth directory is carried, never looked up.
    enum VQSection : int { kMenus = 1, kDialogs = 2, kStrings = 3 };
    static constexpr std::size_t kHeaderSize = 256;
    static constexpr std::size_t kEntrySize = 28;
    static constexpr std::size_t kSubEntrySize = 20;
    static constexpr std::string_view kSignature = "Velloquin Language File v1.0";
    // Larger files are not language files (the program's own is some 100 KB).
    static constexpr std::size_t kMaxFileSize = 16u << 20;

    // How a font is changed for the language; all zero, character set 1 and no face = unchanged.
    struct CVQFontAdjust {
        std::int32_t height = 0;         // 0 = keep
        std::int32_t weight = 0;         // 0 = keep
        std::uint8_t charSet = 1;        // 1 = keep
        std::uint8_t pitchAndFamily = 0; // 0 = keep
        std::string faceName;            // empty = keep

        bool Unchanged() const;
        bool operator==(const CVQFontAdjust&) const = default;
    };

    struct CVQHeader {
        std::string languageName;
        CVQFontAdjust fontA;             // the system message font (the browser toolbar's controls)
        CVQFontAdjust fontB;             // dialogs, their controls and the Download Info tab
        CVQFontAdjust fontC;             // carried
        std::uint32_t directory[4] = {}; // offsets of the section directories 1-4, 0 = none
    };

    // Reads and checks the file; false (and nothing loaded) when it cannot be read or is damaged.
    bool Load(const std::string& path);
    // The same over bytes already in memory.
    bool LoadBytes(std::string_view bytes);
    void Unload();
    bool IsLoaded() const { return m_loaded; }

    const CVQHeader& Header() const { return m_header; }
    // The text of an entry (a dialog's caption), or of a sub-entry of it (a menu item, a control,
    // a string); nullopt when the file has none.
    std::optional<std::string> Lookup(int section, std::int32_t entryId) const;
    std::optional<std::string> Lookup(int section, std::int32_t entryId,
                                      std::int32_t subEntryId) const;
    // A string of the string table: (strings, 0, id).
    std::optional<std::string> Text(int stringId) const { return Lookup(kStrings, 0, stringId); }

private:
    struct CVQEntry {
        std::string text;
        std::map<std::int32_t, std::string> subEntries;
    };
    using CVQSectionMap = std::map<std::int32_t, CVQEntry>;

    class CVQReader;
    const CVQEntry* FindEntry(int section, std::int32_t entryId) const;

    bool m_loaded = false;
    CVQHeader m_header;
    // Sections 1-3 as the lookup walks them: the first entry of an identifier wins, and the walk
    // ends at a record of another type.
    CVQSectionMap m_sections[3];
};
