// "AutoSync Settings": where the copy after each download goes (the handheld or a card reader),
// which file types, and how much pages and pictures are shrunk, on a copy of the project's
// settings that OK hands back to the project settings dialog.
#pragma once

#include "core/project/project_settings.h"

#include <QDialog>
#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CVQAutoSyncDlg : public QDialog {
    Q_OBJECT

public:
    // deviceRoot: the option "DeviceRoot", where "Select Storage" looks for storage cards.
    CVQAutoSyncDlg(const CVQPrjSettings& settings, std::string deviceRoot,
                   QWidget* parent = nullptr);

    // The edited copy (after OK).
    const CVQPrjSettings& Settings() const { return m_settings; }

    void accept() override;

private:
    void Browse();
    void ShowFolder();
    void UpdateBoxes();

    CVQPrjSettings m_settings;
    std::string m_deviceRoot;
    QRadioButton* m_handheld;
    QRadioButton* m_card;
    QLineEdit* m_folder;
    QRadioButton* m_copyAll;
    QRadioButton* m_copySelected;
    std::array<QCheckBox*, 6> m_types{};
    QCheckBox* m_reduce;
    QComboBox* m_factor;
    QCheckBox* m_resize;
};
