/*
 * Holds the fixed command tables of the viewer's views and the rules for menu item state.
 * kCommandTexts maps each command to its text id, and Item and Separator use it to build the four
 * per-view menus. ViewCommands returns one view's left soft key and menu. MenuState decides
 * whether a command is enabled and ticked, from the current facts and options. TextSizeOf links
 * the five text size commands to the size values 0 to 4.
 */
#include "viewer/viewer_commands.h"

#include "viewer/viewer_options.h"
#include "viewer/viewer_text.h"

namespace {

using C = VQViewerCommand;

struct CommandText {
    VQViewerCommand command;
    int textId;
};

// A command missing from this table, such as None or Help, gets text id 0 from CommandTextId.
constexpr CommandText kCommandTexts[] = {
    {C::Continue, IDS_KEY_CONTINUE},
    {C::Projects, IDS_KEY_PROJECTS},
    {C::Contents, IDS_KEY_CONTENTS},
    {C::OpenProject, IDS_MENU_OPEN_PROJECT},
    {C::FindProject, IDS_MENU_FIND_PROJECT},
    {C::CloseProject, IDS_MENU_CLOSE_PROJECT},
    {C::DeleteProject, IDS_MENU_DELETE_PROJECT},
    {C::Browse, IDS_MENU_BROWSE},
    {C::ExpandTree, IDS_MENU_EXPAND_TREE},
    {C::CollapseTree, IDS_MENU_COLLAPSE_TREE},
    {C::ShowRoot, IDS_MENU_SHOW_ROOT},
    {C::Back, IDS_MENU_BACK},
    {C::Refresh, IDS_MENU_REFRESH},
    {C::Stop, IDS_MENU_STOP},
    {C::HidePictures, IDS_MENU_HIDE_PICTURES},
    {C::FitToScreen, IDS_MENU_FIT_TO_SCREEN},
    {C::AddressBar, IDS_MENU_ADDRESS_BAR},
    {C::TextLargest, IDS_MENU_LARGEST},
    {C::TextLarger, IDS_MENU_LARGER},
    {C::TextMedium, IDS_MENU_MEDIUM},
    {C::TextSmaller, IDS_MENU_SMALLER},
    {C::TextSmallest, IDS_MENU_SMALLEST},
    {C::ClearType, IDS_MENU_CLEARTYPE},
    {C::About, IDS_MENU_ABOUT},
    {C::Quit, IDS_MENU_QUIT},
};

CVQMenuItem Item(VQViewerCommand command) {
    // The text comes from kCommandTexts, and the item has no submenu.
    return {command, CommandTextId(command), {}};
}

CVQMenuItem Separator() {
    // The default item has command None and an empty submenu, so IsSeparator is true for it.
    return {};
}

std::vector<CVQMenuItem> TextSizeMenu() {
    // The sizes are listed from largest to smallest, matching TextSizeOf values 4 down to 0.
    return {Item(C::TextLargest), Item(C::TextLarger), Item(C::TextMedium), Item(C::TextSmaller),
            Item(C::TextSmallest)};
}

const CVQViewCommands kWelcome{
    C::Continue, IDS_KEY_CONTINUE, {Item(C::About), Separator(), Item(C::Quit)}};

// Left key text id 0 means the projects view has no left soft key.
const CVQViewCommands kProjects{C::None,
                                0,
                                {Item(C::OpenProject), Item(C::FindProject), Item(C::CloseProject),
                                 Item(C::DeleteProject), Separator(), Item(C::About), Separator(),
                                 Item(C::Quit)}};

const CVQViewCommands kContents{
    C::Projects,
    IDS_KEY_PROJECTS,
    {Item(C::Browse), Separator(), Item(C::CloseProject), Item(C::DeleteProject), Separator(),
     Item(C::ExpandTree), Item(C::CollapseTree), Item(C::ShowRoot), Separator(), Item(C::About)}};

// The text size entry has command None but a non-empty submenu, so it is a submenu and not a
// separator.
const CVQViewCommands kBrowser{C::Contents,
                               IDS_KEY_CONTENTS,
                               {Item(C::Back),
                                Item(C::Refresh),
                                Item(C::Stop),
                                Item(C::HidePictures),
                                Separator(),
                                Item(C::FitToScreen),
                                Item(C::AddressBar),
                                {C::None, IDS_MENU_TEXT_SIZE, TextSizeMenu()},
                                Item(C::ClearType),
                                Separator(),
                                Item(C::About)}};

bool IsTextSize(VQViewerCommand command) {
    return TextSizeOf(command) >= 0;
}

} // namespace

const CVQViewCommands& ViewCommands(VQViewerView view) {
    // Browser, and any value outside the four views, falls through to kBrowser.
    switch (view) {
    case VQViewerView::Welcome:
        return kWelcome;
    case VQViewerView::Projects:
        return kProjects;
    case VQViewerView::Contents:
        return kContents;
    case VQViewerView::Browser:
        break;
    }
    return kBrowser;
}

int CommandTextId(VQViewerCommand command) {
    // A linear search; the first match wins.
    for (const CommandText& entry : kCommandTexts)
        if (entry.command == command)
            return entry.textId;
    return 0;
}

int TextSizeOf(VQViewerCommand command) {
    switch (command) {
    case C::TextLargest:
        return 4;
    case C::TextLarger:
        return 3;
    case C::TextMedium:
        return 2;
    case C::TextSmaller:
        return 1;
    case C::TextSmallest:
        return 0;
    default:
        return -1;
    }
}

CVQMenuState MenuState(VQViewerCommand command, const CVQMenuFacts& facts,
                       const CVQViewerOptions& options) {
    // Commands not handled below stay enabled and unticked, for example Continue or Quit.
    CVQMenuState state;
    switch (command) {
    case C::CloseProject:
    case C::DeleteProject:
        state.enabled = facts.projectLoaded;
        break;
    case C::FitToScreen:
        // These toggles are enabled only while the browser shows, and are ticked from their
        // options.
        state = {facts.browserShowing, options.fitToScreen};
        break;
    case C::AddressBar:
        state = {facts.browserShowing, options.addressBar};
        break;
    case C::ClearType:
        state = {facts.browserShowing, options.clearType};
        break;
    case C::Back:
        // Without loading state, Back is always enabled. With it, Back needs at least two history
        // entries.
        state.enabled = !facts.followsLoadingState || facts.historySize >= 2;
        break;
    case C::Refresh:
        // Refresh and Stop are opposites while loading state is followed: Refresh is enabled when
        // idle, and Stop while loading.
        state.enabled = !facts.followsLoadingState || !facts.loading;
        break;
    case C::Stop:
        state.enabled = !facts.followsLoadingState || facts.loading;
        break;
    case C::HidePictures:
        state.enabled = !facts.followsLoadingState || !facts.loading;
        // The tick appears only when loading state is followed and pictures are off, so other
        // platforms never show it ticked.
        state.checked = facts.followsLoadingState && !options.showImages;
        break;
    default:
        if (IsTextSize(command))
            state = {facts.browserShowing,
                     TextSizeOf(command) == EffectiveTextSize(options.textSize)};
        break;
    }
    return state;
}
