// The help topics: which page of the help, and which place in it, each window opens for its
// Help button and F1. Topics are relative to the help folder (HelpFolder() in data_folder.h).
#pragma once

#include <string_view>

// The windows that have a topic of their own. The pages and tabs of the two large dialogs each
// have theirs; the comments name the page of the dialog the topic describes.
enum class VQHelpWindow {
    kOther, // any window without a topic of its own: the default topic
    kProgramOptions,
    kOptionsGeneral,
    kOptionsDialUp, // "Connection" page, the connection kind and dial-up tab
    kOptionsProxy,  // "Connection" page, "Proxy Server" tab
    kOptionsLanguage,
    kOptionsTheme,
    kOptionsAdvanced,
    kOptionsBrowser,
    kProjectSettings,
    kProjectSettingsGeneral,          // page 1: title, start addresses, authentication, folder
    kProjectSettingsDownload,         // page 2: connections, time-out, retries, limits, updating
    kProjectSettingsContentsTree,     // page 3: the contents tree's display, printing
    kProjectSettingsAdvancedDownload, // "Advanced", tab 1 "Download": servers, levels, method
    kProjectSettingsFileFilters,      // "Advanced", tab 2 "File Filters"
    kProjectSettingsUrlFilters,       // "Advanced", tab 3 "URL Filters"
    kProjectSettingsLinks,            // "Advanced", tab 4 "Links": local names, conversion
    kProjectSettingsPrivacy,          // "Advanced", tab 5 "Privacy"
    kProjectSettingsExport,           // the last page: report, log and export
    kImportFavorites,
    kImportBookmarks,
    kDownloadInfo,
    kSchedule,
    kUrlFilter,
    kDownloadType, // "Choose the Download Type"
    kFind,
    kNodeProperties,
    kWebsiteProperties,
    kNewProjectWizard,
    kConnectionWizard,
    kCopyProjectWizard, // the "Export Project" wizard
    kConvertLinks,      // "Specify How To Convert Links"
    kCount
};

namespace vq {

// "Help Topics": the table of contents.
inline constexpr std::string_view kHelpContents = "html/index.htm";
// The topic of a window without one of its own.
inline constexpr std::string_view kHelpDefaultTopic = kHelpContents;

// The topic of a window: a page, with "#" and an anchor when the window is one page or tab of
// a larger dialog. Anything outside the table gives the default topic.
std::string_view HelpTopic(VQHelpWindow window);

// The page of a topic (the text before "#") and its anchor (after "#"; empty when none).
std::string_view HelpTopicPage(std::string_view topic);
std::string_view HelpTopicAnchor(std::string_view topic);

} // namespace vq
