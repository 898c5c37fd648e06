// The viewer's rules without windows: platform codes, options, menus, addresses and history.
#include "platform/registry.h"
#include "tests/support/temp_dir.h"
#include "viewer/browser_address.h"
#include "viewer/browser_history.h"
#include "viewer/viewer_commands.h"
#include "viewer/viewer_options.h"
#include "viewer/viewer_platform.h"
#include "viewer/viewer_text.h"
#include "viewer/welcome_page.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// "Smartphone" is matched without regard to case, and a match raises the code to 10, 11 or 12 for
// versions 3 to 5. A missing text counts as PocketPC for version 4, but for version 3 it gives
// code 1, as "Palm" does. Versions 6 and 2 both give code 4 and are never smartphones, whatever
// the text says.
TEST(ViewerPlatform, CodeFromVersionAndPlatformText) {
    struct Case {
        int major;
        std::optional<std::string_view> text;
        int code;
        bool smartphone;
    };
    const Case cases[] = {
        {3, std::nullopt, 1, false}, {3, "Smartphone", 10, true}, {3, "pocketpc", 2, false},
        {3, "Palm", 1, false},       {4, "SMARTPHONE", 11, true}, {4, "PocketPC", 3, false},
        {4, std::nullopt, 3, false}, {5, "Smartphone", 12, true}, {5, "PocketPC", 4, false},
        {6, "Smartphone", 4, false}, {2, "PocketPC", 4, false},
    };
    for (const Case& c : cases) {
        const CVQViewerPlatform platform = CVQViewerPlatform::FromSystem(c.major, c.text);
        EXPECT_EQ(platform.Code(), c.code) << c.major << " " << c.text.value_or("(none)");
        EXPECT_EQ(platform.IsSmartphone(), c.smartphone) << c.major;
    }
    // Code 1 has no HTML control, while a version 3 PocketPC has one.
    EXPECT_FALSE(CVQViewerPlatform::FromSystem(3, std::nullopt).HasHtmlControl());
    EXPECT_TRUE(CVQViewerPlatform::FromSystem(3, "PocketPC").HasHtmlControl());
}

// An empty registry gives code 4. PlatformType alone raises it to 12. With OSMajorVersion 3 and an
// empty PlatformType the code is 1, as a missing text gives in the table above.
TEST(ViewerPlatform, PocketPcOfTheCurrentGenerationByDefault) {
    const CVQTempDir dir;
    CVQRegistry registry(dir.File("viewer.conf"));
    EXPECT_EQ(CVQViewerPlatform::FromOptions(registry).Code(), 4);
    registry.WriteString("Options", "PlatformType", "Smartphone");
    EXPECT_EQ(CVQViewerPlatform::FromOptions(registry).Code(), 12);
    registry.WriteInt("Options", "OSMajorVersion", 3);
    registry.WriteString("Options", "PlatformType", "");
    EXPECT_EQ(CVQViewerPlatform::FromOptions(registry).Code(), 1);
}

// TextSize 7 is kept as stored, and only EffectiveTextSize maps it to 2. ShowImages stored as 0
// reads as false, and the options never written keep their defaults.
TEST(ViewerOptions, DefaultsUnreadableValuesAndTheRoundTrip) {
    const CVQTempDir dir;
    const std::string path = dir.File("Kestrova/VelloquinViewer.conf");
    {
        CVQRegistry registry(path);
        registry.WriteInt("Options", "TextSize", 7);
        registry.WriteString("Options", "FitToScreen", "yes");
        registry.WriteInt("Options", "ShowImages", 0);
        registry.Flush();
    }
    CVQViewerOptions options;
    options.Read(CVQRegistry(path));
    EXPECT_TRUE(options.showWelcome);
    EXPECT_TRUE(options.fitToScreen); // unreadable: the default stays
    EXPECT_EQ(options.textSize, 7);
    EXPECT_EQ(EffectiveTextSize(options.textSize), 2);
    EXPECT_FALSE(options.showImages);
    EXPECT_FALSE(options.addressBar);
    EXPECT_TRUE(options.clearType);

    // Write stores every option as a number, so "yes" becomes 1 for FitToScreen once the round
    // trip is done.
    options.showWelcome = false;
    options.addressBar = true;
    {
        CVQRegistry registry(path);
        options.Write(registry);
        registry.Flush();
    }
    const CVQRegistry reread(path);
    EXPECT_EQ(reread.ReadInt("Options", "ShowWelcome", -1), 0);
    EXPECT_EQ(reread.ReadInt("Options", "FitToScreen", -1), 1);
    EXPECT_EQ(reread.ReadInt("Options", "TextSize", -1), 7);
    EXPECT_EQ(reread.ReadInt("Options", "ShowImages", -1), 0);
    EXPECT_EQ(reread.ReadInt("Options", "AddressBar", -1), 1);
    EXPECT_EQ(reread.ReadInt("Options", "ClearType", -1), 1);
}

// A separator becomes 0, so a whole menu compares as a plain list of text ids.
std::vector<int> MenuTexts(const std::vector<CVQMenuItem>& items) {
    std::vector<int> texts;
    for (const CVQMenuItem& item : items)
        texts.push_back(item.IsSeparator() ? 0 : item.textId);
    return texts;
}

// The left soft key has a text only on the welcome view, where it reads Continue. The contents and
// browser views step back to projects and to contents. browser[7] is the Text Size item, which
// carries the five sizes.
TEST(ViewerCommands, SoftKeysAndMenusOfTheFourViews) {
    EXPECT_EQ(ViewCommands(VQViewerView::Welcome).leftKeyTextId, IDS_KEY_CONTINUE);
    EXPECT_EQ(ViewCommands(VQViewerView::Projects).leftKeyTextId, 0);
    EXPECT_EQ(ViewCommands(VQViewerView::Contents).leftKey, VQViewerCommand::Projects);
    EXPECT_EQ(ViewCommands(VQViewerView::Browser).leftKey, VQViewerCommand::Contents);

    EXPECT_EQ(MenuTexts(ViewCommands(VQViewerView::Welcome).menu),
              (std::vector<int>{IDS_MENU_ABOUT, 0, IDS_MENU_QUIT}));
    EXPECT_EQ(
        MenuTexts(ViewCommands(VQViewerView::Projects).menu),
        (std::vector<int>{IDS_MENU_OPEN_PROJECT, IDS_MENU_FIND_PROJECT, IDS_MENU_CLOSE_PROJECT,
                          IDS_MENU_DELETE_PROJECT, 0, IDS_MENU_ABOUT, 0, IDS_MENU_QUIT}));
    EXPECT_EQ(MenuTexts(ViewCommands(VQViewerView::Contents).menu),
              (std::vector<int>{IDS_MENU_BROWSE, 0, IDS_MENU_CLOSE_PROJECT, IDS_MENU_DELETE_PROJECT,
                                0, IDS_MENU_EXPAND_TREE, IDS_MENU_COLLAPSE_TREE, IDS_MENU_SHOW_ROOT,
                                0, IDS_MENU_ABOUT}));
    const std::vector<CVQMenuItem>& browser = ViewCommands(VQViewerView::Browser).menu;
    EXPECT_EQ(
        MenuTexts(browser),
        (std::vector<int>{IDS_MENU_BACK, IDS_MENU_REFRESH, IDS_MENU_STOP, IDS_MENU_HIDE_PICTURES, 0,
                          IDS_MENU_FIT_TO_SCREEN, IDS_MENU_ADDRESS_BAR, IDS_MENU_TEXT_SIZE,
                          IDS_MENU_CLEARTYPE, 0, IDS_MENU_ABOUT}));
    EXPECT_EQ(MenuTexts(browser[7].submenu),
              (std::vector<int>{IDS_MENU_LARGEST, IDS_MENU_LARGER, IDS_MENU_MEDIUM,
                                IDS_MENU_SMALLER, IDS_MENU_SMALLEST}));
}

// options.showImages is false throughout, which is what ticks Hide Pictures once the state is
// followed.
TEST(ViewerCommands, MenuStateByPlatformAndFacts) {
    using C = VQViewerCommand;
    CVQViewerOptions options;
    options.showImages = false;
    CVQMenuFacts idle; // no project, browser not showing, not loading, empty history
    CVQMenuFacts modern = idle;
    modern.followsLoadingState = true;

    // Greyed without a project and outside the browser view.
    for (const C command : {C::CloseProject, C::DeleteProject, C::FitToScreen, C::AddressBar,
                            C::ClearType, C::TextMedium})
        EXPECT_FALSE(MenuState(command, idle, options).enabled) << static_cast<int>(command);

    // Pocket PC 2003 and older: the four browser items are always there, never ticked.
    for (const C command : {C::Back, C::Refresh, C::Stop, C::HidePictures})
        EXPECT_TRUE(MenuState(command, idle, options).enabled) << static_cast<int>(command);
    EXPECT_FALSE(MenuState(C::HidePictures, idle, options).checked);

    // Platforms 4 and 12 follow the history and the loading state.
    EXPECT_FALSE(MenuState(C::Back, modern, options).enabled);
    EXPECT_FALSE(MenuState(C::Stop, modern, options).enabled);
    EXPECT_TRUE(MenuState(C::HidePictures, modern, options).checked);
    // Two history entries enable Back. While loading, Stop is enabled and Refresh and Hide
    // Pictures are grey.
    modern.historySize = 2;
    modern.loading = true;
    EXPECT_TRUE(MenuState(C::Back, modern, options).enabled);
    EXPECT_TRUE(MenuState(C::Stop, modern, options).enabled);
    EXPECT_FALSE(MenuState(C::Refresh, modern, options).enabled);
    EXPECT_FALSE(MenuState(C::HidePictures, modern, options).enabled);

    // Exactly one text size is ticked; a size out of range ticks "Medium".
    CVQMenuFacts browsing = idle;
    browsing.browserShowing = true;
    // 3 and 7 lie out of range beside 0. For each size, exactly the command whose TextSizeOf
    // equals EffectiveTextSize(size) is ticked.
    for (const int size : {0, 3, 7}) {
        options.textSize = size;
        int ticked = 0;
        for (const C command :
             {C::TextLargest, C::TextLarger, C::TextMedium, C::TextSmaller, C::TextSmallest}) {
            const CVQMenuState state = MenuState(command, browsing, options);
            EXPECT_TRUE(state.enabled);
            if (state.checked) {
                ++ticked;
                EXPECT_EQ(TextSizeOf(command), EffectiveTextSize(size));
            }
        }
        EXPECT_EQ(ticked, 1) << size;
    }
    // These follow the option defaults: FitToScreen is on and AddressBar is off.
    EXPECT_TRUE(MenuState(C::FitToScreen, browsing, options).checked);
    EXPECT_FALSE(MenuState(C::AddressBar, browsing, options).checked);
}

TEST(BrowserAddress, PreparingCompletingAndLocalFiles) {
    // Blanks become %20, and an escape already in the text is left alone.
    EXPECT_EQ(PrepareAddress("file:///dev/My Documents/a b.html"),
              "file:///dev/My%20Documents/a%20b.html");
    EXPECT_EQ(PrepareAddress("http://h/x?a=%41"), "http://h/x?a=%41"); // only blanks change
    // 2048 characters at most; an escape that does not fit ends the text.
    EXPECT_EQ(PrepareAddress(std::string(3000, 'a')).size(), 2048u);
    // An escape needs three characters: 2046 + 3 would make 2049, so the text ends at the blank
    // and the "b" is lost too. 2045 + 3 is exactly 2048, and only the "b" falls away.
    EXPECT_EQ(PrepareAddress(std::string(2046, 'a') + " b"), std::string(2046, 'a'));
    EXPECT_EQ(PrepareAddress(std::string(2045, 'a') + " b"), std::string(2045, 'a') + "%20");
    // A two-byte sequence counts as one character, so 2047 + 1 fits even though it is 2049 bytes.
    EXPECT_EQ(PrepareAddress(std::string(2047, 'a') + "\xc3\xa9"),
              std::string(2047, 'a') + "\xc3\xa9");

    EXPECT_EQ(CompleteAddressBarText("\\My Documents\\News\\index.html"),
              "file://\\My Documents\\News\\index.html");
    EXPECT_EQ(CompleteAddressBarText("example"), "http://example");
    EXPECT_EQ(CompleteAddressBarText("FTP://h/"), "FTP://h/");
    EXPECT_EQ(CompleteAddressBarText("/home/u/a.html"), "file:///home/u/a.html");
    EXPECT_EQ(CompleteAddressBarText(""), "");
    EXPECT_EQ(CompleteAddressBarText(std::string(1023, 'a') + "\xc3\xa9").size(), 7u + 1023u);

    // Blank, percent, '#', '?' and bytes outside ASCII are all escaped, using uppercase hex.
    EXPECT_EQ(LocalFileAddress("/d/My Documents/100%.html"),
              "file:///d/My%20Documents/100%25.html");
    EXPECT_EQ(LocalFileAddress("/d/a#b?.html"), "file:///d/a%23b%3F.html");
    EXPECT_EQ(LocalFileAddress("/d/caf\xc3\xa9.html"), "file:///d/caf%C3%A9.html");
}

// Eleven pages leave the ten newest, p2 to p11. Each Back followed by adding the returned page
// shrinks the history by one, so nine steps run from p10 down to p2 and leave one entry. Back on
// that single entry gives an empty text, which ends the loop.
TEST(BrowserHistory, TenNewestAndBack) {
    CVQBrowserHistory history;
    EXPECT_EQ(history.Back(), "");
    for (int page = 1; page <= 11; ++page)
        history.Add("file:///p" + std::to_string(page));
    history.Add("file:///p11"); // the same page again adds nothing
    ASSERT_EQ(history.Size(), 10u);
    EXPECT_EQ(history.Entries().front(), "file:///p2");
    int steps = 0;
    for (std::string previous = history.Back(); !previous.empty(); previous = history.Back()) {
        ++steps;
        EXPECT_EQ(previous, "file:///p" + std::to_string(11 - steps));
        history.Add(previous); // the navigation back completes
    }
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(history.Size(), 1u);
}

// The sentence asking the user to tap Continue appears only on the version 5 PocketPC, not on
// version 4.
TEST(WelcomePage, SourceWithTheTitleAndThePlatformsSentence) {
    const std::string modern = WelcomePageSource(CVQViewerPlatform::FromSystem(5, "PocketPC"));
    EXPECT_TRUE(modern.starts_with("<html><body bgColor=\"#ffffff\" leftMargin=\"2\""));
    EXPECT_NE(modern.find("<img src=\"vq_logo.bmp\">"), std::string::npos);
    EXPECT_NE(modern.find("Welcome to <b>Velloquin</b>!"), std::string::npos);
    EXPECT_NE(modern.find("please tap <b>Continue</b>"), std::string::npos);
    EXPECT_TRUE(modern.ends_with("</center></body></html>"));
    const std::string older = WelcomePageSource(CVQViewerPlatform::FromSystem(4, "PocketPC"));
    EXPECT_EQ(older.find("please tap"), std::string::npos);
}

} // namespace
