// "Velloquin Options": the program options in five pages ("General", "Connection", "Language",
// "Theme", "Advanced"), edited on a copy that OK hands back.
#pragma once

#include "core/project/program_options.h"
#include "core/resources/help_topics.h"

#include <QDialog>

class CVQLanguageListWidget;
class CVQRas;
class CVQThemePage;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

class CVQOptionsDlg : public QDialog {
    Q_OBJECT

public:
    enum class VQPage { kGeneral, kConnection, kLanguage, kTheme, kAdvanced };

    CVQOptionsDlg(const CVQProgramOptions& options, CVQRas& ras, QWidget* parent = nullptr);

    // The options as the dialog holds them (the copy with the controls' values).
    CVQProgramOptions Options() const;
    void ShowPage(VQPage page);
    // The help topic of the page (and tab) on show.
    VQHelpWindow HelpWindow() const;

    void accept() override;

private:
    QWidget* GeneralPage();
    QWidget* ConnectionPage();
    QWidget* LanguagePage();
    QWidget* ThemePage();
    QWidget* AdvancedPage();
    void Collect(CVQProgramOptions& options) const;
    void UpdateEnabled();
    void ChangeFont();

    CVQProgramOptions m_options;
    CVQRas& m_ras;
    QListWidget* m_pageList;
    QStackedWidget* m_pages;
    QTabWidget* m_connectionTabs = nullptr;

    // General
    QCheckBox* m_autoLoad;
    QCheckBox* m_autoSave;
    QCheckBox* m_autoSaveTime;
    QSpinBox* m_autoSaveValue;
    QCheckBox* m_useWizard;
    QCheckBox* m_useTemplate;
    QComboBox* m_template;
    QCheckBox* m_showWelcome;
    QCheckBox* m_showFirstPage;
    QCheckBox* m_checkUpdates;
    QComboBox* m_checkInterval;
    // Connection
    QRadioButton* m_connKinds[3];
    QComboBox* m_rasEntry;
    QLineEdit* m_rasUser;
    QLineEdit* m_rasPassword;
    QCheckBox* m_useProxy;
    QLineEdit* m_proxyAddress;
    QSpinBox* m_proxyPort;
    QLineEdit* m_ftpProxyAddress;
    QSpinBox* m_ftpProxyPort;
    QLineEdit* m_proxyUser;
    QLineEdit* m_proxyPassword;
    // Language
    CVQLanguageListWidget* m_language;
    // Theme
    CVQThemePage* m_themePage;
    // Advanced
    QCheckBox* m_autoDisconnect;
    QCheckBox* m_autoShutdown;
    QCheckBox* m_useCache;
    QCheckBox* m_redirect;
    QCheckBox* m_remUrl;
    QCheckBox* m_remBrowser;
    QCheckBox* m_remFind;
    QCheckBox* m_remTemplates;
    QCheckBox* m_useTray;
    QCheckBox* m_backup;
};
