// The window's commands for a project's settings: "Project Settings" and its four pages,
// "New Project" (through the wizard or the settings dialog, as "Wizards" says) and "Add URL
// Filter". Installed once on the main window, which owns it.
#pragma once

#include "desktop/shell/settings/project_settings_dlg.h"

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class CVQDoc;
class CVQFrame;

class CVQSettingsCommands : public QObject {
    Q_OBJECT

public:
    // The addresses of the nodes selected in the contents tree.
    using SelectionSource = std::function<std::vector<std::string>()>;
    // The path a new project is saved under, asked with a path proposed; empty: cancelled.
    using SavePathAsker = std::function<QString(const QString& proposed)>;

    CVQSettingsCommands(CVQFrame& frame);

    // The settings dialog on the open project at a page; true when OK changed the settings.
    bool ShowSettings(CVQPrjSettingsDlg::VQPage page);
    // "New Project": a new project (from the default template when the options say so), then
    // the wizard or the settings dialog.
    void NewProject();
    // The wizard on a new project; Finish closes the open project, then opens the new one,
    // saves it in the directory the wizard chose and, when asked, starts the download.
    void RunWizard();
    // "Add URL Filter": the "URL Filter" dialog filled from the first selected node's address.
    void AddUrlFilter();

    void SetSelectionSource(SelectionSource source) { m_selection = std::move(source); }
    void SetSavePathAsker(SavePathAsker asker) { m_askSavePath = std::move(asker); }

private:
    // New settings into the open project as the dialog gives them: marked changed, the tree's
    // title and view brought along, the ribbon's quick settings shown again.
    void Apply(CVQDoc& doc, const CVQPrjSettings& settings);
    void RememberUrl(const CVQPrjSettings& settings);
    void SaveNewProject();

    CVQFrame& m_frame;
    SelectionSource m_selection;
    SavePathAsker m_askSavePath;
};

namespace vq {

// Sets the handlers of the settings commands on the window.
CVQSettingsCommands* InstallSettingsCommands(CVQFrame& frame);

} // namespace vq
