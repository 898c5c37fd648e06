// "Export Project": the wizard that chooses how a project leaves the desktop (a folder, a ZIP
// archive, the handheld device, a storage card, the handheld app) on a copy of the project's
// export settings. Finish hands the copy back; Cancel drops it. In save-only mode the last page
// says that Finish only keeps the choices.
#pragma once

#include "core/export/app_upload.h"
#include "core/export/export_drive.h"
#include "core/project/project_settings.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class CVQDoc;
class CVQWizardCheck;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class CVQExportWizard : public QDialog {
    Q_OBJECT

public:
    enum class VQMode { kExport, kSaveOnly };
    enum class VQPage { kWelcome, kKind, kDevice, kAdvanced, kFolder, kApp, kFinish };
    // The choices of the kind page, in their order on the page.
    enum class VQChoice { kFolder, kArchive, kTextFile, kSitemap, kApp, kDevice, kCard };

    CVQExportWizard(CVQDoc& doc, const CVQPrjSettings& settings, VQMode mode,
                    QWidget* parent = nullptr);

    // The edited copy; the previous reduce factor follows the reduce factor after Finish.
    const CVQPrjSettings& Settings() const { return m_settings; }
    // The device's folder the device page chose; empty when the device page was not left.
    const std::string& DeviceRoot() const { return m_deviceRoot; }

    // The choice a stored kind selects when the page opens, and the kind a choice stores.
    static VQChoice ChoiceOf(int kind);
    static int KindOf(VQChoice choice);

    // Opens the wizard on the handheld app's page ("Copy to iPhone / iPad").
    void StartAtApp();

    VQPage Page() const { return m_page; }
    // Whether a check that may wait (the app, a drive, the stored files' sizes) is running; the
    // wizard stays usable meanwhile.
    bool Busy() const;
    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* FinishButton() const { return m_finish; }

    void Next();
    void Back();
    void accept() override;
    void reject() override;

private:
    QWidget* WelcomePage();
    QWidget* KindPage();
    QWidget* DevicePage();
    QWidget* AdvancedPage();
    QWidget* FolderPage();
    QWidget* AppPage();
    QWidget* FinishPage();

    VQChoice ChoiceHere() const;
    void LeaveKind();
    bool KindChecked(const CVQDriveLook& look);
    void EnterDevice(const CVQDriveLook& look);
    void UpdateMount();
    void BrowseMount();
    void CheckDrive(std::function<void(const CVQDriveLook&)> then);
    void CountStoredBytes();
    void LeaveDevice();
    void LeaveAdvanced();
    bool LeaveFolder();
    void LeaveApp();
    void AppChecked(VQAppCheck check, const std::string& address);
    void ShowChecking(int textId);
    void EnterFolder();
    void Show(VQPage page);
    void GoOn();
    void UpdateButtons();
    void UpdateDeviceBoxes();
    void UpdateAdvanced();
    void BrowseDevice();
    void BrowseFolder();
    VQPage NextOf(VQPage page) const;

    CVQDoc& m_doc;
    CVQPrjSettings m_settings;
    VQMode m_mode;
    VQPage m_page = VQPage::kWelcome;
    std::vector<VQPage> m_path;                // the pages "Back" retraces
    std::map<int, std::uint64_t> m_groupBytes; // stored bytes by file-type group
    bool m_bytesCounted = false;
    CVQWizardCheck* m_check;      // the app or the drive, one at a time
    CVQWizardCheck* m_countBytes; // the sizes of the stored files
    QLabel* m_checking;

    QStackedWidget* m_pages;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finish;
    std::array<QRadioButton*, 7> m_choices{};
    QComboBox* m_archiveKind;
    QLabel* m_mountCaption;
    QLineEdit* m_mount; // the mounted folder of the device or the card
    QPushButton* m_browseMount;
    QLabel* m_mountHint;
    int m_mountError = 0; // why the mounted folder cannot be used (an errno value), 0 if it can
    std::string m_deviceRoot;
    QLineEdit* m_deviceFolder;
    QLabel* m_freeCaption;
    QLabel* m_free;
    QLabel* m_required;
    QRadioButton* m_copyAll;
    QRadioButton* m_copySelected;
    std::array<QCheckBox*, 6> m_types{};
    QCheckBox* m_reduce;
    QComboBox* m_factor;
    QCheckBox* m_resize;
    QLabel* m_folderPrompt;
    QLabel* m_folderCaption;
    QLineEdit* m_folder;
    QGroupBox* m_zip;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QCheckBox* m_copyProject;
    QCheckBox* m_copyDownloaded;
    QLineEdit* m_appAddress;
    QLabel* m_ready;
    QLabel* m_readyText;
};
