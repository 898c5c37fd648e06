// The "Theme" page of the Options dialog: "Choose Theme" with the seven themes and the skin
// files, "Use Ribbon interface" and "Reset Layout".
#pragma once

#include <QWidget>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;
struct CVQProgramOptions;

class CVQThemePage : public QWidget {
    Q_OBJECT

public:
    CVQThemePage(const CVQProgramOptions& options, QWidget* parent = nullptr);

    // Writes the page's choice into options ("SkinType", "SkinStyle", "UseSkinFile",
    // "SkinFile", "UseRibbonUI").
    void Collect(CVQProgramOptions& options) const;

    QComboBox* SkinFiles() const { return m_skinFiles; }
    QRadioButton* SkinFileChoice() const { return m_skinChoice; }

private:
    void BrowseSkinFile();

    std::vector<QRadioButton*> m_themes; // in the order of the theme commands
    QRadioButton* m_skinChoice;
    QComboBox* m_skinFiles;
    QCheckBox* m_useRibbon;
};

namespace vq {

// The skin files a user may choose: "*.zip" in the user's program data folder and in the
// program's data folder, by name.
QStringList SkinFileNames();

} // namespace vq
