// "Project Settings", its pages, "New Project" and "Add URL Filter" in the main window.
#include "desktop/shell/settings/settings_commands.h"

#include "core/engine/url_filter_count.h"
#include "core/engine/url_parts.h"
#include "core/project/doc.h"
#include "core/project/tree_queries.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "desktop/shell/settings/project_wizard.h"
#include "desktop/shell/settings/url_filter_dlg.h"
#include "desktop/shell/ui_text.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

// The settings that change how the contents tree is shown.
bool TreeViewDiffers(const CVQPrjSettings& a, const CVQPrjSettings& b) {
    // A difference in any of these means the tree has to be reloaded after settings change.
    return a.trHtml != b.trHtml || a.trStruct != b.trStruct || a.trOnlyD != b.trOnlyD ||
           a.trLimitF != b.trLimitF || a.trMaxF != b.trMaxF || a.title != b.title;
}

} // namespace

CVQSettingsCommands::CVQSettingsCommands(CVQFrame& frame)
    : QObject(&frame.Window()), m_frame(frame) {
    setObjectName(QStringLiteral("settingsCommands"));
    // Returns an empty string when the user cancels, which SaveNewProject treats as "do not save".
    m_askSavePath = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(&m_frame.Window(), vq::UiText(IDS_SAVE_PROJECT_TITLE),
                                            proposed, vq::UiText(IDS_FILTER_PROJECT));
    };
    using P = CVQPrjSettingsDlg::VQPage;
    CVQCommandSet& c = frame.Commands();
    // The general command and its own General entry both open the first page.
    c.SetHandler(VQCommand::kSettings, [this] { ShowSettings(P::kGeneral); });
    c.SetHandler(VQCommand::kSettingsGeneral, [this] { ShowSettings(P::kGeneral); });
    c.SetHandler(VQCommand::kSettingsDownload, [this] { ShowSettings(P::kDownload); });
    c.SetHandler(VQCommand::kSettingsTree, [this] { ShowSettings(P::kContentsTree); });
    c.SetHandler(VQCommand::kSettingsAdvanced, [this] { ShowSettings(P::kAdvanced); });
    c.SetHandler(VQCommand::kNew, [this] { NewProject(); });
    c.SetHandler(VQCommand::kAddUrlFilter, [this] { AddUrlFilter(); });
}

bool CVQSettingsCommands::ShowSettings(CVQPrjSettingsDlg::VQPage page) {
    CVQDoc* doc = m_frame.Host().Doc();
    // Settings cannot be opened without a project or while a download runs; false means nothing
    // changed.
    if (!doc || m_frame.Host().DownloadRuns())
        return false;
    CVQPrjSettingsDlg dialog(*doc->Settings(), m_frame.Options(), &m_frame.Window());
    dialog.SetProject(doc);
    dialog.ShowPage(page);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The start address joins the history after every OK, even when nothing else changed.
    RememberUrl(dialog.Settings());
    // Identical settings are not applied, so the project is not marked modified.
    if (*doc->Settings() == dialog.Settings())
        return false;
    Apply(*doc, dialog.Settings());
    return true;
}

void CVQSettingsCommands::Apply(CVQDoc& doc, const CVQPrjSettings& settings) {
    // Holding the old settings keeps them for the comparisons after SetSettings replaces them.
    const std::shared_ptr<const CVQPrjSettings> before = doc.Settings();
    doc.SetSettings(settings);
    doc.SetModified(true);
    // The root node of the tree carries the project title, so a new title is written there.
    if (before->title != settings.title) {
        CVQTreeQueries tree(doc);
        tree.SetTitle(tree.RootId(), settings.title);
    }
    if (TreeViewDiffers(*before, settings))
        doc.TreeReloaded();
    // The ribbon may be missing, so it is updated only when present.
    if (m_frame.Ribbon())
        m_frame.Ribbon()->ProjectChanged();
}

// The first start address joins the "URL" history, newest first.
void CVQSettingsCommands::RememberUrl(const CVQPrjSettings& settings) {
    CVQProgramOptions& options = m_frame.Options();
    if (!options.remUrl || settings.startUrl.empty() || settings.startUrl.front().empty())
        return;
    std::vector<std::string>& list = options.urlList;
    // Any earlier copy is removed before insertion, so [b, a] with address a becomes [a, b].
    // Anything beyond kHistoryEntries is dropped from the end.
    list.erase(std::remove(list.begin(), list.end(), settings.startUrl.front()), list.end());
    list.insert(list.begin(), settings.startUrl.front());
    if (list.size() > CVQProgramOptions::kHistoryEntries)
        list.resize(CVQProgramOptions::kHistoryEntries);
}

void CVQSettingsCommands::NewProject() {
    // Bit 0 of the wizards option chooses the wizard. Without it a blank project opens straight
    // into Project Settings.
    if (m_frame.Options().wizards & 1) {
        RunWizard();
        return;
    }
    if (m_frame.Host().New() && m_frame.Host().IsOpen())
        ShowSettings(CVQPrjSettingsDlg::VQPage::kGeneral);
}

// The open project stays until Finish: Cancel (or Escape) leaves the window as it was.
void CVQSettingsCommands::RunWizard() {
    // Only a page from the network: the browser also shows the help and the copy's own files.
    const QUrl shown = m_frame.Browser() ? m_frame.Browser()->Url() : QUrl();
    // Only http, https and ftp pages count; any other scheme leaves the browser method disabled.
    const bool network = shown.scheme() == QLatin1String("http") ||
                         shown.scheme() == QLatin1String("https") ||
                         shown.scheme() == QLatin1String("ftp");
    const QString browserAddress = network ? shown.toString() : QString();
    bool startDownload = false;
    CVQPrjSettings chosen;
    const bool made = m_frame.Host().New([&](CVQDoc& doc) {
        CVQPrjWiz wizard(*doc.Settings(), m_frame.Options(), browserAddress, &m_frame.Window());
        if (wizard.exec() != QDialog::Accepted)
            return false;
        // Settings are applied only when the wizard changed them, so an untouched project is not
        // marked modified.
        if (*doc.Settings() != wizard.Settings())
            Apply(doc, wizard.Settings());
        chosen = wizard.Settings();
        startDownload = wizard.StartDownload();
        CVQProgramOptions& options = m_frame.Options();
        // Only bit 0 changes, so 3 becomes 2 with "don't show again" ticked and 2 becomes 3
        // without it.
        options.wizards = wizard.DontShowAgain() ? options.wizards & ~1 : options.wizards | 1;
        return true;
    });
    if (!made)
        return;
    RememberUrl(chosen);
    SaveNewProject();
    // The title bar and the Projects list learn of the saved project.
    emit m_frame.Host().ProjectChanged();
    // Started once the wizard has gone, also when the project could not be saved.
    if (startDownload)
        QTimer::singleShot(0, &m_frame.Window(),
                           [this] { m_frame.Commands().Trigger(VQCommand::kStart); });
}

// The wizard asked where the copy goes: the project file goes there too, named after its title.
// Only a file of that name already there (another project's) makes the Save As dialog ask.
void CVQSettingsCommands::SaveNewProject() {
    CVQDoc* doc = m_frame.Host().Doc();
    if (!doc)
        return;
    QString path = QString::fromStdString(doc->ProposedPath());
    // A new path is requested only when a file already exists at the proposed one; cancelling that
    // request leaves the project unsaved.
    if (QFileInfo::exists(path))
        path = m_askSavePath(path);
    if (path.isEmpty() || !m_frame.Host().SaveAs(path.toStdString()))
        return;
    // The last directory and the recent list change only after a successful save.
    m_frame.Options().lastDir = QFileInfo(path).absolutePath().toStdString();
    m_frame.AddToRecentProjects(path);
}

void CVQSettingsCommands::AddUrlFilter() {
    CVQDoc* doc = m_frame.Host().Doc();
    if (!doc || m_frame.Host().DownloadRuns())
        return;
    // Without a selection provider, or with nothing selected, the filter dialog starts empty.
    const std::vector<std::string> selected =
        m_selection ? m_selection() : std::vector<std::string>();
    CVQUrlFilterDlg dialog(CVQUrl{}, &m_frame.Window());
    dialog.SetCounter(
        [doc](const CVQUrl& filter) { return vq::CountUrlFilterMatches(*doc, filter); });
    if (!selected.empty()) {
        dialog.UrlField()->setText(QString::fromStdString(selected.front()));
        // The first selected address fills the URL field and is split into the dialog's fields.
        dialog.SplitUrl(dialog.UrlField()->text());
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    CVQPrjSettings settings = *doc->Settings();
    // A filter already in the list is not added again, and the project stays unmodified.
    if (std::find(settings.urlFilter.begin(), settings.urlFilter.end(), dialog.Filter()) !=
        settings.urlFilter.end())
        return;
    settings.urlFilter.push_back(dialog.Filter());
    Apply(*doc, settings);
}

namespace vq {

CVQSettingsCommands* InstallSettingsCommands(CVQFrame& frame) {
    // The window owns the new object through its QObject parent.
    return new CVQSettingsCommands(frame);
}

} // namespace vq
