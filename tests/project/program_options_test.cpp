/*
 * Checks that program options come back unchanged after a save and load through the registry file.
 * It also checks that missing or unusable stored values fall back to defaults or to clamped
 * values, that passwords are stored scrambled, and that history lists are read up to ten entries
 * and written with their real count. The date, window-position and proxy-text helpers are covered
 * too. Each test writes to its own file in a fresh temporary directory, so no state carries from
 * one test to the next. Screen metrics go both to the constructor and to Load, because the window
 * defaults and the position clamping depend on the screen.
 */
#include "core/project/program_options.h"
#include "platform/registry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// A screen on which no stored position needs moving.
const CVQScreenMetrics kWideScreen{.width = 1920, .height = 1080};

// Sets the listed fields to values chosen to differ from what the constructor gives, so a field
// that Save or Load drops or swaps shows up as a difference in the round-trip comparison.
CVQProgramOptions EveryValueChanged() {
    CVQProgramOptions o(kWideScreen);
    o.firstRun = false;
    o.useProxy = true;
    o.proxyAddress = "proxy.lan";
    o.proxyPort = 8080;
    o.ftpProxyAddress = "fproxy.lan";
    o.ftpProxyPort = 2121;
    o.proxyUserId = "me";
    // The password holds a comma and bytes above 0x7F, so the scrambled form must carry arbitrary
    // bytes through the file unchanged.
    o.proxyPassword = "s3cr\xc3\xa9t, with comma";
    o.useCache = true;
    o.redirect = false;
    o.autoLoad = false;
    o.autoSave = false;
    o.autoSaveTime = false;
    o.autoSaveValue = 17;
    o.fontHeight = -13;
    o.fontWeight = 700;
    o.fontScript = 204;
    o.fontName = "DejaVu Sans";
    o.hideWarnings = 1;
    o.wizards = 0;
    // The chained assignment turns all four remember flags off in one statement.
    o.remFind = o.remUrl = o.remBrowserUrl = o.remTemplateFileNames = false;
    o.useLngFile = true;
    o.lngFile = "Deutsch.wlg";
    o.useTemplFile = true;
    o.templFile = "/t/default.vqt";
    o.connType = 1;
    o.rasEntry = "Modem";
    o.rasUserId = "dial";
    o.rasUserPsw = "pw";
    o.autoDisconn = o.autoShutdown = o.useTray = true;
    o.showWelcome = o.showFirstPage = o.showTips = 0;
    o.skinType = 2;
    o.skinStyle = 1;
    o.useRibbonUi = false;
    o.useSkinFile = true;
    o.skinFile = "dark.skn";
    o.lastDir = "/p";
    o.lastFilesDir = "/f";
    o.lastCopyDir = "/c";
    o.checkUpdates = 0;
    o.checkInterval = 2;
    o.versionUpdated = CVQDate{2025, 11, 30};
    o.backupProject = false;
    o.maximizedBrowser = true;
    o.copyPrTo = 4;
    o.storageName = "SD";
    o.readerDrive = "G";
    o.noPacing = true;
    // The rectangle lies well inside the 1920 x 1080 screen (left 10 below 1848, top 20 below
    // 1058), so Load's clamping leaves it as written.
    o.window = {.showState = 3,
                .left = 10,
                .top = 20,
                .right = 810,
                .bottom = 620,
                .splitPos = 333,
                .showContents = 0,
                .showToolBar = 0,
                .showStatusBar = 0};
    // Each list is shorter than ten, so the cap Load applies keeps every entry.
    o.findList = {"needle"};
    o.urlList = {"http://a.com/", "http://b.com/"};
    o.browserUrlList = {"http://c.com/"};
    o.templateFileList = {"/t/one.vqt"};
    return o;
}

TEST(ProgramOptions, RoundTripThroughTheRegistry) {
    const CVQTempDir dir;
    const CVQProgramOptions saved = EveryValueChanged();
    {
        // The inner scope ends the writing registry object before a second object opens the same
        // file, so the load reads the file rather than the writer's object.
        CVQRegistry registry(dir.File("Velloquin.conf"));
        ASSERT_TRUE(saved.Save(registry));
    }
    const CVQRegistry registry(dir.File("Velloquin.conf"));
    CVQProgramOptions loaded(kWideScreen);
    // Without this guard a fresh object that already equalled the saved one would make the
    // round-trip check prove nothing.
    ASSERT_NE(loaded, saved);
    loaded.Load(registry, kWideScreen);
    EXPECT_EQ(loaded, saved);
}

TEST(ProgramOptions, MissingValuesKeepTheirDefaults) {
    const CVQTempDir dir;
    CVQRegistry registry(dir.File("Velloquin.conf"));
    CVQProgramOptions loaded(kWideScreen);
    // An empty file leaves every field as the constructor set it.
    loaded.Load(registry, kWideScreen);
    EXPECT_EQ(loaded, CVQProgramOptions(kWideScreen));

    registry.WriteInt("Options", "ProxyPort", 3128);
    registry.WriteString("Options", "ProxyAddress", "p1");
    // Loading again into the same object changes only the two values now present in the file.
    loaded.Load(registry, kWideScreen);
    CVQProgramOptions expected(kWideScreen);
    expected.proxyPort = 3128;
    expected.proxyAddress = "p1";
    EXPECT_EQ(loaded, expected);
}

TEST(ProgramOptions, UnusableStoredValues) {
    const CVQTempDir dir;
    CVQRegistry registry(dir.File("Velloquin.conf"));
    registry.WriteString("Options", "ProxyPort", "eighty");
    registry.WriteInt("Options", "FontScript", 300);
    registry.WriteString("Options", "FontName", std::string(28, 'F') + "\xc3\xa9\xc3\xa9xyz");
    registry.WriteInt("Desktop", "ShowState", 0);
    CVQProgramOptions o(kWideScreen);
    o.Load(registry, kWideScreen);
    // Text that is not a number gives port 80.
    EXPECT_EQ(o.proxyPort, 80);
    EXPECT_EQ(o.fontScript, 0);
    // 28 'F' plus one two-byte sequence is 30 bytes; adding the second would make 32, over the
    // 31-byte cap, so it is dropped whole rather than split.
    EXPECT_EQ(o.fontName, std::string(28, 'F') + "\xc3\xa9"); // 31 bytes at most, whole characters
    EXPECT_EQ(o.window.showState, CVQWindowState::kShowNormal);

    // Stored values below 1, including 0 and negatives, are raised to 1, while 1 and 7 are kept.
    for (const auto& [stored, used] : {std::pair{0, 1}, {-5, 1}, {1, 1}, {7, 7}}) {
        registry.WriteInt("Options", "AutoSaveValue", stored);
        o.Load(registry, kWideScreen);
        EXPECT_EQ(o.autoSaveValue, used) << stored;
    }
}

TEST(ProgramOptions, PasswordsAreStoredScrambled) {
    // The scrambled text has the same length as the input.
    EXPECT_EQ(vq::ScramblePassword("ab"), "\x91\x92");
    EXPECT_EQ(vq::ScramblePassword(""), "");
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += static_cast<char>(b);
    // Scrambling twice gives back all 256 byte values, so the same function both scrambles and
    // unscrambles.
    EXPECT_EQ(vq::ScramblePassword(vq::ScramblePassword(everyByte)), everyByte);
    EXPECT_NE(vq::ScramblePassword(everyByte), everyByte);

    const CVQTempDir dir;
    CVQRegistry registry(dir.File("Velloquin.conf"));
    // Built without screen metrics, which is enough here since only the passwords are checked.
    CVQProgramOptions o;
    o.proxyPassword = "ab";
    o.rasUserPsw = "secret";
    ASSERT_TRUE(o.Save(registry));
    // The registry holds the scrambled bytes, not the plain password.
    EXPECT_EQ(registry.ReadString("Options", "ProxyPassword", ""), "\x91\x92");
    EXPECT_EQ(registry.ReadString("Options", "RasUserPsw", ""), vq::ScramblePassword("secret"));
}

TEST(ProgramOptions, HistoryListsReadTenAndWriteTheRealCount) {
    const CVQTempDir dir;
    CVQRegistry registry(dir.File("Velloquin.conf"));
    // Twenty-five entries are stored, but Load keeps only the first ten.
    registry.WriteInt("ExOptions", "FindQuant", 25);
    for (int i = 1; i <= 25; ++i) {
        char name[16];
        // Value names are zero-padded to two digits, giving Find01 to Find25.
        std::snprintf(name, sizeof name, "Find%02d", i);
        registry.WriteString("ExOptions", name, "text " + std::to_string(i));
    }
    // A negative count gives an empty list even though URL01 exists.
    registry.WriteInt("ExOptions", "URLQuant", -4);
    registry.WriteString("ExOptions", "URL01", "ignored");
    // With a count of 2 and only the second slot present, the missing first entry reads as an
    // empty string and keeps its position.
    registry.WriteInt("ExOptions", "BrowserURLQuant", 2);
    registry.WriteString("ExOptions", "BrowserURL02", "second");

    CVQProgramOptions o;
    o.Load(registry, {});
    ASSERT_EQ(o.findList.size(), 10U);
    EXPECT_EQ(o.findList.front(), "text 1");
    EXPECT_EQ(o.findList.back(), "text 10");
    EXPECT_TRUE(o.urlList.empty());
    EXPECT_EQ(o.browserUrlList, (std::vector<std::string>{"", "second"}));

    o.findList.resize(3);
    ASSERT_TRUE(o.Save(registry));
    // The count written is the list's real length after the shrink, not the ten slots.
    EXPECT_EQ(registry.ReadInt("ExOptions", "FindQuant", -1), 3);
    std::vector<std::string> finds;
    for (const std::string& name : registry.ValueNames("ExOptions"))
        if (name.starts_with("Find") && name != "FindQuant")
            finds.push_back(name);
    std::sort(finds.begin(), finds.end());
    // Save still leaves ten slot names, and those past the count hold empty strings, as Find04
    // shows below.
    EXPECT_EQ(finds, (std::vector<std::string>{"Find01", "Find02", "Find03", "Find04", "Find05",
                                               "Find06", "Find07", "Find08", "Find09", "Find10"}));
    EXPECT_EQ(registry.ReadString("ExOptions", "Find03", "?"), "text 3");
    EXPECT_EQ(registry.ReadString("ExOptions", "Find04", "?"), "");
    // An empty list is written with count 0, and its tenth slot exists as an empty string rather
    // than being absent, which would have returned "?".
    EXPECT_EQ(registry.ReadInt("ExOptions", "TemplateFileQuant", -1), 0);
    EXPECT_EQ(registry.ReadString("ExOptions", "TemplateFile10", "?"), "");
}

TEST(ProgramOptions, InstallerSettingIsReadButNotWritten) {
    const CVQTempDir dir;
    CVQRegistry registry(dir.File("Velloquin.conf"));
    registry.WriteInt("Installer_Settings", "ProjectWizardStartDownload", 1);
    CVQProgramOptions o;
    o.Load(registry, {});
    EXPECT_EQ(o.projectWizardStartDownload, 1);
    o.projectWizardStartDownload = 0;
    ASSERT_TRUE(o.Save(registry));
    // Saving 0 leaves the stored 1 in place, because Save does not write this section.
    EXPECT_EQ(registry.ReadInt("Installer_Settings", "ProjectWizardStartDownload", -1), 1);
}

TEST(ProgramOptions, VersionUpdatedText) {
    const std::pair<const char*, std::optional<CVQDate>> cases[] = {
        {"12/05/2024", CVQDate{2024, 12, 5}},
        {"1/2/1970", CVQDate{1970, 1, 2}},
        {" 3/ 7/3000", CVQDate{3000, 3, 7}},
        {"13/01/2020", std::nullopt},
        {"00/01/2020", std::nullopt},
        {"01/32/2020", std::nullopt},
        {"01/00/2020", std::nullopt},
        {"01/01/1969", std::nullopt},
        {"01/01/3001", std::nullopt},
        {"2020-01-01", std::nullopt},
        {"01/012020", std::nullopt},
        {"1/2/3/4", std::nullopt},
        {"a/b/c", std::nullopt},
        {"//", std::nullopt},
        {"", std::nullopt},
        {"01/01/99999999999", std::nullopt},
    };
    // Text is month/day/year, with one-digit or space-padded parts allowed. A month outside 1 to
    // 12, a day outside 1 to 31, a year outside 1970 to 3000, other separators, a missing or extra
    // slash, letters, empty parts or a year too large for an int all give no date.
    for (const auto& [text, date] : cases)
        EXPECT_EQ(vq::ParseVersionDate(text), date) << text;

    // Formatting pads month and day to two digits and puts the month first; no date, or a year
    // before 1970, gives empty text.
    EXPECT_EQ(vq::FormatVersionDate(CVQDate{2024, 3, 7}), "03/07/2024");
    EXPECT_EQ(vq::FormatVersionDate(std::nullopt), "");
    EXPECT_EQ(vq::FormatVersionDate(CVQDate{1969, 12, 31}), "");

    // A stored text that is no date means "never checked", also over a date in memory.
    const CVQTempDir dir;
    CVQRegistry registry(dir.File("Velloquin.conf"));
    CVQProgramOptions o;
    o.versionUpdated = CVQDate{2024, 1, 1};
    // With no stored value, the date already in memory survives the load.
    o.Load(registry, {});
    EXPECT_EQ(o.versionUpdated, (CVQDate{2024, 1, 1}));
    registry.WriteString("Options", "VersionUpdated", "13/01/2020");
    o.Load(registry, {});
    EXPECT_EQ(o.versionUpdated, std::nullopt);
}

TEST(ProgramOptions, WindowStateDefaultsFollowTheScreen) {
    const CVQWindowState small = CVQWindowState::Default({.width = 1024, .height = 768});
    EXPECT_EQ(small.showState, CVQWindowState::kShowMaximized);
    // The rectangle leaves one sixth of each dimension on every side: 1024 / 6 = 170.67 rounds to
    // 171 and 1024 - 171 = 853; 768 / 6 = 128 and 768 - 128 = 640.
    EXPECT_EQ((std::array{small.left, small.top, small.right, small.bottom}),
              (std::array{171, 128, 853, 640}));
    // A 1280 x 800 screen still starts maximized, while 1920 x 1080 starts normal with margins of
    // 320 and 180.
    EXPECT_EQ(CVQWindowState::Default({.width = 1280, .height = 800}).showState,
              CVQWindowState::kShowMaximized);
    const CVQWindowState wide = CVQWindowState::Default(kWideScreen);
    EXPECT_EQ(wide.showState, CVQWindowState::kShowNormal);
    EXPECT_EQ((std::array{wide.left, wide.top, wide.right, wide.bottom}),
              (std::array{320, 180, 1600, 900}));
    EXPECT_EQ(wide.splitPos, 200);
}

TEST(ProgramOptions, StoredWindowPositionStaysOnTheScreen) {
    // The moved cases keep the stored 800 x 600 size and shift only what leaves the screen. A
    // zero-width rectangle falls back to the default. In the extreme row left becomes 0 and right
    // stays at the int maximum.
    struct Case {
        std::array<int, 4> stored; // left, top, right, bottom
        std::array<int, 4> used;
    };
    // Screen 1920 x 1080 with 36 x 22 caption buttons: left at most 1848, top at most 1058.
    const Case cases[] = {
        {{100, 50, 900, 650}, {100, 50, 900, 650}},
        {{5000, 50, 5800, 650}, {1848, 50, 2648, 650}},
        {{-300, -40, 500, 560}, {0, 0, 800, 600}},
        {{10, 2000, 810, 2600}, {10, 1058, 810, 1658}},
        {{500, 50, 500, 650}, {320, 180, 1600, 900}}, // no area: the default rectangle
        {{-2147483647, 0, 2147483647, 600}, {0, 0, 2147483647, 600}},
    };
    const CVQTempDir dir;
    CVQRegistry registry(dir.File("Velloquin.conf"));
    // Each case writes all four sides before loading into a fresh object, so no value from an
    // earlier case remains.
    for (const Case& c : cases) {
        const char* names[] = {"Left", "Top", "Right", "Bottom"};
        for (int i = 0; i < 4; ++i)
            registry.WriteInt("Desktop", names[i], c.stored[static_cast<std::size_t>(i)]);
        CVQProgramOptions o(kWideScreen);
        o.Load(registry, kWideScreen);
        EXPECT_EQ((std::array{o.window.left, o.window.top, o.window.right, o.window.bottom}),
                  c.used)
            << c.stored[0] << "," << c.stored[1];
    }
}

TEST(ProgramOptions, ProxyText) {
    CVQProgramOptions o;
    o.proxyAddress = "proxy";
    o.proxyPort = 8080;
    // Without an FTP proxy the text is just address colon port.
    EXPECT_EQ(o.ProxyText(), "proxy:8080");
    o.ftpProxyAddress = "fproxy";
    o.ftpProxyPort = 2121;
    EXPECT_EQ(o.ProxyText(), "proxy:8080 ftp=ftp://fproxy:2121");
}

} // namespace
