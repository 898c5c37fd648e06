// "Create a New Project": the ten-page wizard that asks for what a first download needs (title,
// one start address, user and password, save directory, optionally the main download options)
// on a working copy of the new project's settings. Finish hands the copy and the two choices of
// the last page to the caller; Cancel drops them.
#pragma once

#include "core/project/project_settings.h"
#include "desktop/model/project_wizard_rules.h"

#include <QDialog>
#include <array>

struct CVQProgramOptions;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

class CVQPrjWiz : public QDialog {
    Q_OBJECT

public:
    // browserAddress: the integrated browser's page, offered as the third address method.
    CVQPrjWiz(const CVQPrjSettings& settings, CVQProgramOptions& options,
              const QString& browserAddress, QWidget* parent = nullptr);

    const CVQPrjSettings& Settings() const { return m_settings; }
    bool StartDownload() const { return m_startDownload; }
    bool DontShowAgain() const { return m_dontShowAgain; }

    VQWizPage Page() const { return m_page; }
    QWidget* PageWidget(VQWizPage page) const;
    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* FinishButton() const { return m_finish; }

    void Next();
    void Back();
    void accept() override;

private:
    QWidget* WelcomePage();
    QWidget* TitlePage();
    QWidget* AddressMethodPage();
    QWidget* UrlPage();
    QWidget* ImportPage();
    QWidget* AuthenticationPage();
    QWidget* DirectoryPage();
    QWidget* OptionsPage();
    QWidget* CustomOptionsPage();
    QWidget* FinishPage();
    QWidget* MakePage(int textId, std::initializer_list<QWidget*> controls);

    void Enter(VQWizPage page);
    void Leave();
    void UpdateButtons();
    void FocusFirstField();
    void Import();
    void Advanced();
    void LoadCustomOptions();

    CVQPrjSettings m_settings;
    CVQProgramOptions& m_options;
    QString m_browserAddress;
    CVQPrjWizChoices m_choices;
    int m_importSource = 0;
    bool m_startDownload;
    bool m_dontShowAgain = false;
    VQWizPage m_page = VQWizPage::kWelcome;

    QStackedWidget* m_pages;
    QLabel* m_caption;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finish;
    QLineEdit* m_title;
    std::array<QRadioButton*, 3> m_methods{};
    QLineEdit* m_url;
    std::array<QRadioButton*, 3> m_sources{};
    QLineEdit* m_importUrl;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_directory;
    QRadioButton* m_defaultOptions;
    QRadioButton* m_customOptions;
    QRadioButton* m_startingServer;
    QRadioButton* m_allServers;
    QRadioButton* m_startingDir;
    QRadioButton* m_allDirs;
    std::array<QCheckBox*, 7> m_types{};
    QSpinBox* m_threads;
    QCheckBox* m_start;
    QCheckBox* m_dontShow;
};
