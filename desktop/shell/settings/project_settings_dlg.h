// "Project Settings": every setting of a project in five pages ("General", "Download",
// "Contents Tree", "Advanced" with its tabs, "Report and Export"), edited on a copy. OK stores
// the fields into the copy, refusing any value out of range with a message naming the field;
// Cancel leaves everything as it was. "Set As Default" makes the settings the default template.
#pragma once

#include "core/project/project_settings.h"
#include "core/resources/help_topics.h"
#include "desktop/shell/settings/settings_form.h"

#include <QDialog>
#include <utility>
#include <vector>

struct CVQProgramOptions;
class CVQDoc;
class CVQFileExtPage;
class CVQPrivacyPage;
class CVQUrlFilterList;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;

class CVQPrjSettingsDlg : public QDialog {
    Q_OBJECT

public:
    // The pages, the first four of which the ribbon's buttons open.
    enum class VQPage { kGeneral, kDownload, kContentsTree, kAdvanced, kReport };
    enum class VQAdvancedTab { kDownload, kFileFilters, kUrlFilters, kLinks, kPrivacy };

    // options: the "URL" history and, for "Set As Default", the template options it changes.
    CVQPrjSettingsDlg(const CVQPrjSettings& settings, CVQProgramOptions& options,
                      QWidget* parent = nullptr);

    // The settings with the fields stored (after OK).
    const CVQPrjSettings& Settings() const { return m_settings; }
    void ShowPage(VQPage page);
    void ShowAdvancedTab(VQAdvancedTab tab);
    VQHelpWindow HelpWindow() const;

    // The fields into a copy of the settings; false after showing the message of the first
    // value out of range (its page on show, the field focused).
    bool Collect(CVQPrjSettings& settings);
    // "Set As Default": the fields as the default template of every new project.
    bool SetAsDefault();

    // The open project, which the export wizard behind "Settings..." looks at.
    // The open project: its URL filter dialogs count the addresses a filter catches.
    void SetProject(CVQDoc* doc);

    void accept() override;

private:
    QWidget* GeneralPage();
    QWidget* DownloadPage();
    QWidget* TreePage();
    QWidget* AdvancedPage();
    QWidget* AdvancedDownloadTab();
    QWidget* LinksTab();
    QWidget* ReportPage();
    QWidget* StartUrls();
    void AddStartUrl();
    void ShowField(QWidget* widget);
    // A field that counts only while its box is ticked: greyed otherwise.
    void Couple(QCheckBox* box, QWidget* field);
    // "Settings..." beside the AutoSync box (the AutoSync dialog) or beside the export after a
    // download (the export wizard, saving only): the fields edited there come back here.
    QPushButton* ExportSettingsButton(bool autoSync);

    CVQPrjSettings m_settings;
    CVQProgramOptions& m_options;
    CVQDoc* m_doc = nullptr;
    CVQSettingsForm m_form;
    QListWidget* m_pageList;
    QStackedWidget* m_pages;
    QTabWidget* m_advancedTabs = nullptr;
    QComboBox* m_url = nullptr;
    QListWidget* m_urlList = nullptr;
    CVQFileExtPage* m_fileExt = nullptr;
    CVQUrlFilterList* m_urlFilters = nullptr;
    CVQPrivacyPage* m_privacy = nullptr;
    std::vector<std::pair<QCheckBox*, QWidget*>> m_coupled;
};
