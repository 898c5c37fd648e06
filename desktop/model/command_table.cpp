// The command table: labels, prompts, keys and enabled rules of the main window's commands.
#include "desktop/model/command_table.h"

#include "core/resources/string_ids.h"

#include <array>

namespace {

using R = VQEnableRule;
using C = VQCommand;

// In the order of VQCommand, so that a command's entry is found by its number.
constexpr std::array<CVQCommandInfo, static_cast<std::size_t>(C::kCount)> kCommands{{
    {C::kNew, IDS_CMD_NEW, IDS_CMD_NEW_TIP, "Ctrl+N", R::kAlways, false, "document-new"},
    {C::kOpen, IDS_CMD_OPEN, IDS_CMD_OPEN_TIP, "Ctrl+O", R::kAlways, false, "document-open"},
    {C::kClose, IDS_CMD_CLOSE, IDS_CMD_CLOSE_TIP, nullptr, R::kProject, false, "window-close"},
    {C::kSave, IDS_CMD_SAVE, IDS_CMD_SAVE_TIP, "Ctrl+S", R::kProject, false, "document-save"},
    {C::kSaveAs, IDS_CMD_SAVE_AS, IDS_CMD_SAVE_AS_TIP, nullptr, R::kProjectIdle, false,
     "document-save-as"},
    {C::kDeleteProject, IDS_CMD_DELETE_PROJECT, IDS_CMD_DELETE_PROJECT_TIP, nullptr,
     R::kProjectIdle, false, "edit-delete"},
    {C::kExport, IDS_CMD_EXPORT, IDS_CMD_EXPORT_TIP, nullptr, R::kProjectIdle, false,
     "document-send"},
    {C::kCopyToPhone, IDS_EXPW_CMD_PHONE, IDS_EXPW_CMD_PHONE_TIP, nullptr, R::kProjectIdle, false,
     "phone"},
    {C::kPrintPage, IDS_CMD_PRINT_PAGE, IDS_CMD_PRINT_PAGE_TIP, "Ctrl+P", R::kAlways, false,
     "document-print"},
    {C::kPrintSite, IDS_CMD_PRINT_SITE, IDS_CMD_PRINT_SITE_TIP, nullptr, R::kProject, false,
     nullptr},
    {C::kPrintFolder, IDS_CMD_PRINT_FOLDER, IDS_CMD_PRINT_FOLDER_TIP, nullptr, R::kProject, false,
     nullptr},
    {C::kPrintTree, IDS_CMD_PRINT_TREE, IDS_CMD_PRINT_TREE_TIP, nullptr, R::kProject, false,
     nullptr},
    {C::kPageSetup, IDS_CMD_PAGE_SETUP, IDS_CMD_PAGE_SETUP_TIP, nullptr, R::kAlways, false,
     nullptr},
    {C::kExit, IDS_CMD_EXIT, IDS_CMD_EXIT_TIP, "Ctrl+Q", R::kAlways, false, "application-exit"},
    {C::kCut, IDS_CMD_CUT, IDS_CMD_CUT_TIP, "Ctrl+X", R::kAlways, false, "edit-cut"},
    {C::kCopy, IDS_CMD_COPY, IDS_CMD_COPY_TIP, "Ctrl+C", R::kAlways, false, "edit-copy"},
    {C::kPaste, IDS_CMD_PASTE, IDS_CMD_PASTE_TIP, "Ctrl+V", R::kAlways, false, "edit-paste"},
    {C::kFind, IDS_CMD_FIND, IDS_CMD_FIND_TIP, "Ctrl+F", R::kProject, false, "edit-find"},
    {C::kOptions, IDS_CMD_OPTIONS, IDS_CMD_OPTIONS_TIP, nullptr, R::kAlways, false,
     "preferences-system"},
    {C::kSchedule, IDS_CMD_SCHEDULE, IDS_CMD_SCHEDULE_TIP, nullptr, R::kAlways, false,
     "appointment-new"},
    {C::kStart, IDS_CMD_START, IDS_CMD_START_TIP, "Ctrl+D", R::kProjectIdle, false,
     "media-playback-start"},
    {C::kStartNew, IDS_CMD_START_NEW, IDS_CMD_START_NEW_TIP, nullptr, R::kProjectIdle, false,
     nullptr},
    {C::kContinue, IDS_CMD_CONTINUE, IDS_CMD_CONTINUE_TIP, nullptr, R::kProjectIdle, false,
     nullptr},
    {C::kSelectedOnly, IDS_CMD_SELECTED_ONLY, IDS_CMD_SELECTED_ONLY_TIP, nullptr, R::kProjectIdle,
     false, nullptr},
    {C::kFailedOnly, IDS_CMD_FAILED_ONLY, IDS_CMD_FAILED_ONLY_TIP, nullptr, R::kProjectIdle, false,
     nullptr},
    {C::kIncompleteOnly, IDS_CMD_INCOMPLETE_ONLY, IDS_CMD_INCOMPLETE_ONLY_TIP, nullptr,
     R::kProjectIdle, false, nullptr},
    {C::kPause, IDS_CMD_PAUSE, IDS_CMD_PAUSE_TIP, nullptr, R::kRunning, true,
     "media-playback-pause"},
    {C::kStop, IDS_CMD_STOP, IDS_CMD_STOP_TIP, nullptr, R::kRunning, false, "media-playback-stop"},
    {C::kPreview, IDS_CMD_PREVIEW, IDS_CMD_PREVIEW_TIP, nullptr, R::kProjectIdle, false,
     "zoom-fit-best"},
    {C::kBrowseFiles, IDS_CMD_BROWSE_FILES, IDS_CMD_BROWSE_FILES_TIP, nullptr, R::kProject, false,
     "folder-open"},
    {C::kSettings, IDS_CMD_SETTINGS, IDS_CMD_SETTINGS_TIP, nullptr, R::kProjectIdle, false,
     "document-properties"},
    {C::kSettingsGeneral, IDS_CMD_SETTINGS_GENERAL, IDS_CMD_SETTINGS_GENERAL_TIP, nullptr,
     R::kProjectIdle, false, nullptr},
    {C::kSettingsDownload, IDS_CMD_SETTINGS_DOWNLOAD, IDS_CMD_SETTINGS_DOWNLOAD_TIP, nullptr,
     R::kProjectIdle, false, nullptr},
    {C::kSettingsTree, IDS_CMD_SETTINGS_TREE, IDS_CMD_SETTINGS_TREE_TIP, nullptr, R::kProjectIdle,
     false, nullptr},
    {C::kSettingsAdvanced, IDS_CMD_SETTINGS_ADVANCED, IDS_CMD_SETTINGS_ADVANCED_TIP, nullptr,
     R::kProjectIdle, false, nullptr},
    {C::kDownloadBranch, IDS_CMD_DOWNLOAD_BRANCH, IDS_CMD_DOWNLOAD_BRANCH_TIP, nullptr,
     R::kProjectIdle, false, nullptr},
    {C::kAddUrlFilter, IDS_CMD_ADD_URL_FILTER, IDS_CMD_ADD_URL_FILTER_TIP, nullptr, R::kProjectIdle,
     false, nullptr},
    {C::kSelectForDownload, IDS_CMD_SELECT_FOR_DOWNLOAD, IDS_CMD_SELECT_FOR_DOWNLOAD_TIP, "Ctrl+L",
     R::kProjectIdle, false, nullptr},
    {C::kAddFolder, IDS_CMD_ADD_FOLDER, IDS_CMD_ADD_FOLDER_TIP, nullptr, R::kProjectIdle, false,
     "folder-new"},
    {C::kAddLink, IDS_CMD_ADD_LINK, IDS_CMD_ADD_LINK_TIP, nullptr, R::kProjectIdle, false,
     "insert-link"},
    {C::kDeleteNode, IDS_CMD_DELETE_NODE, IDS_CMD_DELETE_NODE_TIP, nullptr, R::kProjectIdle, false,
     "list-remove"},
    {C::kNodeProperties, IDS_CMD_NODE_PROPERTIES, IDS_CMD_NODE_PROPERTIES_TIP, nullptr, R::kProject,
     false, "document-properties"},
    {C::kConvert, IDS_CMD_CONVERT, IDS_CMD_CONVERT_TIP, nullptr, R::kProjectIdle, false,
     "view-refresh"},
    {C::kConvertBranch, IDS_CMD_CONVERT_BRANCH, IDS_CMD_CONVERT_BRANCH_TIP, nullptr,
     R::kProjectIdle, false, nullptr},
    {C::kReport, IDS_CMD_REPORT, IDS_CMD_REPORT_TIP, nullptr, R::kProject, false,
     "x-office-document"},
    {C::kShowContents, IDS_CMD_SHOW_CONTENTS, IDS_CMD_SHOW_CONTENTS_TIP, nullptr, R::kAlways, true,
     "sidebar-show"},
    {C::kPaneProjects, IDS_CMD_PANE_PROJECTS, IDS_CMD_PANE_PROJECTS_TIP, nullptr, R::kAlways, true,
     nullptr},
    {C::kPaneContents, IDS_CMD_PANE_CONTENTS, IDS_CMD_PANE_CONTENTS_TIP, nullptr, R::kAlways, true,
     nullptr},
    {C::kPaneLog, IDS_CMD_PANE_LOG, IDS_CMD_PANE_LOG_TIP, nullptr, R::kAlways, true, nullptr},
    {C::kGoTo, IDS_CMD_GO_TO, IDS_CMD_GO_TO_TIP, "Ctrl+G", R::kAlways, false, "go-jump"},
    {C::kBack, IDS_CMD_BACK, IDS_CMD_BACK_TIP, "Alt+Left", R::kAlways, false, "go-previous"},
    {C::kForward, IDS_CMD_FORWARD, IDS_CMD_FORWARD_TIP, "Alt+Right", R::kAlways, false, "go-next"},
    {C::kStopBrowsing, IDS_CMD_STOP_BROWSING, IDS_CMD_STOP_BROWSING_TIP, nullptr, R::kAlways, false,
     "process-stop"},
    {C::kRefresh, IDS_CMD_REFRESH, IDS_CMD_REFRESH_TIP, "F5", R::kAlways, false, "view-refresh"},
    {C::kHome, IDS_CMD_HOME, IDS_CMD_HOME_TIP, nullptr, R::kAlways, false, "go-home"},
    {C::kFontSize, IDS_CMD_FONT_SIZE, IDS_CMD_FONT_SIZE_TIP, nullptr, R::kAlways, false, "zoom-in"},
    {C::kWorkOffline, IDS_CMD_WORK_OFFLINE, IDS_CMD_WORK_OFFLINE_TIP, nullptr, R::kAlways, true,
     "network-offline"},
    {C::kFindInContents, IDS_CMD_FIND_IN_CONTENTS, IDS_CMD_FIND_IN_CONTENTS_TIP, nullptr,
     R::kProject, false, "edit-find"},
    {C::kMaximizeBrowser, IDS_CMD_MAXIMIZE_BROWSER, IDS_CMD_MAXIMIZE_BROWSER_TIP, "Ctrl+Alt+Z",
     R::kAlways, true, "view-fullscreen"},
    {C::kRecord, IDS_CMD_RECORD, IDS_CMD_RECORD_TIP, "Ctrl+Alt+R", R::kIdle, true, "media-record"},
    {C::kLoadUrl, IDS_CMD_LOAD_URL, IDS_CMD_LOAD_URL_TIP, nullptr, R::kAlways, false, "go-jump"},
    {C::kHelpTopics, IDS_CMD_HELP_TOPICS, IDS_CMD_HELP_TOPICS_TIP, "F1", R::kAlways, false,
     "help-contents"},
    {C::kTip, IDS_CMD_TIP, IDS_CMD_TIP_TIP, nullptr, R::kAlways, false, "dialog-information"},
    {C::kSupport, IDS_CMD_SUPPORT, IDS_CMD_SUPPORT_TIP, nullptr, R::kAlways, false, nullptr},
    {C::kWebSite, IDS_CMD_WEB_SITE, IDS_CMD_WEB_SITE_TIP, nullptr, R::kAlways, false, nullptr},
    {C::kCheckVersion, IDS_CMD_CHECK_VERSION, IDS_CMD_CHECK_VERSION_TIP, nullptr, R::kAlways, false,
     "system-software-update"},
    {C::kAbout, IDS_CMD_ABOUT, IDS_CMD_ABOUT_TIP, nullptr, R::kAlways, false, "help-about"},
    {C::kUseRibbon, IDS_CMD_USE_RIBBON, IDS_CMD_USE_RIBBON_TIP, nullptr, R::kAlways, true, nullptr},
    {C::kThemeOfficeXp, IDS_THEME_OFFICE_XP, IDS_THEME_OFFICE_XP_TIP, nullptr, R::kAlways, true,
     nullptr},
    {C::kThemeOffice2003, IDS_THEME_OFFICE_2003, IDS_THEME_OFFICE_2003_TIP, nullptr, R::kAlways,
     true, nullptr},
    {C::kThemeVs2005, IDS_THEME_VS_2005, IDS_THEME_VS_2005_TIP, nullptr, R::kAlways, true, nullptr},
    {C::kThemeOffice2007Blue, IDS_THEME_OFFICE_2007_BLUE, IDS_THEME_OFFICE_2007_BLUE_TIP, nullptr,
     R::kAlways, true, nullptr},
    {C::kThemeOffice2007Black, IDS_THEME_OFFICE_2007_BLACK, IDS_THEME_OFFICE_2007_BLACK_TIP,
     nullptr, R::kAlways, true, nullptr},
    {C::kThemeOffice2007Silver, IDS_THEME_OFFICE_2007_SILVER, IDS_THEME_OFFICE_2007_SILVER_TIP,
     nullptr, R::kAlways, true, nullptr},
    {C::kThemeOffice2007Aqua, IDS_THEME_OFFICE_2007_AQUA, IDS_THEME_OFFICE_2007_AQUA_TIP, nullptr,
     R::kAlways, true, nullptr},
    {C::kResetLayout, IDS_THEME_RESET_LAYOUT, IDS_THEME_RESET_LAYOUT_TIP, nullptr, R::kAlways,
     false, nullptr},
    {C::kTrayOpen, IDS_CMD_TRAY_OPEN, IDS_CMD_TRAY_OPEN_TIP, nullptr, R::kAlways, false, nullptr},
    {C::kLanguage, IDS_LNG_MENU, IDS_LNG_MENU_TIP, nullptr, R::kAlways, false,
     "preferences-desktop-locale"},
}};

// Runs at compile time over every entry and checks that entry i names the command whose number is
// i, so CommandInfo can index the array directly. Example: if the kOpen entry were placed ahead of
// kNew, index 0 would hold command 1 and this returns false.
constexpr bool InTableOrder() {
    // Walks the array's full length, kCount. An entry left out at the end is value-initialised, so
    // its command converts to 0 and fails at any index above 0. An extra entry is already rejected
    // by the array's bound.
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        if (static_cast<std::size_t>(kCommands[i].command) != i)
            return false;
    // Reached only when all kCount entries match their own index.
    return true;
}
// Turns a table out of order into a build error, rather than a wrong label, key or enabled rule at
// run time. Adding a VQCommand value therefore needs its entry inserted at the same position.
static_assert(InTableOrder(), "the command table follows the order of VQCommand");

} // namespace

namespace vq {

// Gives the whole table in command order. The span views the static array, so it stays valid for
// the life of the program and nothing is copied.
std::span<const CVQCommandInfo> CommandTable() {
    return kCommands;
}

// Finds an entry in constant time by the command's number, relying on the order the static_assert
// proves. The caller must pass a command below kCount, because the index is not checked.
const CVQCommandInfo& CommandInfo(VQCommand command) {
    return kCommands[static_cast<std::size_t>(command)];
}

// Decides whether a rule allows a command in the current state. The caller supplies both flags,
// and the rule normally comes from the command's entry in the table.
bool CommandEnabled(VQEnableRule rule, bool projectOpen, bool downloadRuns) {
    switch (rule) {
    // Entries with this rule, such as New, Open, the edit commands and the theme choices, stay
    // enabled with no project open and during a download.
    case VQEnableRule::kAlways:
        return true;
    // Needs only an open project, so Save, Find and Report stay enabled while a download runs.
    case VQEnableRule::kProject:
        return projectOpen;
    // Needs both conditions. With a project open and a download running, Save As, Export, Start
    // and the settings commands are disabled, and they are also disabled with no project open.
    case VQEnableRule::kProjectIdle:
        return projectOpen && !downloadRuns;
    // Pause and Stop are enabled exactly while a download runs; projectOpen is not consulted.
    case VQEnableRule::kRunning:
        return downloadRuns;
    // Ignores projectOpen, so Record is enabled with no project open as long as no download runs.
    case VQEnableRule::kIdle:
        return !downloadRuns;
    }
    // Reached only for a value outside the listed rules, which counts as disabled.
    return false;
}

} // namespace vq
