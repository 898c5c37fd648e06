// The language file's reader on files put together record by record (so that each case breaks
// one thing), on the file the build makes, and the lookup's fallback to the built-in texts.
#include "core/resources/language_file.h"
#include "core/resources/language_texts.h"
#include "core/resources/string_table.h"
#include "tests/support/temp_dir.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A language file grown record by record; each record's offset is returned for the next ones.
class LngBytes {
public:
    // The header is kHeaderSize zero bytes, with the signature at offset 0 and the language name
    // at offset 30. The loop runs for fonts at 68, 112 and 156, and 200 stops it. It sets the byte
    // 8 into each font to 1, which the first test reads back as Unchanged for fontA and fontB.
    LngBytes() : m_bytes(CVQLng::kHeaderSize, '\0') {
        std::memcpy(m_bytes.data(), CVQLng::kSignature.data(), CVQLng::kSignature.size());
        std::memcpy(m_bytes.data() + 30, "Deutsch", 7);
        for (std::size_t font = 68; font < 200; font += 44)
            m_bytes[font + 8] = 1; // character set 1: keep
    }

    // Appends a 16-byte directory whose first-entry offset sits at +12. It writes the directory's
    // offset into the header slot at 200 + 4 × (section − 1), so section 3's slot is at 208, the
    // slot the damage cases overwrite.
    std::uint32_t Directory(int section) {
        const std::uint32_t at = Append(std::string(16, '\0'));
        Put(200 + 4 * static_cast<std::uint32_t>(section - 1), at);
        return at;
    }
    // An entry is seven little-endian 32-bit fields followed by its text with no terminator. The
    // fields are type, identifier, sub-entry count, text length, first sub-entry at +16, a zero at
    // +20 and next entry at +24, so the text starts 28 bytes in.
    std::uint32_t Entry(int type, std::int32_t id, std::int32_t count, const std::string& text) {
        return Append(Ints({type, id, count, static_cast<std::int32_t>(text.size()), 0, 0, 0}) +
                      text);
    }
    // A sub-entry is five fields followed by its text: a zero, identifier, text length, a zero,
    // and the next sub-entry at +16. Its text therefore starts 20 bytes after the record.
    std::uint32_t Sub(std::int32_t id, const std::string& text) {
        return Append(Ints({0, id, static_cast<std::int32_t>(text.size()), 0, 0}) + text);
    }
    // Links: a directory or an entry to its first record, a record to the next one.
    void FirstEntry(std::uint32_t directory, std::uint32_t entry) { Put(directory + 12, entry); }
    void FirstSub(std::uint32_t entry, std::uint32_t sub) { Put(entry + 16, sub); }
    void NextEntry(std::uint32_t entry, std::uint32_t next) { Put(entry + 24, next); }
    void NextSub(std::uint32_t sub, std::uint32_t next) { Put(sub + 16, next); }
    // Overwrites four bytes, lowest first, at the given offset. The string is indexed, not grown,
    // so at + 3 must lie inside the bytes built so far.
    void Put(std::uint32_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + static_cast<std::uint32_t>(i)] = static_cast<char>(value >> (8 * i));
    }
    std::string& Bytes() { return m_bytes; }

private:
    // Encodes each value as four bytes, lowest first, the same order Put writes, so -1 becomes
    // four 0xFF bytes.
    static std::string Ints(std::initializer_list<std::int32_t> values) {
        std::string out;
        for (std::int32_t v : values)
            for (int i = 0; i < 4; ++i)
                out += static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
        return out;
    }
    // Returns the size before appending, which is the record's offset and the value that links
    // then point to.
    std::uint32_t Append(const std::string& record) {
        const auto at = static_cast<std::uint32_t>(m_bytes.size());
        m_bytes += record;
        return at;
    }

    std::string m_bytes;
};

// One sound file of each section: a menu with an item and two popups, a dialog with a caption and
// a control, two strings. Offsets of the records a case breaks are kept.
struct SoundFile {
    SoundFile() {
        const std::uint32_t menus = file.Directory(CVQLng::kMenus);
        // The count 3 covers the item and both popups; a lower count would hide the popups from
        // the lookup.
        menu = file.Entry(CVQLng::kMenus, 128, 3, "");
        file.FirstEntry(menus, menu);
        const std::uint32_t item = file.Sub(6100, "&Neu");
        // ~0 and ~1 are -1 and -2, the numbers the lookup is asked for.
        const std::uint32_t popup1 = file.Sub(~0, "&Datei");
        const std::uint32_t popup2 = file.Sub(~1, "&Bearbeiten");
        file.FirstSub(menu, item);
        file.NextSub(item, popup1);
        file.NextSub(popup1, popup2);

        const std::uint32_t dialogs = file.Directory(CVQLng::kDialogs);
        const std::uint32_t dialog = file.Entry(CVQLng::kDialogs, 200, 1, "Optionen");
        file.FirstEntry(dialogs, dialog);
        file.FirstSub(dialog, file.Sub(1001, "Sprache"));

        const std::uint32_t strings = file.Directory(CVQLng::kStrings);
        // All strings sit under one entry with identifier 0. Its count of 2 lets the walk reach
        // both sub-entries.
        stringsEntry = file.Entry(CVQLng::kStrings, 0, 2, "");
        file.FirstEntry(strings, stringsEntry);
        firstString = file.Sub(IDS_MARCH, "M\xC3\xA4rz");
        secondString = file.Sub(IDS_CANNOT_OPEN_FILE, "Die Datei '%s' kann nicht ge\xC3\xB6"
                                                      "ffnet werden.");
        file.FirstSub(stringsEntry, firstString);
        file.NextSub(firstString, secondString);
    }

    LngBytes file;
    // These offsets let a case overwrite one field in place, such as stringsEntry + 8 for the
    // count or firstString + 16 for the link.
    std::uint32_t menu = 0;
    std::uint32_t stringsEntry = 0;
    std::uint32_t firstString = 0;
    std::uint32_t secondString = 0;
};

TEST(LngTest, LooksUpMenusDialogsAndStrings) {
    SoundFile sound;
    CVQLng lng;
    ASSERT_TRUE(lng.LoadBytes(sound.file.Bytes()));
    EXPECT_EQ(lng.Header().languageName, "Deutsch");
    EXPECT_TRUE(lng.Header().fontA.Unchanged());
    EXPECT_TRUE(lng.Header().fontB.Unchanged());
    EXPECT_EQ(lng.Lookup(CVQLng::kMenus, 128, 6100), "&Neu");
    // Popups by the bitwise NOT of their running number.
    EXPECT_EQ(lng.Lookup(CVQLng::kMenus, 128, -1), "&Datei");
    EXPECT_EQ(lng.Lookup(CVQLng::kMenus, 128, -2), "&Bearbeiten");
    EXPECT_EQ(lng.Lookup(CVQLng::kDialogs, 200), "Optionen");
    EXPECT_EQ(lng.Lookup(CVQLng::kDialogs, 200, 1001), "Sprache");
    EXPECT_EQ(lng.Text(IDS_MARCH), "M\xC3\xA4rz");
    // IDS_APRIL has no sub-entry, so Text gives no value rather than a built-in text.
    EXPECT_EQ(lng.Text(IDS_APRIL), std::nullopt);
    // There is no entry 129, so the walk finds nothing even though the sub-entry identifier exists
    // under 128.
    EXPECT_EQ(lng.Lookup(CVQLng::kMenus, 129, 6100), std::nullopt);
    EXPECT_EQ(lng.Lookup(4, 0, IDS_MARCH), std::nullopt);
    // After Unload nothing is found, as before any load.
    lng.Unload();
    EXPECT_EQ(lng.Text(IDS_MARCH), std::nullopt);
}

TEST(LngTest, WalksChainsAsTheLookupDoes) {
    // A second entry of the same identifier is never reached; a record of another type ends the
    // walk; sub-entries past the entry's count are not read.
    LngBytes file;
    const std::uint32_t directory = file.Directory(CVQLng::kDialogs);
    const std::uint32_t first = file.Entry(CVQLng::kDialogs, 7, 1, "first");
    const std::uint32_t again = file.Entry(CVQLng::kDialogs, 7, 0, "again");
    const std::uint32_t other = file.Entry(CVQLng::kMenus, 8, 0, "other type");
    const std::uint32_t after = file.Entry(CVQLng::kDialogs, 9, 0, "after it");
    file.FirstEntry(directory, first);
    file.NextEntry(first, again);
    file.NextEntry(again, other);
    file.NextEntry(other, after);
    const std::uint32_t counted = file.Sub(1, "one");
    file.FirstSub(first, counted);
    // The second sub-entry is linked, but first's count of 1 stops the walk before it.
    file.NextSub(counted, file.Sub(2, "past the count"));

    CVQLng lng;
    ASSERT_TRUE(lng.LoadBytes(file.Bytes()));
    EXPECT_EQ(lng.Lookup(CVQLng::kDialogs, 7), "first");
    EXPECT_EQ(lng.Lookup(CVQLng::kDialogs, 7, 1), "one");
    EXPECT_EQ(lng.Lookup(CVQLng::kDialogs, 7, 2), std::nullopt);
    // Entry 9 comes after the kMenus record, which ends the dialogs walk.
    EXPECT_EQ(lng.Lookup(CVQLng::kDialogs, 9), std::nullopt);
    // Only a dialogs directory is written, so no menu lookup can reach the kMenus record linked
    // from it.
    EXPECT_EQ(lng.Lookup(CVQLng::kMenus, 8), std::nullopt);
}

TEST(LngTest, RefusesDamagedFiles) {
    // Far beyond the file but still positive when read as a signed 32-bit value, so only a range
    // check can refuse it.
    const std::uint32_t huge = 0x7FFFFFF0;
    // Each case breaks one field. At +8, a sub-entry holds its text length and an entry holds its
    // count. firstString + 20 is where its text begins, so linking there puts a record inside that
    // text. Offset 100 lies inside the header.
    const std::vector<std::pair<const char*, std::function<void(SoundFile&)>>> cases = {
        {"wrong signature", [](SoundFile& s) { s.file.Bytes()[0] = 'X'; }},
        {"cut header", [](SoundFile& s) { s.file.Bytes().resize(200); }},
        {"directory past the end", [huge](SoundFile& s) { s.file.Put(208, huge); }},
        {"directory in the last bytes",
         [](SoundFile& s) {
             // The directory starts 8 bytes before the end, so its 16 bytes run past the end.
             s.file.Put(208, static_cast<std::uint32_t>(s.file.Bytes().size() - 8));
         }},
        {"entry past the end",
         [](SoundFile& s) {
             // A new strings directory is appended; its first entry points 4 bytes beyond the
             // file.
             s.file.Put(208, s.file.Directory(CVQLng::kStrings));
             s.file.FirstEntry(static_cast<std::uint32_t>(s.file.Bytes().size() - 16),
                               static_cast<std::uint32_t>(s.file.Bytes().size() + 4));
         }},
        {"text longer than the file", [](SoundFile& s) { s.file.Put(s.secondString + 8, 100000); }},
        {"negative text length", [](SoundFile& s) { s.file.Put(s.firstString + 8, 0xFFFFFFFF); }},
        {"negative count", [](SoundFile& s) { s.file.Put(s.stringsEntry + 8, 0x80000000); }},
        {"sub-entry past the end", [huge](SoundFile& s) { s.file.NextSub(s.firstString, huge); }},
        {"circular sub-entries",
         [](SoundFile& s) {
             // The count is raised to the largest int, so the count cannot end the cycle and the
             // load must refuse the file some other way.
             s.file.Put(s.stringsEntry + 8, 0x7FFFFFFF);
             s.file.NextSub(s.secondString, s.firstString);
         }},
        {"circular entries", [](SoundFile& s) { s.file.NextEntry(s.menu, s.menu); }},
        {"record inside another's text",
         [](SoundFile& s) { s.file.NextSub(s.firstString, s.firstString + 20); }},
        {"entry in the header", [](SoundFile& s) { s.file.FirstSub(s.stringsEntry, 100); }},
    };
    // Every case starts from a new SoundFile, so damages never add up. A refused load must leave
    // nothing loaded, so Text finds nothing.
    for (const auto& [name, damage] : cases) {
        SoundFile sound;
        damage(sound);
        CVQLng lng;
        EXPECT_FALSE(lng.LoadBytes(sound.file.Bytes())) << name;
        EXPECT_FALSE(lng.IsLoaded()) << name;
        EXPECT_EQ(lng.Text(IDS_MARCH), std::nullopt) << name;
    }
}

TEST(LngTest, ReadsTheFileTheBuildMakes) {
    CVQLng lng;
    // VQ_TEST_BUILD_DATA_DIR comes from the build; this file's language name is German, not the
    // Deutsch of SoundFile.
    ASSERT_TRUE(lng.Load(VQ_TEST_BUILD_DATA_DIR "/german.wlg"));
    EXPECT_EQ(lng.Header().languageName, "German");
    EXPECT_TRUE(lng.Header().fontB.Unchanged());
    EXPECT_EQ(lng.Text(IDS_LNG_MENU), "&Sprache");
    // A missing file fails the load.
    EXPECT_FALSE(lng.Load(VQ_TEST_BUILD_DATA_DIR "/no-such.wlg"));
}

TEST(LanguageTextsTest, FallsBackPerIdentifierAndKeepsPlaceholders) {
    SoundFile sound;
    // A string whose translation asks for other arguments than the program passes.
    const std::uint32_t hostile = sound.file.Sub(IDS_HELP_MISSING, "%s%s%s%n");
    // Linked after the second string. The count raised next to 3 lets the walk reach it.
    sound.file.NextSub(sound.secondString, hostile);
    sound.file.Put(sound.stringsEntry + 8, 3);
    CVQLng lng;
    ASSERT_TRUE(lng.LoadBytes(sound.file.Bytes()));

    // The expected 2 is the two strings kept. The third string's placeholders differ from the
    // built-in text, and it is checked below to fall back.
    EXPECT_EQ(vq::UseLanguage(&lng), 2u);
    EXPECT_EQ(VQText(IDS_MARCH), "M\xC3\xA4rz");
    // There is no translation for April, so the built-in English text is used.
    EXPECT_EQ(VQText(IDS_APRIL), "April");
    EXPECT_EQ(VQFormat(IDS_CANNOT_OPEN_FILE, "/x.wlg"), "Die Datei '/x.wlg' kann nicht ge\xC3\xB6"
                                                        "ffnet werden.");
    EXPECT_EQ(VQText(IDS_HELP_MISSING), VQBuiltinText(IDS_HELP_MISSING));
    // Dropping the language returns 0 and brings back the built-in texts, so later tests see
    // English.
    EXPECT_EQ(vq::UseLanguage(nullptr), 0u);
    EXPECT_EQ(VQText(IDS_MARCH), "March");
}

TEST(LanguageTextsTest, PlaceholdersInTheirOrder) {
    using V = std::vector<std::string>;
    // %% is skipped, and a lone % at the end is kept; flags, width, precision and length stay part
    // of a placeholder.
    EXPECT_EQ(vq::PrintfPlaceholders("%d of %s, 100%% done, %-10.2f %lu %"),
              (V{"%d", "%s", "%-10.2f", "%lu", "%"}));
    // The same placeholders in another order count as different.
    EXPECT_TRUE(vq::SamePlaceholders("'%s' at %d", "bei %d: '%s'") == false);
    // %% in the translation is no placeholder, so both sides have %s then %d.
    EXPECT_TRUE(vq::SamePlaceholders("%s (%d)", "%s, %d%%"));
    EXPECT_FALSE(vq::SamePlaceholders("%s", "%s %s"));
}

} // namespace
