// Texts built from parts in code follow the chosen language: the ranges of the settings and the
// order of a date, in English and with the German file the build makes.
#include "core/project/setting_ranges.h"
#include "core/project/text_format.h"
#include "core/resources/language_file.h"
#include "core/resources/language_texts.h"
#include "core/resources/string_table.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

namespace {

struct LanguageConventionsTest : ::testing::Test {
    void TearDown() override {
        vq::UseLanguage(nullptr);
        vq::ForceClock24(-1);
    }

    // The texts of every kind of range and two dates, one with seconds on each clock.
    static std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const char* key : {"VQ_THREADS", "VQ_SINGLE_URL", "VQ_COPYPRTO", "VQ_MAX_DS"})
            texts.push_back(vq::RangeText(*vq::SettingRange(key)));
        texts.push_back(vq::ShownSizeRangeText("VQ_MAX_MAXFS"));
        texts.push_back(vq::ShownSizeRangeText("VQ_MAX_DS"));
        vq::ForceClock24(1);
        texts.push_back(vq::DateTimeText(vq::test::LocalTime(14, 5, 9), true));
        vq::ForceClock24(0);
        texts.push_back(vq::DateTimeText(vq::test::LocalTime(9, 5, 0, 31, 11, 1999), false));
        return texts;
    }
};

TEST_F(LanguageConventionsTest, EnglishAndGerman) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Texts(), (V{"1-100", "0 or 1", "1, 2, 3, 4 or 10", "0 or more", "0 or more",
                          "0-1e301", "14:05:09, March 7, 2026", "9:05 AM, December 31, 1999"}));

    CVQLng german;
    ASSERT_TRUE(german.Load(VQ_TEST_BUILD_DATA_DIR "/german.wlg"));
    ASSERT_GT(vq::UseLanguage(&german), 0u);
    EXPECT_EQ(Texts(),
              (V{"1\u2013100", "0 oder 1", "1, 2, 3, 4 oder 10", "0 oder mehr", "0 oder mehr",
                 "0\u20131e301", "14:05:09, 7. M\u00e4rz 2026", "9:05 AM, 31. Dezember 1999"}));
}

// A language file's date order is text from elsewhere: unknown names stay as written, a name
// may come twice or not at all, and nothing is read as a printf placeholder.
TEST_F(LanguageConventionsTest, DateOrderFromALanguageFile) {
    vq::ForceClock24(1);
    const std::pair<const char*, const char*> cases[] = {
        {"{year}-{month}-{day} {time}", "2026-March-7 14:05"},
        {"{day}{day} %s%n {week}", "77 %s%n {week}"},
        {"{time", "{time"},
        {"", ""},
    };
    for (const auto& [order, text] : cases) {
        VQSetTextOverride([order = std::string(order)](int id) -> std::optional<std::string> {
            if (id == IDS_DATE_TIME_ORDER)
                return order;
            return std::nullopt;
        });
        EXPECT_EQ(vq::DateTimeText(vq::test::LocalTime(14, 5, 9), false), text) << order;
    }
    VQSetTextOverride({});
}

} // namespace
