// Reading "Skin.inf" over a theme's record: colours, flags and sizes, and what a hostile or
// careless file may hold.
#include "desktop/model/skin_record.h"

#include <gtest/gtest.h>

namespace {

// A theme record built from two system colours, face and highlight. Defaults spreads them over the
// areas, and the checks below show the values that do not follow them.
CVQSkinRecord Theme() {
    CVQSkinSystemColors system;
    system.face = VQRgb(0xD0, 0xD4, 0xDD);
    system.highlight = VQRgb(0xFF, 0xFF, 0xFF);
    return CVQSkinRecord::Defaults(system);
}

TEST(SkinRecord, DefaultsSpreadTheSystemColours) {
    const CVQSkinRecord r = Theme();
    EXPECT_EQ(r.toolbar.bkgrndColor, VQRgb(0xD0, 0xD4, 0xDD));
    EXPECT_EQ(r.leftPane.bkgrndColor, VQRgb(0xD0, 0xD4, 0xDD));
    // The average of face and highlight, halves rounded down: (0xD0+0xFF)/2 = 0xE7.
    EXPECT_EQ(r.leftTab.disBkgrndColor, VQRgb(0xE7, 0xE9, 0xEE));
    // None of these values depends on the system colours given.
    EXPECT_EQ(r.leftTree.bkgrndColor, kClrNone);
    EXPECT_EQ(r.statusBarColor, kClrDefault);
    EXPECT_EQ(r.rightTab.disTextColor, VQRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(r.downloadInfo.plotGridColor, VQRgb(0xC0, 0xC0, 0xFF));
    EXPECT_EQ(r.downloadInfo.timeElapsedColor, VQRgb(0x66, 0x33, 0x99));
    EXPECT_EQ(r.downloadInfo.timeRemainColor, VQRgb(0x00, 0x80, 0x00));
    EXPECT_DOUBLE_EQ(r.version, 1.0);
}

TEST(SkinRecord, ColoursAreReadInTheirThreeForms) {
    // Accepted are # with exactly six hex digits in either case, and the names CLR_NONE and
    // CLR_DEFAULT in either case. Refused are five or seven digits, a non-hex digit, a missing #,
    // a sign, empty text and a decimal number.
    struct Case {
        const char* text;
        bool ok;
        VQColorRef color;
    } cases[] = {
        {"#102030", true, VQRgb(0x10, 0x20, 0x30)},
        {"#a0B0c0", true, VQRgb(0xA0, 0xB0, 0xC0)},
        {"clr_none", true, kClrNone},
        {"CLR_DEFAULT", true, kClrDefault},
        {"#12345", false, 0},
        {"#1234567", false, 0},
        {"#GG0000", false, 0},
        {"102030", false, 0},
        {"#-12345", false, 0},
        {"", false, 0},
        {"16777215", false, 0},
    };
    for (const Case& c : cases) {
        // A preset colour: a failed parse has to leave it exactly as it was.
        VQColorRef color = 0x00ABCDEF;
        EXPECT_EQ(vq::ParseSkinColor(c.text, color), c.ok) << c.text;
        EXPECT_EQ(color, c.ok ? c.color : 0x00ABCDEF) << c.text;
    }
    // Formatting writes upper-case hex after #, and writes kClrNone by its name.
    EXPECT_EQ(vq::FormatSkinColor(VQRgb(0x0A, 0xB0, 0xFF)), "#0AB0FF");
    EXPECT_EQ(vq::FormatSkinColor(kClrNone), "CLR_NONE");
}

TEST(SkinRecord, KeysAreReadOverTheThemeAndUnreadableOnesKeepIt) {
    CVQSkinRecord r = Theme();
    const CVQSkinRecord before = r;
    // ReadInf returns how many values it could not read. Lines starting with ; are skipped, and
    // section names and keys are trimmed and matched whatever their case.
    const int unreadable =
        r.ReadInf("; a skin\r\n"
                  "[General]\r\nVersion=1.50\r\n"
                  "[ toolbar ]\r\n bkgrndcolor = #112233 \r\nButtonWidth=24\r\n"
                  "ButtonHeight=99999\r\nNumButtons=-3\r\nUseBkgrndBmp=1\r\n"
                  "[Left Pane.Tree]\r\nBkgrndColor=clr_none\r\nTextColor=#FFFFFF\r\n"
                  "[Left Pane.Tab]\r\nTextColor=#zzzzzz\r\n"
                  "[Popup Menu]\r\nHiliteColor=\"#445566\"\r\n"
                  "[Right Pane]\r\nUseBkgrndBmp=1\r\n"
                  "[Dialogs]\r\nBkgrndColor=#010203\r\nUseBkgrndBmp=0\r\n"
                  "[Toolbar]\r\nBkgrndColor=#999999\r\n");
    EXPECT_DOUBLE_EQ(r.version, 1.5);
    EXPECT_EQ(r.toolbar.bkgrndColor, VQRgb(0x11, 0x22, 0x33)); // the first of a name counts
    EXPECT_EQ(r.toolbar.buttonWidth, 24);
    // Numbers out of range, ButtonHeight 99999 and NumButtons -3, count as unreadable and keep the
    // theme's values.
    EXPECT_EQ(r.toolbar.buttonHeight, before.toolbar.buttonHeight);
    EXPECT_EQ(r.toolbar.numButtons, before.toolbar.numButtons);
    EXPECT_EQ(r.toolbar.useBkgrndBmp, 1);
    EXPECT_EQ(r.leftTree.bkgrndColor, kClrNone);
    EXPECT_EQ(r.leftTree.textColor, VQRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(r.leftTab.textColor, before.leftTab.textColor);
    // A value in double quotes is read without the quotes.
    EXPECT_EQ(r.popupMenu.hiliteColor, VQRgb(0x44, 0x55, 0x66));
    EXPECT_EQ(r.dialogs.bkgrndColor, VQRgb(0x01, 0x02, 0x03));
    // The dialogs' background picture follows the right pane's flag, not a key of their own.
    EXPECT_EQ(r.dialogs.useBkgrndBmp, 1);
    EXPECT_EQ(r.rightPane.useBkgrndBmp, 1);
    EXPECT_EQ(unreadable, 3); // ButtonHeight, NumButtons, the tab's text colour
    EXPECT_EQ(r.splitter.faceColor, before.splitter.faceColor); // absent: kept
}

TEST(SkinRecord, HostileTextChangesNothingItShouldNot) {
    // Each text is read over a fresh theme: a 100000-character value, an unclosed section,
    // embedded NUL bytes, 300000 brackets, nan and 1e308 versions, and a key with no section or an
    // empty one.
    const std::string longValue(100000, '#');
    const std::string cases[] = {
        std::string("[Toolbar]\nBkgrndColor=") + longValue,
        std::string("[Toolbar\nBkgrndColor=#010101"), // no closing bracket: still a section
        std::string("\0\0\0[Toolbar]\0=\0", 14),
        std::string(300000, '['),
        "[General]\nVersion=nan\n[General]\nVersion=1e308\n",
        "=#FFFFFF\n[]\nBkgrndColor=#FFFFFF\n",
    };
    for (const std::string& text : cases) {
        CVQSkinRecord r = Theme();
        r.ReadInf(text);
        // The version stays 1.0 in every case, so nan and 1e308 are refused. The toolbar colour
        // may only be the theme's or the #010101 from the unclosed section.
        EXPECT_DOUBLE_EQ(r.version, 1.0);
        EXPECT_TRUE(r.toolbar.bkgrndColor == Theme().toolbar.bkgrndColor ||
                    r.toolbar.bkgrndColor == VQRgb(1, 1, 1));
    }
}

} // namespace
