// The topic table of the help. The project settings dialog's topic is "project_settings.htm";
// the page "preject_settings.htm" only forwards to it, for anything that still asks by that name.
#include "core/resources/help_topics.h"

#include <array>
#include <cstddef>

namespace {

using W = VQHelpWindow;

// Each row names its window as well as its topic, so that RowsInOrder can check that row i belongs
// to window i. A topic is a page relative to the help folder, optionally followed by "#" and an
// anchor.
struct CVQHelpTopicRow {
    W window;
    std::string_view topic;
};

// The size is fixed by W::kCount, so a surplus row does not compile. A missing row is
// value-initialized as kOther with an empty topic, and RowsInOrder then fails on it because its
// window (0) differs from its index.
constexpr std::array<CVQHelpTopicRow, static_cast<std::size_t>(W::kCount)> kTopics = {{
    {W::kOther, vq::kHelpDefaultTopic},
    {W::kProgramOptions, "html/program_options.htm"},
    {W::kOptionsGeneral, "html/program_options_dlg.htm#hid_dlg_programoptions_page1"},
    {W::kOptionsDialUp, "html/program_options_dlg.htm#hid_dlg_programoptions_page2_1"},
    {W::kOptionsProxy, "html/program_options_dlg.htm#hid_dlg_programoptions_page2_2"},
    {W::kOptionsLanguage, "html/program_options_dlg.htm#hid_dlg_programoptions_page3"},
    {W::kOptionsTheme, "html/program_options_dlg.htm#hid_dlg_programoptions_page4"},
    {W::kOptionsAdvanced, "html/program_options_dlg.htm#hid_dlg_programoptions_page5"},
    {W::kOptionsBrowser, "html/program_options_dlg.htm#hid_dlg_programoptions_page6"},
    {W::kProjectSettings, "html/project_settings.htm"},
    {W::kProjectSettingsGeneral, "html/project_settings_dlg.htm#hid_dlg_projectsettings_page1"},
    {W::kProjectSettingsDownload, "html/project_settings_dlg.htm#hid_dlg_projectsettings_page2"},
    {W::kProjectSettingsContentsTree,
     "html/project_settings_dlg.htm#hid_dlg_projectsettings_page3"},
    {W::kProjectSettingsAdvancedDownload,
     "html/project_settings_dlg.htm#hid_dlg_projectsettings_page4_1"},
    {W::kProjectSettingsFileFilters,
     "html/project_settings_dlg.htm#hid_dlg_projectsettings_page4_2"},
    {W::kProjectSettingsUrlFilters,
     "html/project_settings_dlg.htm#hid_dlg_projectsettings_page4_3"},
    {W::kProjectSettingsLinks, "html/project_settings_dlg.htm#hid_dlg_projectsettings_page4_4"},
    {W::kProjectSettingsPrivacy, "html/project_settings_dlg.htm#hid_dlg_projectsettings_page4_5"},
    {W::kProjectSettingsExport, "html/project_settings_dlg.htm#hid_dlg_projectsettings_page5"},
    {W::kImportFavorites, "html/import_address.htm#hid_url_import_ie"},
    {W::kImportBookmarks, "html/import_address.htm#hid_url_import_ns"},
    {W::kDownloadInfo, "html/download_info_window.htm"},
    {W::kSchedule, "html/scheduler_window.htm"},
    {W::kUrlFilter, "html/url_filter_window.htm"},
    {W::kDownloadType, "html/download_type.htm"},
    {W::kFind, "html/find_window.htm"},
    {W::kNodeProperties, "html/node_properties.htm"},
    {W::kWebsiteProperties, "html/website_properties_window.htm"},
    {W::kNewProjectWizard, "html/new_project_wizard.htm"},
    {W::kConnectionWizard, "html/connection_wizard.htm"},
    {W::kCopyProjectWizard, "html/copy_project_wizard.htm"},
    {W::kConvertLinks, "html/offline_browsing.htm#convert_links"},
}};

// The table is indexed by the window: a row out of place would give a window another's topic.
constexpr bool RowsInOrder() {
    // Swapping two rows, for example kOptionsProxy (4) and kOptionsLanguage (5), puts window 5 at
    // index 4, and this check returns false.
    for (std::size_t i = 0; i < kTopics.size(); ++i)
        if (static_cast<std::size_t>(kTopics[i].window) != i)
            return false;
    return true;
}
// The check runs at compile time, so a misordered table never builds.
static_assert(RowsInOrder(), "one row per window, in the order of VQHelpWindow");

} // namespace

namespace vq {

// The window's value is used directly as the row index. Anything not below the table's size, such
// as kCount (32) or an out-of-range value cast to the enum, gives the default topic.
std::string_view HelpTopic(VQHelpWindow window) {
    const auto index = static_cast<std::size_t>(window);
    return index < kTopics.size() ? kTopics[index].topic : kHelpDefaultTopic;
}

// Without "#", find returns npos and substr keeps the whole text: "html/find_window.htm" stays as
// it is, while "html/offline_browsing.htm#convert_links" gives "html/offline_browsing.htm". The
// result views the caller's text and lives only as long as it does.
std::string_view HelpTopicPage(std::string_view topic) {
    return topic.substr(0, topic.find('#'));
}

// The "#" itself is skipped. "a.htm#x" gives "x", and both "a.htm" and "a.htm#" give an empty
// anchor.
std::string_view HelpTopicAnchor(std::string_view topic) {
    const std::size_t hash = topic.find('#');
    return hash == std::string_view::npos ? std::string_view() : topic.substr(hash + 1);
}

} // namespace vq
