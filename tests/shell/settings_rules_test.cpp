// The rules behind the settings dialog and the new-project wizard that need no window: the
// sizes in their shown units, the wizard's way through its pages, its directory and file types.
#include "core/engine/url_filter_match.h"
#include "core/project/project_settings.h"
#include "core/project/setting_ranges.h"
#include "desktop/model/project_wizard_rules.h"

#include <gtest/gtest.h>

TEST(ShownSizes, DiskSpaceInMbAndFileSizesInKb) {
    EXPECT_EQ(vq::BytesFromShownSize("VQ_MAX_DS", "2"), 2097152.0);
    EXPECT_EQ(vq::ShownSize("VQ_MAX_DS", 2097152.0), 2.0);
    EXPECT_EQ(vq::BytesFromShownSize("VQ_MAX_MAXFS", "1024"), 1048576.0);
    EXPECT_EQ(vq::ShownSize("VQ_MAX_MINFS", 512.0), 0.5);
    // The shown ranges: disk space 0-1e301 MB, file sizes 0 or more KB, numbers only.
    for (const char* refused : {"-1", "1e302", "abc", "", "inf", "nan", "2 MB"})
        EXPECT_FALSE(vq::BytesFromShownSize("VQ_MAX_DS", refused)) << refused;
    EXPECT_TRUE(vq::BytesFromShownSize("VQ_MAX_DS", "1e301"));
    EXPECT_TRUE(vq::BytesFromShownSize("VQ_MAX_MAXFS", "1e302"));
    EXPECT_FALSE(vq::BytesFromShownSize("VQ_MAX_MAXFS", "1e308")); // no finite byte count
    EXPECT_EQ(vq::ShownSizeRangeText("VQ_MAX_DS"), "0-1e301");
}

TEST(UrlFilterWeight, FollowsThePatternsSet) {
    EXPECT_EQ(vq::UrlFilterPatternWeight({1, 15, "", "", ""}), 1);
    EXPECT_EQ(vq::UrlFilterPatternWeight({1, 15, "x.com", "", ""}), 2);
    EXPECT_EQ(vq::UrlFilterPatternWeight({0, 1, "x.com", "a", ""}), 3);
    EXPECT_EQ(vq::UrlFilterPatternWeight({0, 1, "", "", "*.gif"}), 4);
}

TEST(WizardRules, PagesFollowTheAddressMethodAndTheOptions) {
    using P = VQWizPage;
    struct Case {
        P page;
        int method;
        int defaults;
        P next;
        P back;
    };
    const Case cases[] = {
        {P::kWelcome, 0, 1, P::kTitle, P::kNone},
        {P::kTitle, 0, 1, P::kAddressMethod, P::kWelcome},
        {P::kAddressMethod, 0, 1, P::kUrl, P::kTitle},
        {P::kAddressMethod, 1, 1, P::kImport, P::kTitle},
        {P::kAddressMethod, 2, 1, P::kUrl, P::kTitle},
        {P::kUrl, 0, 1, P::kAuthentication, P::kAddressMethod},
        {P::kImport, 1, 1, P::kAuthentication, P::kAddressMethod},
        {P::kAuthentication, 0, 1, P::kDirectory, P::kUrl},
        {P::kAuthentication, 1, 1, P::kDirectory, P::kImport},
        {P::kDirectory, 0, 1, P::kOptions, P::kAuthentication},
        {P::kOptions, 0, 1, P::kFinish, P::kDirectory},
        {P::kOptions, 0, 0, P::kCustomOptions, P::kDirectory},
        {P::kCustomOptions, 0, 0, P::kFinish, P::kOptions},
        {P::kFinish, 0, 1, P::kNone, P::kOptions},
        {P::kFinish, 0, 0, P::kNone, P::kCustomOptions},
    };
    for (const Case& c : cases) {
        const CVQPrjWizChoices choices{c.method, c.defaults};
        EXPECT_EQ(vq::WizardNextPage(c.page, choices), c.next) << static_cast<int>(c.page);
        EXPECT_EQ(vq::WizardBackPage(c.page, choices), c.back) << static_cast<int>(c.page);
    }
}

TEST(WizardRules, DirectoryFromTheTitle) {
    // The first 20 characters hold blanks, a colon, a slash and asterisks.
    const std::string title = "My site: a/b **\"<>|\\ rest of it";
    const std::string dir = vq::WizardDefaultDirectory("/home/u/My Downloads/", title);
    EXPECT_EQ(dir, "/home/u/My Downloads/My_site__a_b________");
    EXPECT_EQ(dir.size() - std::string("/home/u/My Downloads/").size(), 20u);
    EXPECT_EQ(vq::WizardDefaultDirectory("/base", ""), "/base");
    EXPECT_EQ(vq::WizardDefaultDirectory("/base", "Site"), "/base/Site");
    // Twenty characters, not bytes: an accented title is never cut inside a character.
    EXPECT_EQ(vq::WizardDefaultDirectory("/b/", "ééééééééééééééééééééé"),
              "/b/éééééééééééééééééééé");
}

TEST(WizardRules, FileTypesKeepTheGroupWithoutABox) {
    // "Other" and the bit of no group stay on: only "Other" is downloaded.
    EXPECT_EQ(vq::WizardFileTypes(0), vq::kGroupOther | 4);
    EXPECT_EQ(vq::WizardFileTypes(vq::kGroupAll), vq::kGroupAll);
    EXPECT_EQ(vq::WizardFileTypes(vq::kGroupAll & ~vq::kGroupImage),
              vq::kGroupAll & ~vq::kGroupImage);
}
