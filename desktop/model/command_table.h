// The main window's commands: one table from which every surface (menus, toolbars, ribbon, tray
// menu, context menus) is built, and the one rule that decides whether a command is enabled.
#pragma once

#include <span>

enum class VQCommand {
    kNew,
    kOpen,
    kClose,
    kSave,
    kSaveAs,
    kDeleteProject,
    kExport,
    kCopyToPhone,
    kPrintPage,
    kPrintSite,
    kPrintFolder,
    kPrintTree,
    kPageSetup,
    kExit,
    kCut,
    kCopy,
    kPaste,
    kFind,
    kOptions,
    kSchedule,
    kStart,
    kStartNew,
    kContinue,
    kSelectedOnly,
    kFailedOnly,
    kIncompleteOnly,
    kPause,
    kStop,
    kPreview,
    kBrowseFiles,
    kSettings,
    kSettingsGeneral,
    kSettingsDownload,
    kSettingsTree,
    kSettingsAdvanced,
    kDownloadBranch,
    kAddUrlFilter,
    kSelectForDownload,
    kAddFolder,
    kAddLink,
    kDeleteNode,
    kNodeProperties,
    kConvert,
    kConvertBranch,
    kReport,
    kShowContents,
    kPaneProjects,
    kPaneContents,
    kPaneLog,
    kGoTo,
    kBack,
    kForward,
    kStopBrowsing,
    kRefresh,
    kHome,
    kFontSize,
    kWorkOffline,
    kFindInContents,
    kMaximizeBrowser,
    kRecord,
    kLoadUrl,
    kHelpTopics,
    kTip,
    kSupport,
    kWebSite,
    kCheckVersion,
    kAbout,
    kUseRibbon,
    kThemeOfficeXp,
    kThemeOffice2003,
    kThemeVs2005,
    kThemeOffice2007Blue,
    kThemeOffice2007Black,
    kThemeOffice2007Silver,
    kThemeOffice2007Aqua,
    kResetLayout,
    kTrayOpen,
    kLanguage,
    kCount
};

// When a command may be used, from the two facts the window knows: a project is open, and its
// download runs.
enum class VQEnableRule {
    kAlways,
    kProject,     // a project is open
    kProjectIdle, // a project is open and no download runs: the commands that change it
    kRunning,     // a download runs
    kIdle,        // no download runs
};

struct CVQCommandInfo {
    VQCommand command;
    int textId;           // the label of menus and buttons
    int promptId;         // "status text\ntooltip"
    const char* shortcut; // a key sequence in portable text, or nullptr
    VQEnableRule rule;
    bool checkable;
    const char* icon; // a freedesktop icon name, or nullptr
};

namespace vq {

std::span<const CVQCommandInfo> CommandTable();
const CVQCommandInfo& CommandInfo(VQCommand command);
bool CommandEnabled(VQEnableRule rule, bool projectOpen, bool downloadRuns);

} // namespace vq
